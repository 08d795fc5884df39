// SPDX-License-Identifier: MIT
// lumora-batch: the batch jobs without a window, for scripts and servers. The same runner and engines
// as the job window; the protocol goes to standard output line by line, errors to standard error.
#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageReadIn.h"
#include "lumora/catalogue/MetadataText.h"
#include "lumora/jobs/CaptureTime.h"
#include "lumora/jobs/ExifReport.h"
#include "lumora/jobs/JobClock.h"
#include "lumora/jobs/JobFiles.h"
#include "lumora/jobs/JobRunner.h"
#include "lumora/jobs/Placeholders.h"
#include "lumora/jobs/RenameChecks.h"
#include "lumora/jobs/RenameJob.h"
#include "lumora/jobs/RenamePattern.h"
#include "lumora/jobs/RenamePlan.h"
#include "lumora/jobs/ResizeImage.h"
#include "lumora/jobs/RotateJob.h"
#include "lumora/jobs/Sorter.h"
#include "lumora/jobs/StandardJobs.h"
#include "lumora/jobs/UndoJob.h"
#include "lumora/jobs/UndoJournal.h"
#include "support/DataFolder.h"
#include "support/NameRules.h"
#include "support/NativePath.h"
#include "support/eFileTools.h"
#include "support/eSysInfo.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>
#include <array>
#include <atomic>
#include <cstdio>
#include <optional>
#include <vector>

