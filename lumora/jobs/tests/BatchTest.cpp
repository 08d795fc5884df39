// SPDX-License-Identifier: MIT
// lumora-batch end to end: the built program on copies of the test photos.
#include "lumora/jobs/tests/JobTestSupport.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

struct TRun {
    int exitCode = -1;
    QStringList out;
    QString err;
};

TRun runBatch(const QStringList& args) {
    QProcess process;
    process.start(QStringLiteral(LUMORA_BATCH), args);
    EXPECT_TRUE(process.waitForFinished(120000));
    TRun run;
    run.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromLocal8Bit(process.readAllStandardOutput()).split(QLatin1Char('\n'));
    if (!run.out.isEmpty() && run.out.last().isEmpty()) {
        run.out.removeLast();
    }
    run.err = QString::fromLocal8Bit(process.readAllStandardError());
    return run;
}

class BatchTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(mDir.isValid());
        mPhotos = mDir.filePath(QStringLiteral("Fotos"));
        copyPhoto(QStringLiteral("Canon_40D.jpg"), mPhotos);
        copyPhoto(QStringLiteral("Nikon_D70.jpg"), mPhotos + QStringLiteral("/Urlaub"));
        copyPhoto(QStringLiteral("Pentax_K10D.jpg"), mPhotos + QStringLiteral("/Urlaub"));
    }
    QTemporaryDir mDir;
    QString mPhotos;
};

TEST_F(BatchTest, SortWritesTheProtocolAndMovesEveryImage) {
    const TRun run =
        runBatch({QStringLiteral("sort"), QStringLiteral("--format"), QStringLiteral("yyyymmdd"), mPhotos});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(filesBelow(mPhotos), (QStringList{QStringLiteral("20091231/Canon_40D.jpg"),
                                                QStringLiteral("Urlaub/20091231/Nikon_D70.jpg"),
                                                QStringLiteral("Urlaub/20091231/Pentax_K10D.jpg")}));
    ASSERT_EQ(run.out.size(), 5);
    EXPECT_TRUE(QRegularExpression(
                    QStringLiteral(R"(^\d\d\.\d\d\.\d{4} \d\d:\d\d:\d\d : .*/.* : Start der Verarbeitung$)"))
                    .match(run.out.at(0))
                    .hasMatch())
        << run.out.at(0).toStdString();
    EXPECT_EQ(run.out.mid(1, 3),
              (QStringList{QStringLiteral(" --- Bilder sortieren nach Dateidatum --- "),
                           QStringLiteral("Es wurden 3 Bilder erfolgreich sortiert."), QString()}));
    EXPECT_TRUE(run.out.at(4).endsWith(QStringLiteral(" : Ende der Verarbeitung")));
}

TEST_F(BatchTest, SortByExifWithMakerAndModelFailsForATakenTargetAndExitsOne) {
    ASSERT_TRUE(QDir().mkpath(mPhotos + QStringLiteral("/Urlaub/NIKON CORPORATION/NIKON D70/15.03.2008")));
    writeAll(mPhotos + QStringLiteral("/Urlaub/NIKON CORPORATION/NIKON D70/15.03.2008/Nikon_D70.jpg"),
             "belegt");
    const TRun run = runBatch({QStringLiteral("sort"), QStringLiteral("--by"), QStringLiteral("exif"),
                               QStringLiteral("--maker-model-first"), mPhotos + QStringLiteral("/Urlaub"),
                               mPhotos + QStringLiteral("/Canon_40D.jpg")});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.out.contains(QStringLiteral("Es ist ein Fehler beim sortieren aufgetreten.")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Es wurden 2 Bilder erfolgreich sortiert.")));
    EXPECT_EQ(run.out.at(1), QStringLiteral(" --- Bilder sortieren Hersteller und Modell --- "));
    EXPECT_EQ(
        readAll(mPhotos + QStringLiteral("/Urlaub/NIKON CORPORATION/NIKON D70/15.03.2008/Nikon_D70.jpg")),
        QByteArray("belegt"));
    EXPECT_TRUE(QFile::exists(mPhotos + QStringLiteral("/Urlaub/Nikon_D70.jpg")));
    EXPECT_TRUE(QFile::exists(mPhotos + QStringLiteral("/Canon/Canon EOS 40D/30.05.2008/Canon_40D.jpg")));
}

TEST_F(BatchTest, ReportsNextToEachImageOrOneCombinedInTheOutputFolder) {
    TRun run = runBatch({QStringLiteral("report"), mPhotos});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(QFile::exists(mPhotos + QStringLiteral("/canon_40d.txt")));
    EXPECT_TRUE(QFile::exists(mPhotos + QStringLiteral("/Urlaub/nikon_d70.txt")));
    EXPECT_TRUE(run.out.contains(QStringLiteral("Es wurden 3 Dateien mit Exif-Informationen erzeugt!")));

    const QString out = mDir.filePath(QStringLiteral("Berichte"));
    ASSERT_TRUE(QDir().mkpath(out));
    run = runBatch({QStringLiteral("report"), QStringLiteral("--html"), QStringLiteral("--all-in-one"),
                    QStringLiteral("Alle"), QStringLiteral("--output"), out, mPhotos});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(entriesOf(out), QStringList{QStringLiteral("Alle.html")});
    const QByteArray html = readAll(out + QStringLiteral("/Alle.html"));
    EXPECT_TRUE(html.startsWith("<html>\n\r<head>"));
    EXPECT_EQ(html.count("<p><b>EXIF-Daten<br>"), 3);
    EXPECT_EQ(run.out.at(1), QStringLiteral(" --- EXIF-Informationen als HTML extrahieren --- "));
}

TEST_F(BatchTest, UsageErrorsExitTwoAndTouchNothing) {
    const QStringList before = filesBelow(mPhotos);
    const QList<QStringList> wrong{
        {},
        {QStringLiteral("sortieren"), mPhotos},
        {QStringLiteral("sort"), QStringLiteral("--format"), QStringLiteral("dd/mm/yyyy"), mPhotos},
        {QStringLiteral("sort"), QStringLiteral("--by")},
        {QStringLiteral("sort")},
        {QStringLiteral("report"), QStringLiteral("--all-in-one"), QStringLiteral("../x"),
         QStringLiteral("--output"), mDir.path(), mPhotos},
        {QStringLiteral("report"), QStringLiteral("--all-in-one"), QStringLiteral("alle"), mPhotos},
        {QStringLiteral("report"), mDir.filePath(QStringLiteral("gibt-es-nicht"))},
    };
    for (const QStringList& args : wrong) {
        SCOPED_TRACE(args.join(QLatin1Char(' ')).toStdString());
        const TRun run = runBatch(args);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.err.contains(QStringLiteral("Aufruf:")));
        EXPECT_TRUE(run.out.isEmpty());
    }
    EXPECT_EQ(filesBelow(mPhotos), before);
    const TRun help = runBatch({QStringLiteral("--help")});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_TRUE(help.out.join(QLatin1Char('\n')).contains(QStringLiteral("lumora-batch sort")));
}

} // namespace
