// SPDX-License-Identifier: MIT
// The preview of a rename job: the plan the dry run prints, row by row as the dialog shows it, and the
// model kept up to date off the window thread.
#include "lumora/jobs/JobClock.h"
#include "lumora/jobs/RenamePlan.h"
#include "lumora/jobs/RenamePreviewModel.h"

#include <QAbstractItemModelTester>
#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>

namespace {

TImageRow imageRow(const QString& folder, const QString& caption,
                   const QString& maker = QStringLiteral("X")) {
    TImageRow row;
    row.Caption = caption;
    row.Cells[CellFolder] = folder;
    row.Cells[CellResolution] = QStringLiteral("1536x2048");
    row.Cells[CellMaker] = maker;
    row.File = TNativePath(std::filesystem::path((folder + caption).toStdString()));
    return row;
}

/// Each row of the model as "old | new | reason | mark", the mark read from its colour.
QStringList shownRows(const TRenamePreviewModel& model) {
    QStringList rows;
    for (int row = 0; row < model.rowCount(); ++row) {
        QStringList cells;
        for (int column = 0; column < TRenamePreviewModel::ColumnCount; ++column) {
            cells << model.index(row, column).data().toString();
        }
        const QVariant colour = model.index(row, TRenamePreviewModel::ColumnNewName).data(Qt::ForegroundRole);
        cells << (!colour.isValid()                           ? QStringLiteral("plain")
                  : colour.value<QColor>() == QColor(Qt::red) ? QStringLiteral("problem")
                                                              : QStringLiteral("skipped"));
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows;
}

std::string str(const QStringList& lines) {
    return lines.join(QLatin1Char('\n')).toStdString();
}

class RenamePreviewTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (QCoreApplication::instance() == nullptr) {
            static int argc = 1;
            static char name[] = "lumora_jobs_tests";
            static char* argv[] = {name, nullptr};
            static QCoreApplication application(argc, argv);
        }
    }

    void SetUp() override {
        ASSERT_TRUE(mTemp.isValid());
        mFolder = mTemp.path() + QLatin1Char('/');
    }

    void touch(const QString& name) {
        QFile file(mFolder + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << name.toStdString();
    }

    QTemporaryDir mTemp;
    QString mFolder;
    TFixedClock mClock{QDateTime(QDate(2026, 12, 17), QTime(1, 2, 3))};
};

} // namespace