namespace {

constexpr int ExitSuccess = 0;
constexpr int ExitSomeFailed = 1;
constexpr int ExitUsage = 2;

const char UsageText[] =
    "Aufruf:\n"
    "  lumora-batch sort [--by exif|file] [--format FORMAT] [--maker-model-first] [--time-offset T] PATH...\n"
    "  lumora-batch report [--html] [--all-in-one NAME] [--output DIR] PATH...\n"
    "  lumora-batch rename --pattern TEXT [--start N] [--digits N] [--zero-pad] [--counter-first]\n"
    "      [--separator strich|unterstrich|punkt] [--upper|--lower] [--mode inplace|copy|move] [--target "
    "DIR]\n"
    "      [--resize 640|800|1024 | --long-side N] [--quality N] [--report text|html]\n"
    "      [--report-all-in-one NAME] [--description-file NAME --description TEXT]\n"
    "      [--zip NAME --zip-folder DIR [--move-into-zip] [--store-paths]\n"
    "      [--password-file FILE [--zip-encryption zipcrypto|aes256]]] [--time-offset T] [--dry-run] "
    "PATH...\n"
    "  lumora-batch rotate --auto|--left|--right|--half [--dry-run] PATH...\n"
    "  lumora-batch undo [JOURNAL]\n"
    "  lumora-batch --help\n"
    "\n"
    "PATH ist eine Bilddatei oder ein Ordner; Ordner werden mit allen Unterordnern eingelesen\n"
    "(*.jpg, *.jpeg, *.jpe, in jeder Schreibweise).\n"
    "--follow-links liest auch verknüpfte Ordner unter PATH ein (wie find -L); sonst bleiben sie aus.\n"
    "sort:   verschiebt die Bilder in Datumsordner unter ihrem eigenen Ordner.\n"
    "        --by file (Dateidatum, Vorgabe) oder exif (Aufnahmedatum);\n"
    "        --format eines von: dd.mm.yyyy (Vorgabe), dd.mm.yy, ddmmyyyy, ddmmyy, yyyy.mm.dd, yy.mm.dd,\n"
    "        yyyymmdd, yymmdd, yyyyddmm, yyddmm;\n"
    "        --maker-model-first legt zuerst Ordner nach Hersteller und Modell an.\n"
    "report: schreibt EXIF-Berichte, als Text (Vorgabe) oder mit --html als HTML; einen je Bild neben dem\n"
    "        Bild oder in --output DIR, mit --all-in-one NAME einen für alle Bilder in --output DIR.\n"
    "rename: benennt die Bilder nach dem Muster um (Platzhalter siehe unten),\n"
    "        im eigenen Ordner oder kopiert bzw. verschiebt sie mit --mode copy|move nach --target DIR;\n"
    "        Zähler ab --start (Vorgabe 1) mit --digits Stellen, --zero-pad füllt mit Nullen auf;\n"
    "        --resize passt die Bilder in 640x480, 800x600 oder 1024x768 ein (hochkant gedreht), "
    "--long-side\n"
    "        N bringt die lange Seite auf N Pixel (100 bis 10000); das Seitenverhältnis bleibt, kleinere\n"
    "        Bilder bleiben unverändert; mit --quality (1 bis 100, Vorgabe 100); --report schreibt\n"
    "        EXIF-Berichte; --zip packt die Bilder in --zip-folder DIR, mit --password-file FILE (erste "
    "Zeile\n"
    "        der Datei) verschlüsselt: --zip-encryption zipcrypto (Vorgabe, öffnet jedes Zip-Programm, aber\n"
    "        schwach) oder aes256 (sicher, öffnet z. B. 7-Zip); --dry-run zeigt nur, was geschehen würde,\n"
    "        und meldet Kollisionen.\n"
    "rotate: dreht die Bilder verlustfrei: --auto stellt sie auf, wie ihre EXIF-Ausrichtung sagt, --left\n"
    "        und --right um eine Vierteldrehung, --half um 180 Grad, wie sie angezeigt werden. Alle\n"
    "        Metadaten bleiben, die Ausrichtung wird 1, das Vorschaubild dreht sich mit, das Dateidatum\n"
    "        bleibt. Wo die Bildgröße kein Vielfaches der Blockgröße ist, werden die Randblöcke (höchstens\n"
    "        15 Pixel) abgeschnitten; das Protokoll nennt sie. --dry-run zeigt nur, was geschähe.\n"
    "undo:   macht einen Auftrag (rename, sort oder rotate) rückgängig: nach seinem Journal JOURNAL (*.undo) "
    "oder,\n"
    "        ohne JOURNAL, den neuesten noch nicht rückgängig gemachten Auftrag im Log-Ordner. Nur "
    "Journale\n"
    "        aus dem Log-Ordner werden gelesen (ein Name ohne Ordner meint eines dort). Nichts wird\n"
    "        überschrieben: ein Schritt, dessen Datei fehlt, verändert ist oder dessen alter Name vergeben\n"
    "        ist, wird übersprungen; Kopien werden nur gelöscht, solange sie unverändert sind. Auch ein\n"
    "        abgebrochener oder beendeter (kill) Auftrag wird vollständig zurückgenommen.\n"
    "rename, sort und rotate schreiben ihr Journal in den Log-Ordner der Daten\n"
    "        (Brasko/LumoraTool/Logdat); rotate legt dort auch die Bilder von vorher ab, die undo\n"
    "        Byte für Byte zurücklegt.\n"
    "--time-offset [+|-][TAGE.]hh:mm:ss korrigiert die Uhr der Kamera: verschiebt die Aufnahmezeit für\n"
    "        %EXD %EXT %EXI und für das Sortieren nach Exifdatum (die Dateien selbst bleiben "
    "unverändert).\n"
    "Jede Option mit Wert geht auch als --OPTION=WERT; ein Wert, der mit -- beginnt, nur so\n"
    "        (--pattern=--Entwurf). Steuerzeichen aus Datei- und Bildtexten zeigt die Ausgabe als Punkt.\n"
    "\n"
    "Rückgabe: 0 alles erledigt, 1 mindestens ein Bild (bei undo: ein Schritt) fehlgeschlagen oder\n"
    "        übersprungen, 2 Aufruffehler (bei undo auch: kein Journal im Log-Ordner).\n";

/// Prints one line. Names of files and texts of images reach the terminal here: their control characters
/// are shown as '.', so that an escape sequence in a file name can neither steer the terminal nor fake a
/// line of the protocol.
void printLine(FILE* stream, const QString& text) {
    const QByteArray bytes = PrintableText(text).toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<std::size_t>(bytes.size()), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

/// The usage text, then one line per placeholder of the name pattern.
void printUsage(FILE* stream) {
    std::fputs(UsageText, stream);
    printLine(stream, QStringLiteral("\nPlatzhalter im Muster von rename:"));
    for (const TPlaceholder& placeholder : Placeholders()) {
        printLine(stream, QStringLiteral("  %1 %2")
                              .arg(QLatin1String(placeholder.Token), -5)
                              .arg(QString::fromUtf8(placeholder.HelpLine)));
    }
}

int usageError(const QString& message) {
    printLine(stderr, QStringLiteral("lumora-batch: ") + message);
    printUsage(stderr);
    return ExitUsage;
}

/// The options of one command line after the subcommand, or the usage error's text.
struct TParsed {
    JobRequest Request;
    QStringList Header;
    std::vector<std::filesystem::path> Paths;
    bool FollowLinks = false; ///< enter linked folders below the PATHs (--follow-links)
};

constexpr QLatin1StringView FollowLinksOption("--follow-links");

/// The arguments after the subcommand as the shell handed them over. A PATH is taken as the bytes it is
/// (a folder name from an old disk need not be UTF-8); options and their values are text. "--name=value"
/// stands for the option and its value in one argument.
class TArguments {
public:
    TArguments(int argc, char** argv, int first) {
        for (int i = first; i < argc; ++i) {
            const QByteArray bytes(argv[i]);
            const qsizetype equals = bytes.indexOf('=');
            const bool inlineValue = bytes.startsWith("--") && equals > 2;
            mArguments.push_back({bytes, QString::fromLocal8Bit(inlineValue ? bytes.left(equals) : bytes),
                                  inlineValue ? std::optional(bytes.mid(equals + 1)) : std::nullopt});
        }
    }

    qsizetype size() const { return static_cast<qsizetype>(mArguments.size()); }
    bool isEmpty() const { return mArguments.empty(); }
    /// The argument's text; of "--name=value" the option's name.
    const QString& at(qsizetype i) const { return mArguments.at(static_cast<std::size_t>(i)).Text; }
    /// The argument as the path it names, byte for byte.
    std::filesystem::path PathAt(qsizetype i) const {
        return mArguments.at(static_cast<std::size_t>(i)).Bytes.toStdString();
    }

    /// The value of the option at `i`: the text behind its '=', or else the next argument, which may not
    /// start with "--" (that is the next option, and this one lost its value: an empty variable in a
    /// script). Moves `i` past what it took; empty when there is no value it can take.
    std::optional<QString> TakeValue(qsizetype& i) {
        TArgument& option = mArguments.at(static_cast<std::size_t>(i));
        option.ValueTaken = true;
        QByteArray bytes;
        if (option.InlineValue) {
            bytes = *option.InlineValue;
        } else if (i + 1 < size() && !mArguments.at(static_cast<std::size_t>(i) + 1).Bytes.startsWith("--")) {
            bytes = mArguments.at(static_cast<std::size_t>(++i)).Bytes;
        } else {
            if (i + 1 < size()) {
                mHint = QStringLiteral("Ein Wert, der mit -- beginnt, wird als %1=WERT angegeben.")
                            .arg(option.Text);
            }
            return std::nullopt;
        }
        const QString value = QString::fromLocal8Bit(bytes);
        if (value.toLocal8Bit() != bytes) {
            // Not text in the system's encoding: any reading of it would name something else.
            mHint = QStringLiteral("Der Wert von %1 ist kein gültiger Text.").arg(option.Text);
            return std::nullopt;
        }
        return value;
    }

    /// The first option given a value with '=' that it does not take ("--dry-run=x"); empty when none.
    QString OptionWithUnusedValue() const {
        for (const TArgument& argument : mArguments) {
            if (argument.InlineValue && !argument.ValueTaken) {
                return argument.Text;
            }
        }
        return {};
    }
    /// How to give the value that was refused last; empty when none was.
    const QString& Hint() const { return mHint; }

private:
    struct TArgument {
        QByteArray Bytes;
        QString Text;
        std::optional<QByteArray> InlineValue;
        bool ValueTaken = false;
    };
    std::vector<TArgument> mArguments;
    QString mHint;
};

/// Takes the value of the option at `i` (see TArguments::TakeValue).
std::optional<QString> takeValue(TArguments& args, qsizetype& i) {
    return args.TakeValue(i);
}

/// The value of --time-offset in seconds, or the usage error.
std::optional<qint64> timeOffset(const std::optional<QString>& value, QString& error) {
    const std::optional<qint64> offset = value ? ParseTimeOffset(*value) : std::nullopt;
    if (!offset) {
        error = QStringLiteral("--time-offset erwartet [+|-][TAGE.]hh:mm:ss");
    }
    return offset;
}

std::optional<TParsed> parseSort(TArguments& args, QString& error) {
    SortOptions options;
    TParsed parsed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--by")) {
            const auto value = takeValue(args, i);
            if (!value || (*value != QLatin1String("exif") && *value != QLatin1String("file"))) {
                error = QStringLiteral("--by erwartet exif oder file");
                return std::nullopt;
            }
            options.ByExifDate = *value == QLatin1String("exif");
        } else if (arg == QLatin1String("--format")) {
            const auto value = takeValue(args, i);
            if (!value || !SortDateFormats().contains(*value)) {
                error = QStringLiteral("--format erwartet eines der zehn Datumsformate");
                return std::nullopt;
            }
            options.DateFormat = *value;
        } else if (arg == QLatin1String("--maker-model-first")) {
            options.MakerModelFirst = true;
        } else if (arg == FollowLinksOption) {
            parsed.FollowLinks = true;
        } else if (arg == QLatin1String("--time-offset")) {
            const auto offset = timeOffset(takeValue(args, i), error);
            if (!offset) {
                return std::nullopt;
            }
            options.TimeOffsetSeconds = *offset;
        } else if (arg.startsWith(QLatin1String("--"))) {
            error = QStringLiteral("unbekannte Option ") + arg;
            return std::nullopt;
        } else {
            parsed.Paths.push_back(args.PathAt(i));
        }
    }
    parsed.Request = JobRequest(options);
    parsed.Header = SortHeaderLines(options);
    return parsed;
}

