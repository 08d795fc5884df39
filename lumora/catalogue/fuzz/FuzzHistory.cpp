// SPDX-License-Identifier: MIT
// libFuzzer entry: the bytes are a history file ("Ordner.dat", "Namen.dat") as an older program or an
// editor may have left it. Its entries are read, written back and read again: they must come back the
// same, text and bytes, and each must be shown as the text its bytes say. Then a field remembers one more
// entry, as leaving an edit field does, and the file must hold the old entries and the new one.
#include "lumora/catalogue/History.h"
#include "support/NativePath.h"
#include "support/fuzz/FuzzWorkFolder.h"

#include <QFile>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

const TFuzzWorkFolder& workFolder() {
    static const TFuzzWorkFolder folder("fuzz-history");
    return folder;
}

bool sameEntries(const QList<THistoryEntry>& a, const QList<THistoryEntry>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (a[i].Text != b[i].Text || a[i].FileBytes() != b[i].FileBytes()) {
            return false;
        }
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const QString file = QFile::decodeName(workFolder().File("Ordner.dat", bytes).c_str());
    const QList<THistoryEntry> read = ReadHistoryEntries(file);
    for (const THistoryEntry& entry : read) {
        if (entry.FileBytes().contains('\r') || entry.FileBytes().contains('\n') ||
            DecodeUtf8OrWindows1252(entry.FileBytes()) != entry.Text) {
            std::abort();
        }
    }
    if (!WriteHistoryEntries(file, read, nullptr) || !sameEntries(ReadHistoryEntries(file), read)) {
        std::abort();
    }

    THistoryList list(file);
    list.Load();
    const QString added = QStringLiteral("/home/anna/Bilder/Neu");
    const bool known = HistoryContains(list.Entries(), added);
    if (!list.RememberAndSave(added, nullptr)) {
        std::abort();
    }
    QStringList before;
    for (const THistoryEntry& entry : read) {
        before << entry.Text;
    }
    const QStringList texts = ReadHistoryFile(file);
    if (texts != list.Entries() || texts.mid(0, before.size()) != before ||
        texts.size() != before.size() + (known ? 0 : 1) || !HistoryContains(texts, added)) {
        std::abort();
    }
    return 0;
}
