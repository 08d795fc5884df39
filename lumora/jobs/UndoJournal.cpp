// SPDX-License-Identifier: MIT
#include "lumora/jobs/UndoJournal.h"

#include "support/AppendFile.h"
#include "support/NativePath.h"
#include "support/SystemErrorText.h"

#include <QCryptographicHash>
#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <fstream>
#include <sys/stat.h>
#include <system_error>
#include <tuple>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A header line must have exactly three tab-separated fields: this tag, "1" or "2", and the start
// stamp; headerOf rejects anything else.
const QByteArray HeaderTag = "LumoraUndo";
/// Format 2 writes each step ahead; format 1 wrote a step once it had happened and is still read.
constexpr int FormatVersion = 2;
// In format 2 each step is written twice: first as "begin", a tab and the planned entry (Begin),
// then as either the plain entry line with the real outcome (Add) or a lone "failed" line
// (AddFailure).
const QByteArray BeginTag = "begin";
const QByteArray FailedTag = "failed";
// A line that starts with this tag and a tab marks the whole journal undone; MarkJournalUndone
// appends it, and startIfNotUndone looks for it near the file's end.
const QByteArray UndoneTag = "undone";
// Whole seconds, no zone: a stamp read back must match this pattern exactly, so a stamp with a
// space in place of "T" makes the header unreadable.
const QString StampFormat = QStringLiteral("yyyy-MM-ddTHH:mm:ss");
/// A journal larger than this is not one of ours: far more than a job over 100,000 images writes.
constexpr qint64 MaxJournalBytes = 256LL * 1024 * 1024;

struct TKindName {
    TFileActionKind Kind;
    const char* Name;
};
// Each step line's first field, mapped both ways by linear search in kindName and kindOf. A kind
// missing here is written with an empty name, which kindOf never accepts, so that line reads back
// as unreadable.
constexpr std::array<TKindName, 9> KindNames{{{TFileActionKind::Rename, "rename"},
                                              {TFileActionKind::Move, "move"},
                                              {TFileActionKind::Copy, "copy"},
                                              {TFileActionKind::WriteFile, "write"},
                                              {TFileActionKind::Delete, "delete"},
                                              {TFileActionKind::CreateFolder, "mkdir"},
                                              {TFileActionKind::ReplaceImage, "resize"},
                                              {TFileActionKind::Pack, "pack"},
                                              {TFileActionKind::Rotate, "rotate"}}};

QByteArray kindName(TFileActionKind kind) {
    for (const TKindName& entry : KindNames) {
        if (entry.Kind == kind) {
            return entry.Name;
        }
    }
    return {};
}

std::optional<TFileActionKind> kindOf(const QByteArray& name) {
    for (const TKindName& entry : KindNames) {
        if (name == entry.Name) {
            return entry.Kind;
        }
    }
    return std::nullopt;
}

/// Steps an undo cannot take back: the old content is gone.
bool undoable(const TFileAction& action) {
    // Copy and WriteFile count as undoable only when they did not replace an existing file; every
    // kind not listed is undoable.
    switch (action.Kind) {
    case TFileActionKind::Delete:
    case TFileActionKind::ReplaceImage:
    case TFileActionKind::Pack:
        return false;
    case TFileActionKind::Copy:
    case TFileActionKind::WriteFile:
        return !action.Replaced;
    default:
        return true;
    }
}

/// Empty or a SHA-256 in lower-case hex.
bool isHash(const QByteArray& field) {
    // Upper-case hex is refused, so a hash must come from toHex, which writes lower case.
    return field.isEmpty() || (field.size() == 64 && std::all_of(field.begin(), field.end(), [](char c) {
                                   return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                               }));
}

QByteArray pathBytes(const fs::path& path) {
    // The path's native bytes, unconverted, so names that are not valid UTF-8 round-trip through
    // the journal.
    return QByteArray::fromStdString(path.native());
}