/// The rotate command; `dryRun` is set by --dry-run.
std::optional<TParsed> parseRotate(TArguments& args, bool& dryRun, QString& error) {
    static const std::array<std::pair<QLatin1StringView, TRotation>, 4> kTurns{{
        {QLatin1StringView("--auto"), TRotation::Auto},
        {QLatin1StringView("--left"), TRotation::Left},
        {QLatin1StringView("--right"), TRotation::Right},
        {QLatin1StringView("--half"), TRotation::Half},
    }};
    std::optional<TRotation> rotation;
    TParsed parsed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        const auto turn = std::find_if(kTurns.begin(), kTurns.end(),
                                       [&arg](const auto& entry) { return arg == entry.first; });
        if (turn != kTurns.end()) {
            if (rotation) {
                error = QStringLiteral("rotate erwartet genau eine von --auto, --left, --right, --half");
                return std::nullopt;
            }
            rotation = turn->second;
        } else if (arg == QLatin1String("--dry-run")) {
            dryRun = true;
        } else if (arg == FollowLinksOption) {
            parsed.FollowLinks = true;
        } else if (arg.startsWith(QLatin1String("--"))) {
            error = QStringLiteral("unbekannte Option ") + arg;
            return std::nullopt;
        } else {
            parsed.Paths.push_back(args.PathAt(i));
        }
    }
    if (!rotation) {
        error = QStringLiteral("rotate erwartet genau eine von --auto, --left, --right, --half");
        return std::nullopt;
    }
    const TRotateOptions options{*rotation, {}};
    parsed.Request = JobRequest(options);
    parsed.Header = RotateHeaderLines(options);
    return parsed;
}

