// SPDX-License-Identifier: MIT
// The rename job (the rename dialog's): new names by a pattern, in place or copied or moved, with its
// follow-up steps (resize, EXIF reports, description, zip).
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/jobs/BatchCommand.h"
#include "lumora/jobs/ExifReport.h"
#include "lumora/jobs/FileActions.h"
#include "lumora/jobs/JobKind.h"
#include "lumora/jobs/RenameChecks.h"
#include "lumora/jobs/RenameJob.h"
#include "lumora/jobs/RenamePlan.h"
#include "lumora/jobs/ResizeImage.h"
#include "support/NameRules.h"
#include "support/NativePath.h"
#include "support/eFileTools.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <memory>
#include <optional>

namespace {

/// The rename job's follow-up reports are the export job's reports with the short headings.
TRenameJobParts renameJobParts(TProtocolSink& sink, TFileActions* files) {
    // These callbacks are what RunRenameJob calls for its reports and error messages.
    TRenameJobParts parts;
    parts.WriteImageReport = [files](const std::filesystem::path& image, const std::filesystem::path& folder,
                                     TReportFormat format, QString* error) {
        // A report never takes the place of a file that is there, nor follows a link.
        if (files == nullptr) {
            // Without file actions, the report is written directly, and any existing file is kept.
            return WriteImageReport(image, folder, format, TReportHeadings::Short, TExisting::Keep, error);
        }
        // The same report, written through the job's file operations, so its journal knows the file.
        const std::filesystem::path path =
            folder / NativePath(ImageReportFileName(PathDisplayText(image), format));
        return files->WriteFile(path, ReportBytes(ImageReportLines(image, format, TReportHeadings::Short)),
                                false, error);
    };
    // Used for the all-in-one report: each image's report lines are appended to the combined list.
    parts.AppendImageReport = [](const std::filesystem::path& image, QStringList& combined,
                                 TReportFormat format) {
        AppendImageReport(image, combined, format);
    };
    // The sink is captured by reference, so these parts must not be used after the job context
    // that owns the sink is gone.
    parts.ShowError = [&sink](const QString& text) {
        sink.ReportError(text);
    };
    return parts;
}

// Counts only the marked rows, which is the number the header lines report.
int checkedRows(const TImageListModel& rows) {
    return static_cast<int>(std::count_if(rows.Rows().begin(), rows.Rows().end(),
                                          [](const TImageRow& row) { return row.Marked; }));
}

/// A whole number within [low, high] into `target`.
std::function<bool(const QString&)> numberInto(int& target, int low, int high) {
    // The target is captured by reference, so the referenced int must live as long as the returned
    // function. The value is stored even when it is out of range. For example, "12" for 1..9 sets
    // target to 12 and returns false, and only that false rejects the option.
    return [&target, low, high](const QString& value) {
        bool ok = false;
        target = value.toInt(&ok);
        return ok && target >= low && target <= high;
    };
}

/// A name the job writes into a folder (archive, description, report): a plain, valid file name.
bool isWritableName(const QString& value) {
    // Both checks look at the trimmed text, so leading or trailing spaces do not make an otherwise
    // good name fail.
    return StaysInItsFolder(value.trimmed()) && IsValidFileName(value.trimmed());
}

/// The password: the first line of `file`, without its line end. Never taken from the command line,
/// where every user of the machine could read it in the process list.
std::optional<QString> readPassword(const QString& file, QString* error) {
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        *error = QStringLiteral("--password-file: die Datei kann nicht gelesen werden: ") + file;
        return std::nullopt;
    }
    // The bound allows four UTF-8 bytes per allowed character plus a two-byte CR LF. A longer line
    // is cut at the bound and then caught by the length check below.
    QByteArray line = input.readLine(4 * MaxPasswordLength + 2);
    // Strips any trailing run of CR and LF characters, so both Windows and Unix line ends give the
    // same password.
    while (line.endsWith('\n') || line.endsWith('\r')) {
        line.chop(1);
    }
    const QString password = QString::fromUtf8(line);
    // The file holds the password only once, so the same text is passed for both arguments.
    QString problem = FirstPasswordProblem(password, password);
    // The length is counted in QString units and checked only when FirstPasswordProblem found
    // nothing, so the first problem found is the one reported.
    if (problem.isEmpty() && password.size() > MaxPasswordLength) {
        problem = QStringLiteral("Das Passwort darf höchstens %1 Zeichen haben.").arg(MaxPasswordLength);
    }
    if (!problem.isEmpty()) {
        *error = QStringLiteral("--password-file: ") + problem;
        return std::nullopt;
    }
    return password;
}