QString journalErrorText(const fs::path& file, int errorNumber) {
    return QStringLiteral("Das Journal %1 konnte nicht geschrieben werden: %2")
        .arg(PathDisplayText(file), SystemErrorText(errorNumber));
}

void setError(QString* error, const QString& text) {
    if (error != nullptr) {
        *error = text;
    }
}

std::optional<QDateTime> stampOf(const QByteArray& text) {
    // Text that does not match StampFormat exactly gives nothing instead of an invalid date.
    const QDateTime stamp = QDateTime::fromString(QString::fromLatin1(text), StampFormat);
    return stamp.isValid() ? std::optional<QDateTime>(stamp) : std::nullopt;
}

struct THeader {
    int Version = 0;
    QDateTime Started;
};

/// The format and the job's start from a header line without its line end; nothing when the line is no
/// header of a format this program reads.
std::optional<THeader> headerOf(const QByteArray& line) {
    const QList<QByteArray> header = line.split('\t');
    if (header.size() != 3 || header[0] != HeaderTag || (header[1] != "1" && header[1] != "2")) {
        return std::nullopt;
    }
    const std::optional<QDateTime> started = stampOf(header[2]);
    if (!started) {
        return std::nullopt;
    }
    return THeader{header[1].toInt(), *started};
}

// Always writes the current format 2, tab-separated, ending in CR LF.
QByteArray headerLine(const QDateTime& started) {
    return HeaderTag + '\t' + QByteArray::number(FormatVersion) + '\t' +
           started.toString(StampFormat).toLatin1() + "\r\n";
}

// errorNumber must not be null. The size is checked before reading: a file over 256 MiB is refused
// with EFBIG, and any failure to open reports EACCES whatever the real cause. The final resize to
// gcount keeps only the bytes actually read if the file shrank in between.
bool readWhole(const fs::path& file, QByteArray* bytes, int* errorNumber) {
    std::error_code status;
    const std::uintmax_t size = fs::file_size(file, status);
    if (status) {
        *errorNumber = status.value();
        return false;
    }
    if (size > static_cast<std::uintmax_t>(MaxJournalBytes)) {
        *errorNumber = EFBIG;
        return false;
    }
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        *errorNumber = EACCES;
        return false;
    }
    bytes->resize(static_cast<qsizetype>(size));
    in.read(bytes->data(), static_cast<std::streamsize>(size));
    bytes->resize(static_cast<qsizetype>(in.gcount()));
    return true;
}

} // namespace

// lstat does not follow links, so a symlink, a folder or a missing path all give nothing. The time
// is seconds times 10^9 plus nanoseconds: 12 s and 5 ns give 12000000005.
std::optional<TFileStamp> FileStampOf(const fs::path& path) {
    // One lstat: a job asks this twice per file operation.
    struct stat info {};
    if (lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return std::nullopt;
    }
    // Nanoseconds since 1970, so the journal is readable beside other tools' times.
    return TFileStamp{static_cast<qint64>(info.st_size),
                      static_cast<qint64>(info.st_mtim.tv_sec) * 1000000000LL + info.st_mtim.tv_nsec};
}

// Reads in 64 KiB chunks; the last, short read adds only its gcount bytes. The result is empty
// only when the file cannot be opened or a read error occurs; an empty file yields the hash of no
// bytes.
QByteArray FileSha256(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return {};
    }
    QCryptographicHash hash(QCryptographicHash::Sha256);
    std::vector<char> buffer(1 << 16);
    while (in) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        hash.addData(QByteArrayView(buffer.data(), static_cast<qsizetype>(in.gcount())));
    }
    if (in.bad()) {
        return {};
    }
    return hash.result().toHex();
}

