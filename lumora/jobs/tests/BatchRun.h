// SPDX-License-Identifier: MIT
#pragma once

// Runs the built lumora-batch as a child process, its arguments handed over byte for byte: a path need not
// be valid UTF-8, and a QProcess could only pass text.

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

struct TRun {
    int exitCode = -1; ///< -1 when the program did not end normally
    QStringList out;   ///< the lines of standard output
    QByteArray outBytes;
    QString err;
};

/// Runs lumora-batch with `args`; `environment` ("NAME=value") takes the place of those variables.
inline TRun runBatchBytes(const QList<QByteArray>& args, const QList<QByteArray>& environment = {}) {
    TRun run;
    QTemporaryDir streams;
    const QByteArray outPath = QFile::encodeName(streams.filePath(QStringLiteral("out")));
    const QByteArray errPath = QFile::encodeName(streams.filePath(QStringLiteral("err")));
    QByteArray program(LUMORA_BATCH);
    std::vector<char*> argv{program.data()};
    QList<QByteArray> copies = args;
    for (QByteArray& arg : copies) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    QList<QByteArray> variables = environment;
    for (char** variable = environ; *variable != nullptr; ++variable) {
        const QByteArray entry(*variable);
        const QByteArray name = entry.left(entry.indexOf('=') + 1);
        const bool replaced = std::any_of(environment.begin(), environment.end(),
                                          [&name](const QByteArray& own) { return own.startsWith(name); });
        if (!replaced) {
            variables.append(entry);
        }
    }
    std::vector<char*> envp;
    for (QByteArray& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, outPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&actions, 2, errPath.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, program.constData(), &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(spawned, 0) << "lumora-batch could not be started";
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child) {
        return run;
    }
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    QFile out(QFile::decodeName(outPath));
    QFile err(QFile::decodeName(errPath));
    run.outBytes = out.open(QIODevice::ReadOnly) ? out.readAll() : QByteArray();
    run.err = err.open(QIODevice::ReadOnly) ? QString::fromUtf8(err.readAll()) : QString();
    run.out = QString::fromUtf8(run.outBytes).split(QLatin1Char('\n'));
    if (!run.out.isEmpty() && run.out.last().isEmpty()) {
        run.out.removeLast();
    }
    return run;
}

/// Runs lumora-batch; with `dataHome`, that is its data folder (for the journals) instead of the tests'
/// shared one, where other tests' jobs may come in between.
inline TRun runBatch(const QStringList& args, const QString& dataHome = {}) {
    QList<QByteArray> bytes;
    for (const QString& arg : args) {
        bytes.append(QFile::encodeName(arg));
    }
    QList<QByteArray> environment;
    if (!dataHome.isEmpty()) {
        environment.append("XDG_DATA_HOME=" + QFile::encodeName(dataHome));
    }
    return runBatchBytes(bytes, environment);
}
