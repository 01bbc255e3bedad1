/*
 * Tests the preview frame over a small German CSV file: a header row of eight columns, one with a
 * long name, and three records. The fixture writes the file, opens it through TFileImportHelper,
 * reads preview data with the options the helper parsed, gives the frame the program's targets and
 * rules, and sets that table as the frame's dataset. The frame's grid model puts a mapping row at
 * row 0 and the records below it, with colours for unassigned, target, ignored and alternating
 * rows. The tests pick targets through the cell's combo box, use the ignore-all and import-all
 * buttons, and switch the frame to read-only and reset it.
 */
#include "common/ade_data_preview.h"
#include "common/preview_grid_model.h"
#include "fixture_files.h"
#include "preview/file_import_helper.h"
#include "program_mapping_rules.h"
#include "streams/descriptor_parser.h"
#include "streams/import_stream.h"
#include "streams/mem_table.h"
#include "ui_test_environment.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QTableView>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The frame over the preview of a small German CSV file, with the program's
// targets and rules.
struct FramedCsv {
    // Members are built in declaration order and destroyed in reverse, so the frame goes before
    // the table it shows, and the table before the folder holding the file.
    FixtureDir dir;
    std::unique_ptr<TMemTable> table;
    TADEDataPreview frame;

    FramedCsv() {
        const QString path =
            dir.Write(QStringLiteral("kunden.csv"),
                      QStringLiteral("Kundennr;Vorname;Nachname;Straße;Hausnummer;PLZ_Privat;Ort;"
                                     "Eine sehr lange Spaltenbezeichnung ohne Ziel\r\n"
                                     "4711;Jürgen;Müller;Hauptstraße;12a;50667;Köln;x\r\n"
                                     "4712;Anna;Schäfer;Bahnhofstr.;3;80331;München;y\r\n"
                                     "4713;Hans;Weiß;Lindenallee;7;20095;Hamburg;z\r\n")
                          .toUtf8());
        TFileImportHelper helper;
        helper.OpenFile(path);
        table = helper.Stream()->PreviewData(helper.Options()->Descriptor(), 100);
        // Done before SetDataset. The first test finds column 3 (Straße) already shown as Strasse
        // and column 5 (PLZ_Privat) as PLZ.
        AddProgramTargetsAndRules(frame.Mapping());
        // This text is what the mapping row shows for a column without a target, as Cell(0, 0)
        // expects.
        frame.SetNotAssignedLabel(QStringLiteral("Feld auswählen"));
        frame.resize(900, 300);
        frame.SetDataset(table.get());
    }
    // Row 0 is the mapping row; record n is at row n, starting from 1.
    QString Cell(int aRow, int aColumn, int aRole = Qt::DisplayRole) const {
        return frame.Grid()->model()->index(aRow, aColumn).data(aRole).toString();
    }
    QColor Colour(int aRow, int aColumn) const {
        return frame.Grid()->model()->index(aRow, aColumn).data(Qt::BackgroundRole).value<QColor>();
    }
    // Opens the list over the mapping cell of aColumn and picks the entry of aLabel.
    void Choose(int aColumn, const QString &aLabel) {
        const QModelIndex cell = frame.Grid()->model()->index(0, aColumn);
        frame.Grid()->setCurrentIndex(cell);
        // edit() on the current mapping cell opens its editor, a combo box created as a child of
        // the grid, which findChild then finds.
        frame.Grid()->edit(cell);
        auto *list = frame.Grid()->findChild<QComboBox *>();
        ASSERT_NE(list, nullptr);
        const int entry = list->findText(aLabel);
        // An ASSERT failing here returns only from Choose, not from the calling test.
        ASSERT_GE(entry, 0) << aLabel.toStdString();
        list->setCurrentIndex(entry);
        // Emitted by hand because setCurrentIndex alone emits currentIndexChanged, not activated,
        // which a user's pick emits.
        emit list->activated(entry);
        // The closed list goes at the next deferred delete; later picks must not find it.
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
};

TEST(DataPreviewFrame, ShowsTheMappingRowOverTheRows) {
    UiTestEnvironment environment;
    FramedCsv f;
    const QAbstractItemModel &model = *f.frame.Grid()->model();
    // Eight columns from the header line, and the mapping row plus three records.
    ASSERT_EQ(model.columnCount(), 8);
    ASSERT_EQ(model.rowCount(), 4); // mapping row and three records
    EXPECT_EQ(model.headerData(3, Qt::Horizontal).toString(), QStringLiteral("Straße"));
    EXPECT_EQ(f.Cell(0, 0), QStringLiteral("Feld auswählen"));
    EXPECT_EQ(f.Cell(0, 3), QStringLiteral("Strasse"));
    EXPECT_EQ(f.Cell(0, 5), QStringLiteral("PLZ"));
    EXPECT_EQ(f.Cell(1, 1), QStringLiteral("Jürgen"));
    // The unassigned column 0 shows the not-assigned colour, while the target column 1 shows the
    // target colour. The record rows alternate colours starting with row 1.
    EXPECT_EQ(f.Colour(0, 0), TPreviewGridModel::cNotAssignedColor);
    EXPECT_EQ(f.Colour(0, 1), TPreviewGridModel::cTargetColor);
    EXPECT_EQ(f.Colour(1, 0), TPreviewGridModel::cEvenRowColor);
    EXPECT_EQ(f.Colour(2, 0), TPreviewGridModel::cOddRowColor);
    EXPECT_TRUE(f.frame.IgnoreAllButton()->isEnabled());
    EXPECT_TRUE(f.frame.ImportAllButton()->isEnabled());

    // Widths: short names take the widest target label, a long name stops at 200.
    const int base = f.frame.Grid()->columnWidth(5);
    // Columns 5 and 6 both have short names, so both take the same width.
    EXPECT_EQ(f.frame.Grid()->columnWidth(6), base);
    EXPECT_EQ(f.frame.Grid()->columnWidth(7), std::max(200, base));
}

TEST(DataPreviewFrame, ChoosingInTheListMovesNormalTargetsOnly) {
    UiTestEnvironment environment;
    FramedCsv f;
    // Vorname moves from column 1 to column 0, and column 1 falls back to the not-assigned label:
    // a normal target is held by one column only.
    f.Choose(0, QStringLiteral("Vorname"));
    EXPECT_EQ(f.Cell(0, 0), QStringLiteral("Vorname"));
    EXPECT_EQ(f.Cell(0, 1), QStringLiteral("Feld auswählen"));

    f.Choose(1, QStringLiteral("(ignorieren)"));
    // Column 1 keeps (ignorieren) after column 7 also picks it, so the ignore entry is not moved
    // like a target.
    f.Choose(7, QStringLiteral("(ignorieren)"));
    EXPECT_EQ(f.Cell(0, 1), QStringLiteral("(ignorieren)"));
    EXPECT_EQ(f.Colour(0, 7), TPreviewGridModel::cIgnoreColor);

    // The empty first entry takes the target away.
    f.Choose(0, QString());
    EXPECT_EQ(f.Cell(0, 0), QStringLiteral("Feld auswählen"));
}

TEST(DataPreviewFrame, ButtonsAssignTheFreeColumns) {
    UiTestEnvironment environment;
    FramedCsv f;
    // Only column 0 had no target, so it becomes (ignorieren), while column 1 keeps Vorname, and
    // afterwards every column counts as assigned.
    f.frame.IgnoreAllButton()->click();
    EXPECT_EQ(f.Cell(0, 0), QStringLiteral("(ignorieren)"));
    EXPECT_EQ(f.Cell(0, 1), QStringLiteral("Vorname"));
    EXPECT_TRUE(f.frame.AllFieldsAssigned());

    // Columns that the previous click set to (ignorieren), such as 0 and 7, become (importieren),
    // while target columns keep their target.
    f.frame.ImportAllButton()->click();
    EXPECT_EQ(f.Cell(0, 0), QStringLiteral("(importieren)"));
    EXPECT_EQ(f.Cell(0, 7), QStringLiteral("(importieren)"));
    EXPECT_EQ(f.Cell(0, 1), QStringLiteral("Vorname"));

    const QString dir = ScreenshotFolder();
    f.frame.show();
    QApplication::processEvents();
    // The grab is saved into ScreenshotFolder(); the expectation fails if the file cannot be
    // written.
    EXPECT_TRUE(f.frame.grab().save(dir + QStringLiteral("/preview_frame.png")));
}

TEST(DataPreviewFrame, ReadOnlyAndReset) {
    UiTestEnvironment environment;
    FramedCsv f;
    // Makes the mapping row not editable and disables the ignore-all button; EnableCombobox makes
    // the row editable again.
    f.frame.DisableCombobox();
    const QModelIndex cell = f.frame.Grid()->model()->index(0, 0);
    EXPECT_FALSE(f.frame.Grid()->model()->flags(cell) & Qt::ItemIsEditable);
    EXPECT_FALSE(f.frame.IgnoreAllButton()->isEnabled());
    f.frame.EnableCombobox();
    EXPECT_TRUE(f.frame.Grid()->model()->flags(cell) & Qt::ItemIsEditable);

    // Reset leaves the model with no columns, and with no dataset both buttons stay disabled.
    f.frame.Reset();
    EXPECT_EQ(f.frame.Grid()->model()->columnCount(), 0);
    f.frame.SetDataset(nullptr);
    EXPECT_FALSE(f.frame.IgnoreAllButton()->isEnabled());
    EXPECT_FALSE(f.frame.ImportAllButton()->isEnabled());
}

} // namespace