/// What the rename command reads besides the options themselves, for the checks between them.
struct TRenameCommandLine {
    // The option callbacks write into Options. The flags below record what was asked, so that
    // finishRename can check combinations once every option has been read.
    RenameOptions Options;
    // Stays "1" unless --start is given, and is checked together with the options by
    // FirstRenameOptionsProblem.
    QString StartText = QStringLiteral("1");
    // Set by --mode: true for copy and move, false for inplace.
    bool ModeNeedsTarget = false;
    bool ReportAsked = false;
    bool LongSideAsked = false;
    bool EncryptionAsked = false;
    QString PasswordFile;
};

/// The checks the options make among each other, then those the dialog makes on "Ok".
bool finishRename(TRenameCommandLine& line, QString* error) {
    // Each check stops at the first conflict found, so the user sees exactly one message.
    RenameOptions& options = line.Options;
    const auto refuse = [error](const QString& text) {
        *error = text;
        return false;
    };
    // --long-side switches resizing on by itself. If --resize had already set Resize, the two
    // options conflict.
    if (line.LongSideAsked) {
        if (options.Resize) {
            return refuse(QStringLiteral("--resize und --long-side schliessen einander aus"));
        }
        options.Resize = true;
        options.ResizeTo = TResizeChoice::LongSide;
    }
    if (line.EncryptionAsked && line.PasswordFile.isEmpty()) {
        return refuse(QStringLiteral("--zip-encryption gilt nur mit --password-file"));
    }
    if (options.UpperCase && options.LowerCase) {
        return refuse(QStringLiteral("--upper und --lower schliessen einander aus"));
    }
    if (!line.ModeNeedsTarget && !options.TargetFolder.isEmpty()) {
        return refuse(QStringLiteral("--target gilt nur mit --mode copy oder move"));
    }
    // Description is set only by a valid --description-file, and the text only by --description,
    // so both or neither must be given. For example, --description-file alone leaves the text
    // empty and is refused.
    if (options.Description != !options.DescriptionText.isEmpty()) {
        return refuse(QStringLiteral("--description-file und --description gehören zusammen"));
    }
    // These options only affect the zip archive, so they need --zip, which sets Pack.
    const bool zipOnly = options.MoveIntoZip || options.StorePaths || !line.PasswordFile.isEmpty() ||
                         !options.ZipFolder.isEmpty();
    if (zipOnly && !options.Pack) {
        return refuse(
            QStringLiteral("--zip-folder, --move-into-zip, --store-paths und --password-file gelten "
                           "nur mit --zip"));
    }
    // Both --report and --report-all-in-one lead here. A per-image report still needs a non-empty
    // ExifFileName.
    if (line.ReportAsked) {
        options.ExifFile = true;
        if (options.ExifFileName.isEmpty()) {
            options.ExifFileName = QStringLiteral("EXIF"); // one report per image: the name is not used
        }
    }
    // The password file is read only after the cheaper checks have passed. If it cannot be read,
    // or the password is refused, the error is already set.
    if (!line.PasswordFile.isEmpty()) {
        const auto password = readPassword(line.PasswordFile, error);
        if (!password) {
            return false;
        }
        options.Encrypt = true;
        options.Password = *password;
    }
    // The same checks the dialog makes on "Ok".
    const QString problem = FirstRenameOptionsProblem(options, line.StartText);
    return problem.isEmpty() || refuse(problem);
}

/// A value out of `choices` (the usage's words, in any case) into `target`.
template <class TValue>
std::function<bool(const QString&)>
choiceInto(TValue& target, std::initializer_list<std::pair<const char*, TValue>> choices) {
    // The choices are copied into a vector because the initializer_list's array does not outlive
    // this call. The first word equal to the value wins, and the target stays unchanged when no
    // word matches.
    return [&target, list = std::vector<std::pair<const char*, TValue>>(choices)](const QString& value) {
        for (const auto& [word, choice] : list) {
            if (value == QLatin1String(word)) {
                target = choice;
                return true;
            }
        }
        return false;
    };
}