std::optional<TParsed> parseReport(TArguments& args, QString& error) {
    ExifExportOptions options;
    TParsed parsed;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        if (arg == QLatin1String("--html")) {
            options.Html = true;
        } else if (arg == FollowLinksOption) {
            parsed.FollowLinks = true;
        } else if (arg == QLatin1String("--all-in-one")) {
            const auto value = takeValue(args, i);
            // A name, never a path: it must not lead the report out of its folder.
            if (!value || !StaysInItsFolder(value->trimmed()) || !IsValidFileName(value->trimmed())) {
                error = QStringLiteral("--all-in-one erwartet einen Dateinamen ohne Ordner");
                return std::nullopt;
            }
            options.AllInOne = true;
            options.CombinedFileName = *value;
        } else if (arg == QLatin1String("--output")) {
            const auto value = takeValue(args, i);
            if (!value || !FolderExists(*value)) {
                error = QStringLiteral("--output erwartet einen vorhandenen Ordner");
                return std::nullopt;
            }
            options.OutputFolder = QDir::toNativeSeparators(QFileInfo(*value).absoluteFilePath());
        } else if (arg.startsWith(QLatin1String("--"))) {
            error = QStringLiteral("unbekannte Option ") + arg;
            return std::nullopt;
        } else {
            parsed.Paths.push_back(args.PathAt(i));
        }
    }
    if (options.AllInOne && options.OutputFolder.isEmpty()) {
        error = QStringLiteral("--all-in-one braucht --output DIR");
        return std::nullopt;
    }
    parsed.Request = JobRequest(options);
    parsed.Header = ExifExportHeaderLines(options);
    return parsed;
}

/// A whole number from an option's value, within [low, high].
std::optional<int> numberIn(const std::optional<QString>& value, int low, int high) {
    bool ok = false;
    const int number = value ? value->toInt(&ok) : 0;
    if (!ok || number < low || number > high) {
        return std::nullopt;
    }
    return number;
}

/// A name the job writes into a folder (archive, description, report): a plain, valid file name.
bool isWritableName(const std::optional<QString>& value) {
    return value && StaysInItsFolder(value->trimmed()) && IsValidFileName(value->trimmed());
}

/// The password: the first line of `file`, without its line end. Never taken from the command line,
/// where every user of the machine could read it in the process list.
std::optional<QString> readPassword(const QString& file, QString& error) {
    QFile input(file);
    if (!input.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("--password-file: die Datei kann nicht gelesen werden: ") + file;
        return std::nullopt;
    }
    QByteArray line = input.readLine(4 * MaxPasswordLength + 2);
    while (line.endsWith('\n') || line.endsWith('\r')) {
        line.chop(1);
    }
    const QString password = QString::fromUtf8(line);
    QString problem = FirstPasswordProblem(password, password);
    if (problem.isEmpty() && password.size() > MaxPasswordLength) {
        problem = QStringLiteral("Das Passwort darf höchstens %1 Zeichen haben.").arg(MaxPasswordLength);
    }
    if (!problem.isEmpty()) {
        error = QStringLiteral("--password-file: ") + problem;
        return std::nullopt;
    }
    return password;
}

struct TRenameCommand {
    RenameOptions Options;
    bool DryRun = false;
    bool FollowLinks = false;
    QString StartText = QStringLiteral("1");
};

