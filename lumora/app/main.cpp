// SPDX-License-Identifier: MIT
#include "lumora/app/ProgramStart.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    return RunLumora(app);
}
