#include "common/data_grid.h"
#include "datasets/mem_dataset.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHeaderView>
#include <QImage>
#include <QStandardItemModel>

#include <gtest/gtest.h>

namespace {

using SQLite3Datasets::TMemDataset;

class DataGridTest : public testing::Test {
protected:
    DataGridTest() {
        fData.AddField(QStringLiteral("ID"), SQLite3Datasets::ftInteger).SetVisible(false);
        fData.AddField(QStringLiteral("NAME"), SQLite3Datasets::ftWideString, 255).SetDisplayWidth(30);
        fData.AddField(QStringLiteral("PLZ"), SQLite3Datasets::ftWideString, 255).SetDisplayWidth(5);
        fData.Open();
        for (int i = 0; i < 4; ++i) {
            fData.Append();
            fData.FieldByName(QStringLiteral("ID")).SetAsInteger(i + 1);
            fData.FieldByName(QStringLiteral("NAME")).SetAsString(QStringLiteral("Müller %1").arg(i));
            fData.FieldByName(QStringLiteral("PLZ")).SetAsString(QStringLiteral("1011%1").arg(i));
            fData.Post();
        }
        fGrid.resize(700, 300);
        fGrid.SetDataSet(&fData);
        fGrid.show();
        QApplication::processEvents();
    }

    TMemDataset fData;
    TDataGrid fGrid;
};

TEST_F(DataGridTest, ShownFieldsWithTheirDisplayWidths) {
    ASSERT_EQ(fGrid.model()->columnCount(), 2);
    EXPECT_EQ(fGrid.columnWidth(0), fGrid.ColumnWidthFor(30));
    EXPECT_EQ(fGrid.columnWidth(1), fGrid.ColumnWidthFor(5));
    EXPECT_GT(fGrid.columnWidth(0), fGrid.columnWidth(1));
    // A width set afterwards, as the store's ApplyWidth does, reaches the grid.
    fData.FieldByName(QStringLiteral("PLZ")).SetDisplayWidth(12);
    EXPECT_EQ(fGrid.columnWidth(1), fGrid.ColumnWidthFor(12));
}

TEST_F(DataGridTest, AColumnIsNeverNarrowerThanItsHeading) {
    const QString label = QStringLiteral("Postleitzahl des Kunden");
    fData.FieldByName(QStringLiteral("PLZ")).SetDisplayLabel(label);
    EXPECT_GT(fGrid.columnWidth(1), fGrid.ColumnWidthFor(5));
    EXPECT_GE(fGrid.columnWidth(1), QFontMetrics(fGrid.horizontalHeader()->font()).horizontalAdvance(label));
    // Hidden while the rows are filtered anew, it comes back as wide.
    const int shown = fGrid.columnWidth(1);
    fGrid.setColumnHidden(1, true);
    fGrid.SetRecordFilter([](const TMemDataset &, int) { return true; });
    fGrid.setColumnHidden(1, false);
    EXPECT_EQ(fGrid.columnWidth(1), shown);
}

// A column n characters wide shows n digits whole at every font size: the
// grid's own delegate says how wide a cell must be for them, as it does when
// a column is fitted to its contents.
TEST_F(DataGridTest, AColumnOfNCharactersShowsNDigitsWhole) {
    QStandardItemModel probe(1, 1);
    const QModelIndex text = probe.index(0, 0);
    for (const int pixels : {9, 11, 13, 16, 20, 27}) {
        QFont font = fGrid.font();
        font.setPixelSize(pixels);
        fGrid.setFont(font);
        QStyleOptionViewItem option;
        option.initFrom(&fGrid);
        option.font = font;
        option.widget = &fGrid;
        for (const int characters : {1, 2, 3, 5, 7, 8, 10, 15, 18, 25, 62}) {
            SCOPED_TRACE(QStringLiteral("%1 px, %2 characters").arg(pixels).arg(characters).toStdString());
            fData.FieldByName(QStringLiteral("PLZ")).SetDisplayWidth(characters);
            probe.setData(text, QStringLiteral("0123456789").repeated(7).left(characters));
            EXPECT_LE(fGrid.itemDelegate()->sizeHint(option, text).width(),
                      fGrid.visualRect(fData.index(0, 1)).width());
        }
    }
}

TEST_F(DataGridTest, OddAndEvenRowsInTheirColours) {
    // The selected row is the last one, so the first two show their own colours.
    fData.Last();
    QApplication::processEvents();
    const QImage picture = fGrid.viewport()->grab().toImage();
    // The right end of the first column, past its short texts.
    const int x = fGrid.columnViewportPosition(0) + fGrid.columnWidth(0) - 6;
    const struct {
        int fRow;
        QColor fColor;
    } rows[] = {{0, QColor(0xDF, 0xEB, 0xFF)}, {1, QColor(0xF9, 0xFF, 0xE1)}, {2, QColor(0xDF, 0xEB, 0xFF)}};
    for (const auto &row : rows) {
        const int y = fGrid.rowViewportPosition(row.fRow) + fGrid.rowHeight(row.fRow) / 2;
        EXPECT_EQ(picture.pixelColor(QPoint(x, y) * picture.devicePixelRatio()).rgb(), row.fColor.rgb())
            << row.fRow;
    }
}

TEST_F(DataGridTest, CurrentRowFollowsTheCursorBothWays) {
    fData.SetRecNo(3);
    EXPECT_EQ(fGrid.currentIndex().row(), 2);
    fGrid.setCurrentIndex(fData.index(0, 1));
    EXPECT_EQ(fData.RecNo(), 1);
    EXPECT_EQ(fData.FieldByName(QStringLiteral("ID")).AsInteger(), 1);
    // Emptying the dataset leaves nothing to follow.
    fData.EmptyTable();
    EXPECT_EQ(fGrid.model()->rowCount(), 0);
}

} // namespace