std::optional<TRenameCommand> parseRenameOptions(TArguments& args, std::vector<std::filesystem::path>& paths,
                                                 QString& error) {
    TRenameCommand command;
    RenameOptions& options = command.Options;
    bool modeNeedsTarget = false;
    bool reportAsked = false;
    bool longSideAsked = false;
    bool encryptionAsked = false;
    QString passwordFile;
    for (qsizetype i = 0; i < args.size(); ++i) {
        const QString& arg = args.at(i);
        const auto valueFor = [&](const char* expectation) -> std::optional<QString> {
            const auto value = takeValue(args, i);
            if (!value) {
                error = arg + QStringLiteral(" erwartet ") + QString::fromUtf8(expectation);
            }
            return value;
        };
        if (arg == QLatin1String("--pattern")) {
            const auto value = valueFor("ein Muster");
            if (!value) {
                return std::nullopt;
            }
            options.NamePattern = *value;
        } else if (arg == QLatin1String("--start")) {
            const auto value = numberIn(takeValue(args, i), 0, 999999999);
            if (!value) {
                error = QStringLiteral("--start erwartet eine Zahl ab 0");
                return std::nullopt;
            }
            options.CounterStart = *value;
            command.StartText = QString::number(*value);
        } else if (arg == QLatin1String("--digits")) {
            const auto value = numberIn(takeValue(args, i), 1, 9);
            if (!value) {
                error = QStringLiteral("--digits erwartet eine Zahl von 1 bis 9");
                return std::nullopt;
            }
            options.CounterDigits = *value;
        } else if (arg == QLatin1String("--zero-pad")) {
            options.ZeroPadCounter = true;
        } else if (arg == QLatin1String("--counter-first")) {
            options.CounterFirst = true;
        } else if (arg == QLatin1String("--separator")) {
            const auto value = takeValue(args, i);
            const QStringList names{QStringLiteral("Strich"), QStringLiteral("Unterstrich"),
                                    QStringLiteral("Punkt")};
            const auto chosen = std::find_if(names.begin(), names.end(), [&](const QString& name) {
                return value && name.compare(*value, Qt::CaseInsensitive) == 0;
            });
            if (chosen == names.end()) {
                error = QStringLiteral("--separator erwartet strich, unterstrich oder punkt");
                return std::nullopt;
            }
            options.UseSeparator = true;
            options.Separator = *chosen;
        } else if (arg == QLatin1String("--upper")) {
            options.UpperCase = true;
        } else if (arg == QLatin1String("--lower")) {
            options.LowerCase = true;
        } else if (arg == QLatin1String("--mode")) {
            const auto value = takeValue(args, i);
            if (value == QLatin1String("inplace")) {
                options.Mode = RenameMode::InPlace;
            } else if (value == QLatin1String("copy")) {
                options.Mode = RenameMode::CopyTo;
            } else if (value == QLatin1String("move")) {
                options.Mode = RenameMode::MoveTo;
            } else {
                error = QStringLiteral("--mode erwartet inplace, copy oder move");
                return std::nullopt;
            }
            modeNeedsTarget = options.Mode != RenameMode::InPlace;
        } else if (arg == QLatin1String("--target")) {
            const auto value = valueFor("einen Ordner");
            if (!value) {
                return std::nullopt;
            }
            options.TargetFolder = QDir::toNativeSeparators(QFileInfo(*value).absoluteFilePath());
        } else if (arg == QLatin1String("--resize")) {
            const auto value = takeValue(args, i);
            options.Resize = true;
            if (value == QLatin1String("640")) {
                options.ResizeTo = TResizeChoice::Size640x480;
            } else if (value == QLatin1String("800")) {
                options.ResizeTo = TResizeChoice::Size800x600;
            } else if (value == QLatin1String("1024")) {
                options.ResizeTo = TResizeChoice::Size1024x768;
            } else {
                error = QStringLiteral("--resize erwartet 640, 800 oder 1024");
                return std::nullopt;
            }
        } else if (arg == QLatin1String("--long-side")) {
            const auto value = numberIn(takeValue(args, i), MinResizeLongSide, MaxResizeLongSide);
            if (!value) {
                error = QStringLiteral("--long-side erwartet eine Zahl von %1 bis %2")
                            .arg(MinResizeLongSide)
                            .arg(MaxResizeLongSide);
                return std::nullopt;
            }
            longSideAsked = true;
            options.ResizeLongSide = *value;
        } else if (arg == QLatin1String("--zip-encryption")) {
            const auto value = takeValue(args, i);
            if (value != QLatin1String("zipcrypto") && value != QLatin1String("aes256")) {
                error = QStringLiteral("--zip-encryption erwartet zipcrypto oder aes256");
                return std::nullopt;
            }
            encryptionAsked = true;
            options.ZipEncryption =
                value == QLatin1String("aes256") ? TZipEncryption::Aes256 : TZipEncryption::ZipCrypto;
        } else if (arg == QLatin1String("--quality")) {
            const auto value = numberIn(takeValue(args, i), 1, 100);
            if (!value) {
                error = QStringLiteral("--quality erwartet eine Zahl von 1 bis 100");
                return std::nullopt;
            }
            options.Quality = *value;
        } else if (arg == QLatin1String("--report")) {
            const auto value = takeValue(args, i);
            if (value != QLatin1String("text") && value != QLatin1String("html")) {
                error = QStringLiteral("--report erwartet text oder html");
                return std::nullopt;
            }
            reportAsked = true;
            options.ExifHtml = value == QLatin1String("html");
        } else if (arg == QLatin1String("--report-all-in-one")) {
            const auto value = takeValue(args, i);
            if (!isWritableName(value)) {
                error = QStringLiteral("--report-all-in-one erwartet einen Dateinamen ohne Ordner");
                return std::nullopt;
            }
            reportAsked = true;
            options.ExifAllInOne = true;
            options.ExifFileName = value->trimmed();
        } else if (arg == QLatin1String("--description-file")) {
            const auto value = takeValue(args, i);
            if (!isWritableName(value)) {
                error = QStringLiteral("--description-file erwartet einen Dateinamen ohne Ordner");
                return std::nullopt;
            }
            options.Description = true;
            options.DescriptionFileName = value->trimmed();
        } else if (arg == QLatin1String("--description")) {
            const auto value = valueFor("einen Text");
            if (!value) {
                return std::nullopt;
            }
            options.DescriptionText = value->split(QLatin1Char('\n'));
        } else if (arg == QLatin1String("--zip")) {
            const auto value = takeValue(args, i);
            if (!isWritableName(value)) {
                error = QStringLiteral("--zip erwartet einen Dateinamen ohne Ordner");
                return std::nullopt;
            }
            options.Pack = true;
            options.ZipName = value->trimmed();
        } else if (arg == QLatin1String("--zip-folder")) {
            const auto value = valueFor("einen Ordner");
            if (!value) {
                return std::nullopt;
            }
            options.ZipFolder = QDir::toNativeSeparators(QFileInfo(*value).absoluteFilePath());
        } else if (arg == QLatin1String("--move-into-zip")) {
            options.MoveIntoZip = true;
        } else if (arg == QLatin1String("--store-paths")) {
            options.StorePaths = true;
        } else if (arg == QLatin1String("--password-file")) {
            const auto value = valueFor("eine Datei");
            if (!value) {
                return std::nullopt;
            }
            passwordFile = *value;
        } else if (arg == QLatin1String("--time-offset")) {
            const auto offset = timeOffset(takeValue(args, i), error);
            if (!offset) {
                return std::nullopt;
            }
            options.TimeOffsetSeconds = *offset;
        } else if (arg == QLatin1String("--dry-run")) {
            command.DryRun = true;
        } else if (arg == FollowLinksOption) {
            command.FollowLinks = true;
        } else if (arg.startsWith(QLatin1String("--"))) {
            error = QStringLiteral("unbekannte Option ") + arg;
            return std::nullopt;
        } else {
            paths.push_back(args.PathAt(i));
        }
    }
    if (longSideAsked) {
        if (options.Resize) {
            error = QStringLiteral("--resize und --long-side schliessen einander aus");
            return std::nullopt;
        }
        options.Resize = true;
        options.ResizeTo = TResizeChoice::LongSide;
    }
    if (encryptionAsked && passwordFile.isEmpty()) {
        error = QStringLiteral("--zip-encryption gilt nur mit --password-file");
        return std::nullopt;
    }
    if (options.UpperCase && options.LowerCase) {
        error = QStringLiteral("--upper und --lower schliessen einander aus");
        return std::nullopt;
    }
    if (!modeNeedsTarget && !options.TargetFolder.isEmpty()) {
        error = QStringLiteral("--target gilt nur mit --mode copy oder move");
        return std::nullopt;
    }
    if (options.Description != !options.DescriptionText.isEmpty()) {
        error = QStringLiteral("--description-file und --description gehören zusammen");
        return std::nullopt;
    }
    const bool zipOnly =
        options.MoveIntoZip || options.StorePaths || !passwordFile.isEmpty() || !options.ZipFolder.isEmpty();
    if (zipOnly && !options.Pack) {
        error = QStringLiteral("--zip-folder, --move-into-zip, --store-paths und --password-file gelten nur "
                               "mit --zip");
        return std::nullopt;
    }
    if (reportAsked) {
        options.ExifFile = true;
        if (options.ExifFileName.isEmpty()) {
            options.ExifFileName = QStringLiteral("EXIF"); // one report per image: the name is not used
        }
    }
    if (!passwordFile.isEmpty()) {
        const auto password = readPassword(passwordFile, error);
        if (!password) {
            return std::nullopt;
        }
        options.Encrypt = true;
        options.Password = *password;
    }
    // The same checks the dialog makes on "Ok".
    const QString problem = FirstRenameOptionsProblem(options, command.StartText);
    if (!problem.isEmpty()) {
        error = problem;
        return std::nullopt;
    }
    return command;
}

