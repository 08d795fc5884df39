// SPDX-License-Identifier: MIT
#pragma once

#include "lumora/catalogue/ImageListModel.h"
#include "lumora/catalogue/ImageReadIn.h"
#include "lumora/jobs/JobClock.h"
#include "lumora/jobs/JobRunner.h"
#include "lumora/jobs/RenameJob.h"
#include "lumora/jobs/tests/JobTestSupport.h"
#include "support/FileWriter.h"
#include "support/tests/FileSizeLimit.h"

#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>

/// Folder of the test photos, with a trailing separator.
inline QString testPhoto(const QString& name) {
    return QStringLiteral(LUMORA_TESTDATA_DIR "/photos/") + name;
}

/// The texts joined by "|", for comparisons that print readably when they fail.
inline std::string str(const QStringList& texts) {
    return texts.join(QLatin1Char('|')).toStdString();
}

/// Runs a program and returns its standard output; `exitCode` receives its exit code.
inline QString runTool(const QString& program, const QStringList& arguments, int* exitCode = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool finished = process.waitForFinished(120000);
    if (exitCode != nullptr) {
        *exitCode = finished && process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    }
    return QString::fromUtf8(process.readAll());
}

/// A folder of copied photos listed as image list rows, and the job runner with a fixed clock that runs
/// the rename job on them, as the job window does.
class RenameJobFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mTemp.isValid());
        mFolder = mTemp.path() + QStringLiteral("/Bilder/");
        ASSERT_TRUE(QDir().mkpath(mFolder));
        ASSERT_TRUE(QDir().mkpath(mTemp.path() + QStringLiteral("/Logdat")));
        mRunner.SetLogFolder(mTemp.path() + QStringLiteral("/Logdat"));
        mParts.WriteImageReport = [](const std::filesystem::path& image, const std::filesystem::path& folder,
                                     TReportFormat, QString* error) {
            return WriteWholeFile(folder / (image.stem().string() + ".txt"), QByteArray("Bericht"), error);
        };
        mParts.AppendImageReport = [](const std::filesystem::path& image, QStringList& combined,
                                      TReportFormat) {
            combined.append(QStringLiteral("Datei: ") + PathDisplayText(image));
        };
        mParts.ShowError = [this](const QString& text) {
            mErrorBoxes.append(text);
        };
        mRunner.SetJobFunction(RenameOptions::Kind(),
                               [this](const JobRequest& request, TJobContext& context) {
                                   return RunRenameJob(*request.Rename(), context, mParts);
                               });
    }

    /// Copies a test photo into the folder under `name` and lists it as a row.
    QString addPhoto(const QString& name, const QString& photo = QStringLiteral("Canon_40D.jpg")) {
        const QString path = mFolder + name;
        writeAll(path, readAll(testPhoto(photo)));
        EXPECT_TRUE(AddImageFile(mRows, path)) << name.toStdString();
        return path;
    }

    /// Starts a rename job with `options` on a fresh protocol; the protocol's lines.
    QStringList run(const RenameOptions& options) {
        mRunner.ClearProtocol();
        mRunner.SetRequest(JobRequest(options));
        EXPECT_TRUE(mRunner.Start());
        return mRunner.Lines();
    }

    /// The lines of the job between its " --- Verarbeitung --- " block and the closing lines.
    QStringList rowLines() const {
        QStringList lines = mRunner.Lines();
        lines = lines.mid(3);
        if (lines.size() >= 2 && lines.last().endsWith(QStringLiteral("Ende der Verarbeitung"))) {
            lines.removeLast();
            lines.removeLast();
        }
        return lines;
    }

    QStringList captions() const {
        QStringList result;
        for (const TImageRow& row : mRows.Rows()) {
            result.append(row.Caption);
        }
        return result;
    }

    QTemporaryDir mTemp;
    QString mFolder;
    TImageListModel mRows;
    TFixedClock mClock{QDateTime(QDate(2009, 12, 31), QTime(14, 35, 7))};
    std::atomic<bool> mAbort = false;
    TJobRunner mRunner{mClock, mRows, mAbort};
    TRenameJobParts mParts;
    QStringList mErrorBoxes;
};

/// The holiday example: "Urlaub", counter from 1 with three digits and zeros behind
/// the name, separator "Unterstrich", in place.
inline RenameOptions urlaubOptions() {
    RenameOptions options;
    options.NamePattern = QStringLiteral("Urlaub");
    options.ZeroPadCounter = true;
    options.CounterDigits = 3;
    options.UseSeparator = true;
    options.Separator = QStringLiteral("Unterstrich");
    return options;
}
