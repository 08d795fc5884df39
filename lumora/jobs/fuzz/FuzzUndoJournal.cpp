// SPDX-License-Identifier: MIT
// libFuzzer entry: arbitrary bytes read as an undo journal. Whatever the reader takes for a step must be
// one a job could have written: its line, read again, gives the same step.
#include "lumora/jobs/UndoJournal.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    TJournal journal;
    if (!ParseJournal(bytes, &journal)) {
        return 0;
    }
    for (const TJournalEntry& entry : journal.Entries) {
        const QByteArray line = JournalLine(entry);
        std::optional<TJournalEntry> back = ParseJournalLine(line.chopped(2));
        if (!back) {
            std::abort();
        }
        back->Finished = entry.Finished;
        if (!(*back == entry)) {
            std::abort();
        }
    }
    return 0;
}