/// Reads every PATH in as the window does: a folder recursively ("Ordner auswählen"), a file as one image.
/// Linked folders below a PATH are entered only with `followLinks`, so that a job changes only what lies
/// below the folders it was given.
bool readPaths(const std::vector<std::filesystem::path>& paths, bool followLinks, TImageListModel& rows,
               QString& error) {
    for (const std::filesystem::path& path : paths) {
        std::error_code code;
        const std::filesystem::path absolute = std::filesystem::absolute(path, code);
        if (std::filesystem::is_directory(absolute, code)) {
            std::atomic<bool> abort = false;
            TReadInObserver quiet;
            TReadInPacing pacing;
            pacing.FollowFolderLinks = followLinks;
            AddFolderImages(rows, absolute, abort, quiet, pacing);
        } else if (code || !AddImageFile(rows, absolute)) {
            error = QStringLiteral("keine JPEG-Datei und kein Ordner: ") + PathDisplayText(path);
            return false;
        }
    }
    return true;
}

/// The rename command: a dry run prints the plan and touches nothing; otherwise the option lines of the
/// dialog go below the start line. False (with `error`) for a usage error.
bool prepareRename(TArguments& args, TParsed& parsed, std::optional<TRenameCommand>& rename, QString& error) {
    rename = parseRenameOptions(args, parsed.Paths, error);
    if (!rename) {
        return false;
    }
    parsed.Request = JobRequest(rename->Options);
    parsed.FollowLinks = rename->FollowLinks;
    return true;
}