TEST_F(RenamePreviewTest, EachRowShowsWhatStandsInItsWayAsTheDryRunSaysIt) {
    for (const QString& name :
         {QStringLiteral("c.jpg"), QStringLiteral("Bild X 1.jpg"), QStringLiteral("Bild X 3.jpg"),
          QStringLiteral("d.jpg"), QStringLiteral("e.jpg"), QStringLiteral("Bild X 4.jpg"),
          QStringLiteral("f.jpg"), QStringLiteral("g.jpg"), QStringLiteral("h.jpg")}) {
        touch(name);
    }
    QList<TImageRow> rows{
        imageRow(mFolder, QStringLiteral("c.jpg")),        // taken by a file outside the list
        imageRow(mFolder, QStringLiteral("Bild X 3.jpg")), // frees its own name ...
        imageRow(mFolder, QStringLiteral("d.jpg")),        // ... which this row then takes
        imageRow(mFolder, QStringLiteral("e.jpg")),        // taken by the next row's file, which goes
        imageRow(mFolder, QStringLiteral("Bild X 4.jpg")),
        imageRow(mFolder, QStringLiteral("f.jpg"), QString(300, u'y')), // too long
        imageRow(mFolder, QStringLiteral("weg.jpg")),
        imageRow(mFolder, QStringLiteral("g.jpg")),
        imageRow(mFolder, QStringLiteral("h.jpg"))};
    rows[7].Cells[CellResolution] = QStringLiteral("-");
    rows[8].Marked = false;
    RenameOptions options;
    options.NamePattern = QStringLiteral("Bild %EXM");

    const QList<TPlanEntry> plan = PlanRename(options, rows, mClock);
    TRenamePreviewModel model;
    model.SetPreview(MakeRenamePreview(plan, options));

    const QString taken = QStringLiteral("Das Ziel ist schon vorhanden: ") + mFolder;
    EXPECT_EQ(
        str(shownRows(model)),
        str({QStringLiteral("c.jpg | Bild X 1.jpg | ") + taken + QStringLiteral("Bild X 1.jpg | problem"),
             QStringLiteral("Bild X 3.jpg | Bild X 2.jpg |  | plain"),
             QStringLiteral("d.jpg | Bild X 3.jpg |  | plain"),
             QStringLiteral("e.jpg | Bild X 4.jpg |  | plain"),
             QStringLiteral("Bild X 4.jpg | Bild X 5.jpg |  | plain"),
             QStringLiteral("f.jpg | %1 | Der Name ist zu lang (311 Bytes, höchstens 255): %1 | problem")
                 .arg(QStringLiteral("Bild ") + QString(300, u'y') + QStringLiteral(" 6.jpg")),
             QStringLiteral("weg.jpg | Bild X 7.jpg | Die Datei ist nicht vorhanden. | skipped"),
             QStringLiteral("g.jpg |  | Keine EXIF-Daten: wird übersprungen. | skipped")}));
    EXPECT_EQ(PreviewSummary(model.Preview()), QStringLiteral("8 Bilder, 2 mit Problemen"));
    EXPECT_EQ(model.index(1, TRenamePreviewModel::ColumnNewName).data(Qt::ToolTipRole).toString(),
              mFolder + QStringLiteral("Bild X 2.jpg"));
    EXPECT_EQ(model.index(1, TRenamePreviewModel::ColumnOldName).data(Qt::ToolTipRole).toString(),
              mFolder + QStringLiteral("Bild X 3.jpg"));

    // One text for both views: every reason of a planned row is the line the dry run prints below it.
    const QStringList lines = PlanLines(plan, options);
    for (const TPreviewRow& row : model.Preview().Rows) {
        if (!row.NewName.isEmpty() && !row.Reason.isEmpty()) {
            EXPECT_TRUE(lines.contains(QStringLiteral("    ") + row.Reason)) << row.Reason.toStdString();
        }
    }

    // A copy onto itself, and two rows with one target (here set by hand: the counter keeps real names
    // apart), are problems too.
    options.Mode = RenameMode::CopyTo;
    options.TargetFolder = mTemp.path();
    QList<TPlanEntry> copies = PlanRename(options, rows.mid(0, 3), mClock);
    copies[2].Conflict = TPlanConflict::SharedTarget;
    copies[2].OtherRow = 0;
    model.SetPreview(MakeRenamePreview(copies, options));
    EXPECT_EQ(str(shownRows(model)), str({QStringLiteral("c.jpg | Bild X 1.jpg | ") + taken +
                                              QStringLiteral("Bild X 1.jpg | problem"),
                                          QStringLiteral("Bild X 3.jpg | Bild X 2.jpg |  | plain"),
                                          QStringLiteral("d.jpg | Bild X 3.jpg | Dasselbe Ziel wie ") +
                                              mFolder + QStringLiteral("c.jpg | problem")}));
    const QList<TPlanEntry> self =
        PlanRename(options, {imageRow(mFolder, QStringLiteral("Bild X 1.jpg"))}, mClock);
    EXPECT_EQ(MakeRenamePreview(self, options).Rows.value(0).Reason,
              QStringLiteral("Die Datei würde auf sich selbst kopiert."));
}