// Backslash is doubled first, so escapes stay unambiguous: a tab becomes backslash and "t", while
// a real backslash followed by "t" becomes two backslashes and "t", which unescapes to backslash
// and "t" again, not a tab.
QByteArray EscapeJournalField(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (const char c : field) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Reverses EscapeJournalField. A raw tab, CR or LF, a lone trailing backslash, or a backslash
// before any character other than backslash, t, n or r makes the field unreadable.
std::optional<QByteArray> UnescapeJournalField(const QByteArray& field) {
    QByteArray out;
    out.reserve(field.size());
    for (qsizetype i = 0; i < field.size(); ++i) {
        const char c = field.at(i);
        if (c == '\t' || c == '\n' || c == '\r') {
            return std::nullopt;
        }
        if (c != '\\') {
            out += c;
            continue;
        }
        if (++i >= field.size()) {
            return std::nullopt;
        }
        switch (field.at(i)) {
        case '\\':
            out += '\\';
            break;
        case 't':
            out += '\t';
            break;
        case 'n':
            out += '\n';
            break;
        case 'r':
            out += '\r';
            break;
        default:
            return std::nullopt;
        }
    }
    return out;
}

// Seven tab-separated fields: kind, source, target, size, time in ns, hash (may be empty), and
// either nothing or NotUndoableText; the line ends in CR LF. Finished is not written: it follows
// from whether the line came after "begin".
QByteArray JournalLine(const TJournalEntry& entry) {
    const QByteArrayList fields{kindName(entry.Kind),
                                EscapeJournalField(pathBytes(entry.Source)),
                                EscapeJournalField(pathBytes(entry.Target)),
                                QByteArray::number(entry.Result.Size),
                                QByteArray::number(entry.Result.ModifiedNs),
                                entry.Sha256,
                                entry.Undoable ? QByteArray() : NotUndoableText.toUtf8()};
    return fields.join('\t') + "\r\n";
}

// Expects a line without its CR. Since every tab inside a path is escaped, a valid line has
// exactly seven fields; an empty size or time field fails toLongLong, and a seventh field other
// than empty or exactly NotUndoableText is refused.
std::optional<TJournalEntry> ParseJournalLine(const QByteArray& line) {
    const QList<QByteArray> fields = line.split('\t');
    if (fields.size() != 7) {
        return std::nullopt;
    }
    const std::optional<TFileActionKind> kind = kindOf(fields[0]);
    const std::optional<QByteArray> source = UnescapeJournalField(fields[1]);
    const std::optional<QByteArray> target = UnescapeJournalField(fields[2]);
    bool sizeOk = false;
    bool timeOk = false;
    TJournalEntry entry;
    entry.Result.Size = fields[3].toLongLong(&sizeOk);
    entry.Result.ModifiedNs = fields[4].toLongLong(&timeOk);
    if (!kind || !source || !target || !sizeOk || !timeOk || !isHash(fields[5])) {
        return std::nullopt;
    }
    entry.Kind = *kind;
    entry.Source = fs::path(source->toStdString());
    entry.Target = fs::path(target->toStdString());
    entry.Sha256 = fields[5];
    entry.Undoable = fields[6].isEmpty();
    if (!entry.Undoable && fields[6] != NotUndoableText.toUtf8()) {
        return std::nullopt;
    }
    return entry;
}

struct TUndoJournal::TImpl {
    TAppendFile File;
};

// Nothing is opened here: the file is created on the first Ready, so a job that never writes a
// step leaves no journal.
TUndoJournal::TUndoJournal(fs::path file, QDateTime started)
    : mFile(std::move(file)), mStarted(std::move(started)), mImpl(std::make_unique<TImpl>()) {}

TUndoJournal::~TUndoJournal() = default;

// Any failed append sets mFailed, and from then on Ready refuses every line. The file keeps a
// readable prefix instead of getting lines after a gap.
bool TUndoJournal::append(const QByteArray& line, QString* error) {
    if (!mImpl->File.Append(std::string_view(line.constData(), static_cast<std::size_t>(line.size())))) {
        mFailed = true;
        setError(error, journalErrorText(mFile, mImpl->File.ErrorNumber()));
        return false;
    }
    return true;
}

bool TUndoJournal::Finish(QString* error) {
    // With no file ever opened and no failure this succeeds without touching the disk; otherwise
    // the journal is synced.
    if (!mImpl->File.IsOpen() || mFailed) {
        return !mFailed;
    }
    if (!mImpl->File.Sync()) {
        mFailed = true;
        setError(error, journalErrorText(mFile, mImpl->File.ErrorNumber()));
        return false;
    }
    return true;
}

// Once failed, it stays failed. When no error number was stored, EIO is reported.
bool TUndoJournal::Ready(QString* error) {
    if (mFailed) {
        setError(error,
                 journalErrorText(mFile, mImpl->File.ErrorNumber() != 0 ? mImpl->File.ErrorNumber() : EIO));
        return false;
    }
    if (mImpl->File.IsOpen()) {
        return true;
    }
    // CreateNew never appends to an existing file; a name already taken sets mNameTaken so the
    // caller can tell that case apart. The header is the file's first line.
    if (!mImpl->File.Open(mFile, TAppendOpen::CreateNew)) {
        mFailed = true;
        mNameTaken = mImpl->File.ErrorNumber() == EEXIST;
        setError(error, journalErrorText(mFile, mImpl->File.ErrorNumber()));
        return false;
    }
    return append(headerLine(mStarted), error);
}

bool TUndoJournal::Created() const {
    return mImpl->File.IsOpen();
}

// The entry a "begin" line carries is what the step is expected to leave behind. For a rename,
// move or copy, that is the source's current size and time (a missing source leaves Result at its
// default). For a write or rotate, it is the content's size and hash, because the time is not
// known yet; so resolveUnfinished compares only size and hash for those kinds.
TJournalEntry TUndoJournal::intentOf(const TFileAction& action) {
    TJournalEntry entry;
    entry.Kind = action.Kind;
    entry.Source = action.Source;
    entry.Target = action.Target;
    entry.Undoable = undoable(action);
    entry.Finished = false;
    switch (action.Kind) {
    case TFileActionKind::Rename:
    case TFileActionKind::Move:
    case TFileActionKind::Copy:
        // The file keeps its size and time on the way (a copy takes its original's time).
        if (const std::optional<TFileStamp> stamp = FileStampOf(action.Source)) {
            entry.Result = *stamp;
        }
        break;
    case TFileActionKind::WriteFile:
    case TFileActionKind::Rotate:
        entry.Result.Size = action.Content.size();
        entry.Sha256 = QCryptographicHash::hash(action.Content, QCryptographicHash::Sha256).toHex();
        break;
    default:
        break;
    }
    return entry;
}

// mHasSteps is set even if the append then fails.
bool TUndoJournal::Begin(const TFileAction& action, QString* error) {
    if (!Ready(error)) {
        return false;
    }
    mHasSteps = true;
    return append(BeginTag + '\t' + JournalLine(intentOf(action)), error);
}

// A "failed" line closes the step begun last, as one that never happened.
bool TUndoJournal::AddFailure(QString* error) {
    if (!Ready(error)) {
        return false;
    }
    return append(FailedTag + "\r\n", error);
}

// Written after the step: Result is the target's real size and time.
bool TUndoJournal::Add(const TFileAction& action, QString* error) {
    if (!Ready(error)) {
        return false;
    }
    mHasSteps = true;
    TJournalEntry entry;
    entry.Kind = action.Kind;
    entry.Source = action.Source;
    entry.Target = action.Target;
    entry.Undoable = undoable(action);
    if (const std::optional<TFileStamp> stamp = FileStampOf(action.Target)) {
        entry.Result = *stamp;
    }
    // A resize of a file this journal wrote anew is made undoable, because deleting that copy
    // loses no original. A hash is kept for new copies and written files, for such resized copies
    // and for rotated photos, so the undo can tell whether the file is unchanged.
    const bool writtenAnew =
        entry.Undoable && (action.Kind == TFileActionKind::Copy || action.Kind == TFileActionKind::WriteFile);
    // A copy resized afterwards loses no original: the undo deletes it as the resized file it now is.
    const bool resizedCopy =
        action.Kind == TFileActionKind::ReplaceImage && mWrittenAnew.contains(action.Target);
    if (writtenAnew) {
        mWrittenAnew.insert(action.Target);
    }
    if (resizedCopy) {
        entry.Undoable = true;
    }
    if (writtenAnew || resizedCopy || action.Kind == TFileActionKind::Rotate) {
        entry.Sha256 = FileSha256(action.Target);
    }
    return append(JournalLine(entry), error);
}

namespace {

// Lines are split on LF, so a CR LF ending leaves a CR to drop.
QByteArray withoutCr(QByteArray line) {
    if (line.endsWith('\r')) {
        line.chop(1);
    }
    return line;
}

bool sameStep(const TJournalEntry& begun, const TJournalEntry& ended) {
    // Paths and kind only: a begin line's stamp is the planned outcome and may differ from the
    // real one.
    return begun.Kind == ended.Kind && begun.Source == ended.Source && begun.Target == ended.Target;
}

} // namespace

bool ParseJournal(const QByteArray& bytes, TJournal* journal) {
    // Fills journal only when the header is valid; on false it is left untouched. A "begin"
    // followed by its outcome line yields one finished entry. A "begin" followed by another
    // "begin", by an outcome of a different step, or by the end of the file is kept as an
    // unfinished entry. A "begin" followed by "failed" yields nothing.
    QList<QByteArray> lines = bytes.split('\n');
    // The piece after the last line end: empty for a whole journal, a cut-off line after a crash.
    const QByteArray rest = lines.takeLast();
    const std::optional<THeader> header = lines.isEmpty() ? std::nullopt : headerOf(withoutCr(lines.first()));
    if (!header) {
        return false;
    }
    *journal = TJournal{};
    journal->Version = header->Version;
    journal->Started = header->Started;
    journal->CutOff = !rest.isEmpty();
    // The step begun last whose outcome has not come yet: at most one, as a job does one thing at a time.
    TJournalEntry begun;
    bool open = false;
    const auto leaveBegunOpen = [&] {
        if (open) {
            journal->Entries.append(begun);
            open = false;
        }
    };
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = withoutCr(lines[i]);
        // The mark may stand anywhere, and its stamp is not checked.
        if (line.startsWith(UndoneTag + '\t')) {
            journal->Undone = true;
        } else if (header->Version >= 2 && line.startsWith(BeginTag + '\t')) {
            const std::optional<TJournalEntry> entry = ParseJournalLine(line.mid(BeginTag.size() + 1));
            leaveBegunOpen();
            if (entry) {
                begun = *entry;
                begun.Finished = false;
                open = true;
            } else {
                ++journal->UnreadableLines;
            }
        } else if (header->Version >= 2 && line == FailedTag) {
            // A "failed" line with no open step matches nothing and counts as unreadable.
            if (!open) {
                ++journal->UnreadableLines;
            }
            open = false; // nothing happened
        } else if (const std::optional<TJournalEntry> entry = ParseJournalLine(line)) {
            // The open begin belongs to another step: it is kept as unfinished, ahead of this
            // finished one.
            if (open && !sameStep(begun, *entry)) {
                leaveBegunOpen();
            }
            open = false;
            journal->Entries.append(*entry);
        } else {
            ++journal->UnreadableLines;
        }
    }
    leaveBegunOpen();
    return true;
}