int runDryRun(const RenameOptions& options, const TImageListModel& rows, const TJobClock& clock) {
    const QList<TPlanEntry> plan = PlanRename(options, rows.Rows(), clock);
    for (const QString& line : PlanLines(plan, options)) {
        printLine(stdout, line);
    }
    // The job would skip a photo without EXIF data, and end with 1 for it.
    const bool skips = std::any_of(plan.begin(), plan.end(), [](const TPlanEntry& entry) {
        return entry.Plan.State == TPlanState::NoExif;
    });
    return PlanHasProblem(plan) || skips ? ExitSomeFailed : ExitSuccess;
}

/// The log folder of the data folder, as the program uses it; created when missing. Empty when it cannot be.
QString dataLogFolder(QString& error) {
    const QString appData = TSysInfo().GetAppDataFolder();
    if (appData.isEmpty()) {
        error = QStringLiteral("kein Datenordner für das Journal gefunden");
        return {};
    }
    const QString folder =
        QDir::toNativeSeparators(appData + QLatin1Char('/') + DataFolderMaker + QLatin1Char('/') +
                                 DataFolderProgram + QLatin1Char('/') + LogFolderName);
    if (!MakeFolderPath(folder, nullptr, &error)) {
        return {};
    }
    return folder;
}

int markedRows(const TImageListModel& rows) {
    return static_cast<int>(std::count_if(rows.Rows().begin(), rows.Rows().end(),
                                          [](const TImageRow& row) { return row.Marked; }));
}

/// 0 when the job did its work on every row; 1 when a row was skipped or failed, a step failed or the
/// job reported an error.
int jobExitCode(const TJobRunner& runner, bool jobError) {
    const TJobResult& result = runner.LastResult();
    return jobError || result.AnyFailed() || result.Count(TRowOutcome::Skipped) > 0 ? ExitSomeFailed
                                                                                    : ExitSuccess;
}

/// The photos of `rows` as shown, each with whether it has no EXIF data; taken before the job runs, as
/// a job may clear the list when it ends.
QList<QPair<QString, bool>> shownPhotos(const TImageListModel& rows) {
    QList<QPair<QString, bool>> photos;
    for (int i = 0; i < rows.rowCount(); ++i) {
        const TImageRow row = rows.Row(i);
        photos.append({row.DisplayPath(), row.Cells[CellResolution].trimmed() == QLatin1String("-")});
    }
    return photos;
}

/// Names on standard error every photo the job skipped without a protocol line (rename and report pass
/// over a photo without EXIF data silently), so that a script learns why it ended with 1.
void reportSkippedPhotos(const TJobResult& result, const QList<QPair<QString, bool>>& photos) {
    for (const TRowResult& row : result.Rows) {
        if (row.Outcome != TRowOutcome::Skipped || row.Row < 0 || row.Row >= photos.size()) {
            continue;
        }
        const auto& [path, withoutExif] = photos.at(row.Row);
        printLine(stderr, QStringLiteral("lumora-batch: übersprungen%1: %2")
                              .arg(withoutExif ? QStringLiteral(" (keine EXIF-Daten)") : QString(), path));
    }
}

/// Prints the runner's lines and errors as every command does; `jobError` is set by an error.
void connectOutput(TJobRunner& runner, bool& jobError) {
    QObject::connect(&runner, &TJobRunner::LineAdded, [](const QString& line) { printLine(stdout, line); });
    QObject::connect(&runner, &TJobRunner::ErrorOccurred, [&jobError](const QString& text) {
        jobError = true;
        printLine(stderr, QStringLiteral("lumora-batch: ") + text);
    });
}