TEST_F(RenamePreviewTest, NamesOfTheJobsOwnFilesAreFreeOnceThoseFilesGo) {
    for (const QString& name :
         {QStringLiteral("Bild X 1.jpg"), QStringLiteral("Bild X 2.jpg"), QStringLiteral("Bild X 3.jpg"),
          QStringLiteral("Bild X 4.jpg"), QStringLiteral("Bild X 5.jpg"), QStringLiteral("Bild X 6.jpg"),
          QStringLiteral("Bild X 8.jpg")}) {
        touch(name);
    }
    // Each row is to be named "Bild X" and its number.
    QList<TImageRow> rows{
        imageRow(mFolder, QStringLiteral("Bild X 2.jpg")), // a cycle of two
        imageRow(mFolder, QStringLiteral("Bild X 1.jpg")),
        imageRow(mFolder, QStringLiteral("Bild X 5.jpg")), // a chain that ends at ...
        imageRow(mFolder, QStringLiteral("Bild X 3.jpg")),
        imageRow(mFolder, QStringLiteral("Bild X 4.jpg")), // ... a file that stays
        imageRow(mFolder, QStringLiteral("Bild X 8.jpg")), // a chain that ends at a free name
        imageRow(mFolder, QStringLiteral("Bild X 6.jpg"))};
    rows[4].Marked = false;
    RenameOptions options;
    options.NamePattern = QStringLiteral("Bild %EXM");

    const QList<TPlanEntry> plan = PlanRename(options, rows, mClock);

    QStringList shown;
    for (const TPlanEntry& entry : plan) {
        shown << entry.Plan.OldCaption + QStringLiteral(": ") +
                     PlanProblemText(plan, entry).section(QLatin1Char(':'), 0, 0) +
                     (entry.StepsAside ? QStringLiteral(", weicht aus") : QString());
    }
    // The files that a row above takes the name of step aside first; a chain whose last name is held by
    // a file that stays cannot go, none of its rows.
    EXPECT_EQ(str(shown), str({QStringLiteral("Bild X 2.jpg: "), QStringLiteral("Bild X 1.jpg: , weicht aus"),
                               QStringLiteral("Bild X 5.jpg: Das Ziel ist schon vorhanden"),
                               QStringLiteral("Bild X 3.jpg: Das Ziel ist schon vorhanden"),
                               QStringLiteral("Bild X 4.jpg: "), QStringLiteral("Bild X 8.jpg: "),
                               QStringLiteral("Bild X 6.jpg: , weicht aus")}));
    EXPECT_EQ(plan[0].WaitsFor, 1);
    EXPECT_EQ(plan[1].WaitsFor, 0);
    EXPECT_EQ(plan[5].WaitsFor, 6);
    EXPECT_EQ(plan[6].WaitsFor, -1);
    EXPECT_FALSE(plan[3].StepsAside) << "a file that cannot go does not step aside";

    // A copy leaves its file where it is: a name held by the job's own file stays taken.
    options.Mode = RenameMode::CopyTo;
    options.TargetFolder = mTemp.path();
    const QList<TPlanEntry> copies = PlanRename(options, rows.mid(0, 2), mClock);
    EXPECT_EQ(copies[0].Conflict, TPlanConflict::TargetExists);
    EXPECT_EQ(copies[1].Conflict, TPlanConflict::TargetExists);
    EXPECT_FALSE(copies[0].StepsAside || copies[1].StepsAside);
}