bool ReadJournal(const fs::path& file, TJournal* journal, QString* error) {
    QByteArray bytes;
    int errorNumber = 0;
    if (!readWhole(file, &bytes, &errorNumber)) {
        setError(error, QStringLiteral("Das Journal %1 kann nicht gelesen werden: %2")
                            .arg(PathDisplayText(file), SystemErrorText(errorNumber)));
        return false;
    }
    // The read succeeded, so any failure here means the header is missing or bad, not an I/O
    // fault.
    if (!ParseJournal(bytes, journal)) {
        setError(error, QStringLiteral("Die Datei %1 ist kein Journal dieses Programms (Kopfzeile fehlt oder "
                                       "ist beschädigt).")
                            .arg(PathDisplayText(file)));
        return false;
    }
    return true;
}

namespace {

/// Why the folder or journal at `path` is not the user's alone; empty when it is.
QString notPrivate(const fs::path& path, const struct stat& info) {
    // Ownership is checked against the effective user id.
    if (info.st_uid != geteuid()) {
        return QStringLiteral("%1 gehört einem anderen Benutzer").arg(PathDisplayText(path));
    }
    // Writable by the user's own group is his own business; by anybody else it is not.
    const bool groupWritable = (info.st_mode & S_IWGRP) != 0 && info.st_gid != getegid();
    // Mode 0664 passes when the file's group is the user's effective group and fails for any other
    // group; 0666 always fails.
    if ((info.st_mode & S_IWOTH) != 0 || groupWritable) {
        return QStringLiteral("%1 ist auch für andere Benutzer beschreibbar").arg(PathDisplayText(path));
    }
    return {};
}

} // namespace