QList<TBatchOption> renameOptions(const std::shared_ptr<TRenameCommandLine>& line) {
    // The field references handed to numberInto and on point into line->Options. They stay valid
    // as long as some callback or Finish still holds the shared line.
    RenameOptions& options = line->Options;
    // Every folder value is accepted and stored as an absolute path with native separators.
    // Whether the folder exists is not checked here.
    const auto folderInto = [](QString& target) {
        return [&target](const QString& value) {
            target = QDir::toNativeSeparators(QFileInfo(value).absoluteFilePath());
            return true;
        };
    };
    // Captures line so the struct that holds the flag stays alive. Returns true, so a flag option
    // never fails.
    const auto on = [line](bool& flag) {
        return [line, &flag](const QString&) {
            return flag = true;
        };
    };
    return {
        {QStringLiteral("--pattern"), QStringLiteral("TEXT"), QStringLiteral("ein Muster"),
         QStringLiteral("das Muster der neuen Namen (Platzhalter siehe unten)"),
         [line](const QString& value) {
             line->Options.NamePattern = value;
             return true;
         },
         true},
        {QStringLiteral("--start"), QStringLiteral("N"), QStringLiteral("eine Zahl ab 0"),
         QStringLiteral("der erste Wert des Zählers (Vorgabe 1)"),
         [line](const QString& value) {
             bool ok = false;
             const int start = value.toInt(&ok);
             // The counter is stored even when out of range. StartText is normalised through
             // QString::number, so "007" becomes "7" and a non-number becomes "0", while ok turns
             // false.
             line->Options.CounterStart = start;
             line->StartText = QString::number(start);
             return ok && start >= 0 && start <= 999999999;
         }},
        {QStringLiteral("--digits"), QStringLiteral("N"), QStringLiteral("eine Zahl von 1 bis 9"),
         QStringLiteral("die Stellen des Zählers"), numberInto(options.CounterDigits, 1, 9)},
        {QStringLiteral("--zero-pad"),
         {},
         {},
         QStringLiteral("füllt den Zähler mit Nullen auf"),
         on(options.ZeroPadCounter)},
        {QStringLiteral("--counter-first"),
         {},
         {},
         QStringLiteral("setzt den Zähler vor den Namen"),
         on(options.CounterFirst)},
        {QStringLiteral("--separator"), QStringLiteral("strich|unterstrich|punkt"),
         QStringLiteral("strich, unterstrich oder punkt"),
         QStringLiteral("das Zeichen zwischen Name und Zähler"),
         [line](const QString& value) {
             // The separator word is matched regardless of case, and the name is stored in the
             // spelling given here. For example, "PUNKT" stores "Punkt".
             for (const QString& name :
                  {QStringLiteral("Strich"), QStringLiteral("Unterstrich"), QStringLiteral("Punkt")}) {
                 if (name.compare(value, Qt::CaseInsensitive) == 0) {
                     line->Options.UseSeparator = true;
                     line->Options.Separator = name;
                     return true;
                 }
             }
             return false;
         }},
        {QStringLiteral("--upper"), {}, {}, QStringLiteral("Namen in Großbuchstaben"), on(options.UpperCase)},
        {QStringLiteral("--lower"),
         {},
         {},
         QStringLiteral("Namen in Kleinbuchstaben"),
         on(options.LowerCase)},
        {QStringLiteral("--mode"), QStringLiteral("inplace|copy|move"),
         QStringLiteral("inplace, copy oder move"),
         QStringLiteral("im eigenen Ordner (Vorgabe) oder nach --target DIR kopieren bzw. verschieben"),
         [line, mode = choiceInto(options.Mode, {{"inplace", RenameMode::InPlace},
                                                 {"copy", RenameMode::CopyTo},
                                                 {"move", RenameMode::MoveTo}})](const QString& value) {
             // ModeNeedsTarget is recomputed from Mode after the choice. An unknown word leaves
             // the previous Mode in place and fails the option.
             const bool known = mode(value);
             line->ModeNeedsTarget = line->Options.Mode != RenameMode::InPlace;
             return known;
         }},
        {QStringLiteral("--target"), QStringLiteral("DIR"), QStringLiteral("einen Ordner"),
         QStringLiteral("der Zielordner von --mode copy oder move"), folderInto(options.TargetFolder)},
        {QStringLiteral("--resize"), QStringLiteral("640|800|1024"), QStringLiteral("640, 800 oder 1024"),
         QStringLiteral("passt die Bilder in 640x480, 800x600 oder 1024x768 ein (hochkant gedreht);\n"
                        "das Seitenverhältnis bleibt, kleinere Bilder bleiben unverändert"),
         [line, size = choiceInto(options.ResizeTo, {{"640", TResizeChoice::Size640x480},
                                                     {"800", TResizeChoice::Size800x600},
                                                     {"1024", TResizeChoice::Size1024x768}})](
             const QString& value) {
             // Resize is switched on only when the size word was recognised, and that result is
             // also the option's verdict.
             return line->Options.Resize = size(value);
         }},
        {QStringLiteral("--long-side"), QStringLiteral("N"),
         QStringLiteral("eine Zahl von %1 bis %2").arg(MinResizeLongSide).arg(MaxResizeLongSide),
         QStringLiteral("bringt statt --resize die lange Seite auf N Pixel (%1 bis %2)")
             .arg(MinResizeLongSide)
             .arg(MaxResizeLongSide),
         [line, side = numberInto(options.ResizeLongSide, MinResizeLongSide, MaxResizeLongSide)](
             const QString& value) {
             // LongSideAsked records whether the number was within
             // MinResizeLongSide..MaxResizeLongSide. finishRename uses it to switch to long-side
             // resizing.
             return line->LongSideAsked = side(value);
         }},
        {QStringLiteral("--quality"), QStringLiteral("N"), QStringLiteral("eine Zahl von 1 bis 100"),
         QStringLiteral("die JPEG-Qualität beim Verkleinern (1 bis 100, Vorgabe 100)"),
         numberInto(options.Quality, 1, 100)},
        {QStringLiteral("--report"), QStringLiteral("text|html"), QStringLiteral("text oder html"),
         QStringLiteral("schreibt einen EXIF-Bericht je Bild neben das Bild"),
         [line](const QString& value) {
             // Any value other than "html" sets ExifHtml to false, but only "text" and "html" are
             // accepted as the option's value.
             line->Options.ExifHtml = value == QLatin1String("html");
             return line->ReportAsked = value == QLatin1String("text") || value == QLatin1String("html");
         }},
        {QStringLiteral("--report-all-in-one"), QStringLiteral("NAME"),
         QStringLiteral("einen Dateinamen ohne Ordner"),
         QStringLiteral("schreibt einen EXIF-Bericht NAME für alle Bilder"),
         [line](const QString& value) {
             line->Options.ExifAllInOne = true;
             // The trimmed name is stored, and the same trimmed text is what isWritableName
             // checks.
             line->Options.ExifFileName = value.trimmed();
             return line->ReportAsked = isWritableName(value);
         }},
        {QStringLiteral("--description-file"), QStringLiteral("NAME"),
         QStringLiteral("einen Dateinamen ohne Ordner"),
         QStringLiteral("legt eine Beschreibungsdatei NAME an, mit --description"),
         [line](const QString& value) {
             line->Options.DescriptionFileName = value.trimmed();
             // The description file counts as asked only when its name is writable. finishRename
             // then pairs it with --description.
             return line->Options.Description = isWritableName(value);
         }},
        {QStringLiteral("--description"), QStringLiteral("TEXT"), QStringLiteral("einen Text"),
         QStringLiteral("der Text der Beschreibungsdatei"),
         [line](const QString& value) {
             // Each line of the description text becomes one entry in DescriptionText.
             line->Options.DescriptionText = value.split(QLatin1Char('\n'));
             return true;
         }},
        {QStringLiteral("--zip"), QStringLiteral("NAME"), QStringLiteral("einen Dateinamen ohne Ordner"),
         QStringLiteral("packt die Bilder in die Zipdatei NAME in --zip-folder DIR"),
         [line](const QString& value) {
             line->Options.ZipName = value.trimmed();
             // Pack is true only for a writable archive name, and the zip-only options depend on
             // it.
             return line->Options.Pack = isWritableName(value);
         }},
        {QStringLiteral("--zip-folder"), QStringLiteral("DIR"), QStringLiteral("einen Ordner"),
         QStringLiteral("der Ordner der Zipdatei"), folderInto(options.ZipFolder)},
        {QStringLiteral("--move-into-zip"),
         {},
         {},
         QStringLiteral("verschiebt die Bilder in die Zipdatei"),
         on(options.MoveIntoZip)},
        {QStringLiteral("--store-paths"),
         {},
         {},
         QStringLiteral("speichert die Pfadnamen mit"),
         on(options.StorePaths)},
        {QStringLiteral("--password-file"), QStringLiteral("FILE"), QStringLiteral("eine Datei"),
         QStringLiteral("verschlüsselt die Zipdatei mit der ersten Zeile der Datei FILE"),
         [line](const QString& value) {
             // Only the path is stored here. The file is read in finishRename, after the other
             // checks.
             line->PasswordFile = value;
             return true;
         }},
        {QStringLiteral("--zip-encryption"), QStringLiteral("zipcrypto|aes256"),
         QStringLiteral("zipcrypto oder aes256"),
         QStringLiteral("zipcrypto (Vorgabe, öffnet jedes Zip-Programm, aber schwach) oder aes256\n"
                        "(sicher, öffnet z. B. 7-Zip), mit --password-file"),
         [line, encryption = choiceInto(options.ZipEncryption, {{"zipcrypto", TZipEncryption::ZipCrypto},
                                                                {"aes256", TZipEncryption::Aes256}})](
             const QString& value) {
             return line->EncryptionAsked = encryption(value);
         }},
        TimeOffsetOption(options.TimeOffsetSeconds,
                         QStringLiteral("korrigiert die Uhr der Kamera: verschiebt die Aufnahmezeit für\n"
                                        "%EXD %EXT %EXI (die Dateien selbst bleiben unverändert)")),
    };
}