/// undo [JOURNAL]: takes a job back; its protocol goes to standard output and into a log file.
int runUndo(const TArguments& args) {
    if (args.size() > 1 || (!args.isEmpty() && args.at(0).startsWith(QLatin1String("--")))) {
        return usageError(QStringLiteral("undo erwartet höchstens ein JOURNAL"));
    }
    QString error;
    const QString logFolder = dataLogFolder(error);
    if (logFolder.isEmpty()) {
        printLine(stderr, QStringLiteral("lumora-batch: ") + error);
        return ExitUsage;
    }
    std::filesystem::path journal;
    if (!args.isEmpty()) {
        // A bare name is a journal of the log folder; undo reads no other.
        const std::filesystem::path given = args.PathAt(0);
        journal = given.has_parent_path() ? std::filesystem::absolute(given) : NativePath(logFolder) / given;
    } else if (const auto newest = NewestJournalToUndo(NativePath(logFolder))) {
        journal = *newest;
    } else {
        printLine(stderr, QStringLiteral("lumora-batch: ") + UndoText::NothingToUndo);
        return ExitUsage;
    }
    TJournal read;
    if (!CheckJournalPlace(journal, NativePath(logFolder), &error) || !ReadJournal(journal, &read, &error)) {
        printLine(stderr, QStringLiteral("lumora-batch: ") + error);
        return ExitUsage;
    }
    if (read.Undone) {
        printLine(stderr, QStringLiteral("lumora-batch: ") + UndoText::AlreadyUndone);
        return ExitUsage;
    }
    const TSystemClock clock;
    TImageListModel rows;
    std::atomic<bool> abortRequested = false;
    TJobRunner runner(clock, rows, abortRequested);
    RegisterStandardJobs(runner);
    runner.SetLogFolder(logFolder);
    bool jobError = false;
    connectOutput(runner, jobError);
    const TUndoOptions options{journal, NativePath(logFolder)};
    PrepareJob(runner, JobRequest(options), UndoHeaderLines(options));
    runner.Start();
    if (runner.LastResult().Refused) {
        return ExitUsage;
    }
    return jobExitCode(runner, jobError);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    const TArguments all(argc, argv, 1);
    for (qsizetype i = 0; i < all.size(); ++i) {
        if (all.at(i) == QLatin1String("--help") || all.at(i) == QLatin1String("-h")) {
            printUsage(stdout);
            return ExitSuccess;
        }
    }
    if (all.isEmpty()) {
        return usageError(QStringLiteral("kein Befehl angegeben"));
    }
    const QString command = all.at(0);
    TArguments args(argc, argv, 2);
    QString error;
    if (command == QLatin1String("undo")) {
        return runUndo(args);
    }
    std::optional<TParsed> parsed;
    std::optional<TRenameCommand> rename;
    bool rotateDryRun = false;
    if (command == QLatin1String("sort")) {
        parsed = parseSort(args, error);
    } else if (command == QLatin1String("report")) {
        parsed = parseReport(args, error);
    } else if (command == QLatin1String("rotate")) {
        parsed = parseRotate(args, rotateDryRun, error);
    } else if (command == QLatin1String("rename")) {
        parsed.emplace();
        if (!prepareRename(args, *parsed, rename, error)) {
            parsed.reset();
        }
    } else {
        return usageError(QStringLiteral("unbekannter Befehl ") + command);
    }
    if (!parsed) {
        return usageError(args.Hint().isEmpty() ? error : error + QStringLiteral(". ") + args.Hint());
    }
    if (const QString option = args.OptionWithUnusedValue(); !option.isEmpty()) {
        return usageError(option + QStringLiteral(" erwartet keinen Wert"));
    }
    if (parsed->Paths.empty()) {
        return usageError(QStringLiteral("kein PATH angegeben"));
    }

    TImageListModel rows;
    if (!readPaths(parsed->Paths, parsed->FollowLinks, rows, error)) {
        return usageError(error);
    }
    const TSystemClock clock;
    if (rename && rename->DryRun) {
        return runDryRun(rename->Options, rows, clock);
    }
    if (rotateDryRun) {
        bool problem = false;
        for (const QString& line : RotatePlanLines(*parsed->Request.Rotate(), rows.Rows(), &problem)) {
            printLine(stdout, line);
        }
        return problem ? ExitSomeFailed : ExitSuccess;
    }
    if (rename) {
        parsed->Header = RenameOptionLines(rename->Options, markedRows(rows));
    }
    std::atomic<bool> abortRequested = false;
    TJobRunner runner(clock, rows, abortRequested);
    RegisterStandardJobs(runner);
    if (command != QLatin1String("report")) {
        // Rename, sort and rotate keep their journal where the program's undo finds it; without it they
        // must not start, since nothing they did could be undone.
        const QString logFolder = dataLogFolder(error);
        if (logFolder.isEmpty()) {
            printLine(stderr, QStringLiteral("lumora-batch: ") + error);
            return ExitUsage;
        }
        runner.SetLogFolder(logFolder);
    }
    bool jobError = false;
    connectOutput(runner, jobError);
    PrepareJob(runner, parsed->Request, parsed->Header);
    const QList<QPair<QString, bool>> photos = shownPhotos(rows);
    runner.Start();
    reportSkippedPhotos(runner.LastResult(), photos);
    return jobExitCode(runner, jobError);
}