// The log folder is resolved with canonical, so it must exist. The journal's folder is resolved
// with weakly_canonical and must equal it. The journal itself is checked with lstat, so a symlink
// is refused as not a regular file. The folder is tested for privacy first, then the journal.
bool CheckJournalPlace(const fs::path& journal, const fs::path& logFolder, QString* error) {
    const auto refuse = [&](const QString& reason) {
        setError(error, QStringLiteral("Das Journal %1 wird nicht rückgängig gemacht: %2.")
                            .arg(PathDisplayText(journal), reason));
        return false;
    };
    std::error_code status;
    const fs::path folder = logFolder.empty() ? fs::path() : fs::canonical(logFolder, status);
    if (folder.empty() || status) {
        return refuse(QStringLiteral("es gibt keinen Log-Ordner"));
    }
    const fs::path place = fs::weakly_canonical(fs::absolute(journal).parent_path(), status);
    if (status || place != folder) {
        return refuse(
            QStringLiteral("Journale werden nur aus dem Log-Ordner %1 gelesen").arg(PathDisplayText(folder)));
    }
    struct stat folderInfo {};
    struct stat journalInfo {};
    if (stat(folder.c_str(), &folderInfo) != 0) {
        return refuse(SystemErrorText(errno));
    }
    if (lstat(journal.c_str(), &journalInfo) != 0) {
        return refuse(SystemErrorText(errno));
    }
    if (!S_ISREG(journalInfo.st_mode)) {
        return refuse(QStringLiteral("es ist keine gewöhnliche Datei"));
    }
    for (const auto& [path, info] : {std::pair{folder, folderInfo}, std::pair{journal, journalInfo}}) {
        const QString problem = notPrivate(path, info);
        if (!problem.isEmpty()) {
            return refuse(problem);
        }
    }
    return true;
}