TBatchCommand renameCommand(TBatchInvocation& invocation) {
    // The option callbacks and Finish share this one command-line state, which lives as long as
    // any of them holds it.
    auto line = std::make_shared<TRenameCommandLine>();
    TBatchCommand command;
    command.Description =
        QStringLiteral("benennt die Bilder nach dem Muster um, im eigenen Ordner, oder kopiert bzw.\n"
                       "verschiebt sie; dazu verkleinert es sie, schreibt EXIF-Berichte und packt sie.");
    command.Options = renameOptions(line);
    command.Options.append(
        DryRunOption(invocation, QStringLiteral("zeigt nur, was geschehen würde, und meldet Kollisionen")));
    // Runs after every option has been parsed, so finishRename sees all flags at once.
    command.Finish = [line](JobRequest* request, QString* error) {
        if (!finishRename(*line, error)) {
            return false;
        }
        *request = JobRequest(line->Options);
        return true;
    };
    command.DryRun = [](const JobRequest& request, const TImageListModel& rows, const TJobClock& clock,
                        QStringList* lines) {
        const RenameOptions& options = *request.Rename();
        // The plan is computed from the rows and the clock without touching any file.
        const QList<TPlanEntry> plan = PlanRename(options, rows.Rows(), clock);
        *lines = PlanLines(plan, options);
        // The job would skip a photo without EXIF data, and end with 1 for it.
        const bool skips = std::any_of(plan.begin(), plan.end(), [](const TPlanEntry& entry) {
            return entry.Plan.State == TPlanState::NoExif;
        });
        // A dry run fails if the plan has a problem or any photo would be skipped for lacking EXIF
        // data, matching the job's own result.
        return !PlanHasProblem(plan) && !skips;
    };
    return command;
}

} // namespace

const TJobKind& RenameOptions::Kind() {
    // The kind is built once, on the first call, and every later call returns the same object.
    static const TJobKind kind{
        .Name = "rename",
        .Engine =
            [](const JobRequest& request, TJobContext& context) {
                // New report parts are made for each run, bound to that run's sink and file
                // actions.
                return RunRenameJob(*request.Rename(), context, renameJobParts(context.Sink, context.Files));
            },
        .HeaderLines =
            [](const JobRequest& request, const TImageListModel& rows) {
                // The header lines report the options and the number of marked rows.
                return RenameOptionLines(*request.Rename(), checkedRows(rows));
            },
        .Journaled = true,
        .RaisesMainWindow = true,
        .Command = renameCommand,
    };
    return kind;
}