TEST_F(RenamePreviewTest, StepsThatCannotBeUndoneAreNamedInTheDryRunAndTheSummary) {
    touch(QStringLiteral("a.jpg"));
    const QList<TImageRow> rows{imageRow(mFolder, QStringLiteral("a.jpg"))};
    RenameOptions options;
    options.NamePattern = QStringLiteral("Bild");
    const QStringList plain = PlanLines(PlanRename(options, rows, mClock), options);
    EXPECT_EQ(str(plain),
              str({mFolder + QStringLiteral("a.jpg ---> ") + mFolder + QStringLiteral("Bild 1.jpg")}));

    struct TCase {
        RenameMode Mode;
        bool Resize;
        bool Pack;
        QString Steps; ///< empty: the plan is the same as without the options
    };
    const QList<TCase> cases{
        {RenameMode::InPlace, true, false, QStringLiteral("Ändern der Auflösung")},
        {RenameMode::MoveTo, true, true, QStringLiteral("Ändern der Auflösung, Packen in die Zip-Datei")},
        {RenameMode::CopyTo, true, false, QString()}, // the originals stay as they are
        {RenameMode::CopyTo, false, true, QStringLiteral("Packen in die Zip-Datei")},
    };
    for (const TCase& test : cases) {
        options.Mode = test.Mode;
        options.TargetFolder = mTemp.path();
        options.Resize = test.Resize;
        options.Pack = test.Pack;
        const QList<TPlanEntry> plan = PlanRename(options, rows, mClock);
        const QStringList lines = PlanLines(plan, options);
        const QString summary = PreviewSummary(MakeRenamePreview(plan, options));
        if (test.Steps.isEmpty()) {
            EXPECT_EQ(lines.size(), 1) << str(lines);
            EXPECT_EQ(summary, QStringLiteral("1 Bild, keine Probleme"));
        } else {
            EXPECT_EQ(lines.size(), 2) << str(lines);
            EXPECT_EQ(lines.last(), QStringLiteral("Nicht rückgängig zu machen: ") + test.Steps);
            EXPECT_EQ(summary,
                      QStringLiteral("1 Bild, keine Probleme; nicht rückgängig zu machen: ") + test.Steps);
        }
    }
}

TEST_F(RenamePreviewTest, TenThousandRowsArePlannedOffTheThreadAndOnlyTheNewestRequestIsShown) {
    // Rows in memory only: no file is there, every row is passed over, and each thousandth row's maker
    // makes a name longer than a file system takes.
    const QString longMaker(300, u'y');
    QList<TImageRow> rows;
    rows.reserve(10000);
    for (int i = 0; i < 10000; ++i) {
        rows.append(imageRow(QStringLiteral("/nicht/da/"), QStringLiteral("IMG_%1.JPG").arg(i),
                             i % 1000 == 999 ? longMaker : QStringLiteral("Canon")));
    }
    TRenamePreviewer previewer;
    QAbstractItemModelTester tester(&previewer.Model(),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy ready(&previewer, &TRenamePreviewer::PreviewReady);
    EXPECT_FALSE(previewer.IsCurrent());

    RenameOptions options;
    options.NamePattern = QStringLiteral("%EXM");
    previewer.Start({options, rows});
    ASSERT_TRUE(ready.wait(60000));
    const TRenamePreviewModel& model = previewer.Model();
    ASSERT_EQ(model.rowCount(), 10000);
    EXPECT_TRUE(previewer.IsCurrent());
    EXPECT_EQ(PreviewSummary(model.Preview()), QStringLiteral("10000 Bilder, 10 mit Problemen"));
    EXPECT_EQ(model.index(999, 1).data().toString(), longMaker + QStringLiteral(" 1000.jpg"));
    EXPECT_EQ(model.index(999, 1).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::red));
    EXPECT_EQ(model.index(9999, 0).data().toString(), QStringLiteral("IMG_9999.JPG"));

    // Two requests in a row: the first one's result never reaches the model.
    options.NamePattern = QStringLiteral("Alt");
    previewer.Start({options, rows});
    options.NamePattern = QStringLiteral("Urlaub");
    options.CounterStart = 5;
    previewer.Start({options, rows});
    ready.clear();
    ASSERT_TRUE(ready.wait(60000));
    EXPECT_EQ(model.index(0, 1).data().toString(), QStringLiteral("Urlaub 5.jpg"));
    EXPECT_EQ(model.index(9999, 1).data().toString(), QStringLiteral("Urlaub 10004.jpg"));
    EXPECT_EQ(PreviewSummary(model.Preview()), QStringLiteral("10000 Bilder, keine Probleme"));
    EXPECT_TRUE(previewer.IsCurrent());

    // A change waits for the timer: until then the model is not current.
    previewer.SetSource([&] { return TPreviewRequest{options, rows.mid(0, 3)}; });
    previewer.Schedule();
    EXPECT_FALSE(previewer.IsCurrent());
    ready.clear();
    ASSERT_TRUE(ready.wait(60000));
    EXPECT_EQ(model.rowCount(), 3);
    EXPECT_TRUE(previewer.IsCurrent());
}