// The whole file is read only to learn whether it ends in LF. ExistingOnly never creates a
// journal, and Sync makes the mark durable before success is reported.
bool MarkJournalUndone(const fs::path& file, const QDateTime& when, QString* error) {
    QByteArray bytes;
    int errorNumber = 0;
    if (!readWhole(file, &bytes, &errorNumber)) {
        setError(error, journalErrorText(file, errorNumber));
        return false;
    }
    // A journal cut off mid-line gets the mark on a line of its own.
    QByteArray line = bytes.endsWith('\n') ? QByteArray() : QByteArray("\r\n");
    // The mark is "undone", a tab, the stamp and CR LF, at most 30 bytes with a leading CR LF, so
    // it fits in the 64 bytes startIfNotUndone reads from the end.
    line += UndoneTag + '\t' + when.toString(StampFormat).toLatin1() + "\r\n";
    TAppendFile journal;
    if (!journal.Open(file, TAppendOpen::ExistingOnly) ||
        !journal.Append(std::string_view(line.constData(), static_cast<std::size_t>(line.size()))) ||
        !journal.Sync()) {
        setError(error, journalErrorText(file, journal.ErrorNumber()));
        return false;
    }
    return true;
}

namespace {

/// The number behind the log name's time and date: 1 for "Log_1435_20091231", 2 for "..._2".
int sequenceOf(const fs::path& journal) {
    // A stem of three underscore parts gives 1; one of four parts ending in "2" gives 2; a
    // non-numeric last part also gives 1.
    const QStringList parts = PathDisplayText(journal.stem()).split(QLatin1Char('_'));
    bool ok = false;
    const int sequence = parts.size() >= 4 ? parts.last().toInt(&ok) : 1;
    return ok ? sequence : 1;
}

/// The start of the job whose journal `file` is, when it was not undone yet: read from the header and the
/// journal's end only (the mark is the last line), so a folder of years of large journals is looked
/// through quickly.
std::optional<QDateTime> startIfNotUndone(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        return std::nullopt;
    }
    std::string head(256, '\0');
    in.read(head.data(), static_cast<std::streamsize>(head.size()));
    head.resize(static_cast<std::size_t>(in.gcount()));
    const std::size_t headerEnd = head.find('\n');
    if (headerEnd == std::string::npos) {
        return std::nullopt;
    }
    QByteArray header = QByteArray::fromStdString(head.substr(0, headerEnd));
    if (header.endsWith('\r')) {
        header.chop(1);
    }
    const std::optional<THeader> parsed = headerOf(header);
    if (!parsed) {
        return std::nullopt;
    }
    const QDateTime started = parsed->Started;
    // A file shorter than 256 bytes left the stream at end-of-file with failbit set; without
    // clear() the seeks below would fail.
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    constexpr std::streamoff tailBytes = 64;
    in.seekg(std::max<std::streamoff>(0, size - tailBytes));
    std::string tail(static_cast<std::size_t>(tailBytes), '\0');
    in.read(tail.data(), tailBytes);
    tail.resize(static_cast<std::size_t>(in.gcount()));
    const QByteArray mark = '\n' + UndoneTag + '\t';
    if (QByteArray::fromStdString(tail).contains(mark)) {
        return std::nullopt;
    }
    return started;
}

} // namespace

// Only regular files with JournalExtension whose header reads and which carry no undone mark take
// part. The newest is chosen by start, then by sequence, and an exact tie keeps the one found
// first. A missing folder or an iteration error ends the search quietly, with whatever was found
// so far.
std::optional<fs::path> NewestJournalToUndo(const fs::path& logFolder) {
    struct TCandidate {
        QDateTime Started;
        int Sequence;
        fs::path File;
    };
    std::optional<TCandidate> newest;
    std::error_code status;
    // The error_code forms of the constructor and increment never throw; any error simply ends the
    // loop.
    for (fs::directory_iterator it(logFolder, status), end; !status && it != end; it.increment(status)) {
        const fs::path file = it->path();
        if (PathDisplayText(file.extension()) != JournalExtension || !it->is_regular_file(status)) {
            continue;
        }
        const std::optional<QDateTime> started = startIfNotUndone(file);
        if (!started) {
            continue;
        }
        const TCandidate candidate{*started, sequenceOf(file), file};
        if (!newest ||
            std::tie(candidate.Started, candidate.Sequence) > std::tie(newest->Started, newest->Sequence)) {
            newest = candidate;
        }
    }
    return newest ? std::optional<fs::path>(newest->File) : std::nullopt;
}
