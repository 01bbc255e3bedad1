#include "common/data_grid.h"
#include "common/filter_row_text.h"
#include "datasets/mem_dataset.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QSet>

#include <gtest/gtest.h>

#include <string>

#include "../../malloc_counter.h"

namespace {

using SQLite3Datasets::TMemDataset;

// A grid with its filter row over a dataset of one text column (after a
// hidden id), rows as given.
class FilterRowTest : public testing::Test {
protected:
    void Fill(const QStringList &aValues) {
        fData.AddField(QStringLiteral("ID"), SQLite3Datasets::ftInteger).SetVisible(false);
        fData.AddField(QStringLiteral("ORT"), SQLite3Datasets::ftWideString, 255).SetDisplayWidth(20);
        fData.AddField(QStringLiteral("PLZ"), SQLite3Datasets::ftWideString, 255).SetDisplayWidth(5);
        fData.Open();
        for (int i = 0; i < aValues.size(); ++i) {
            fData.Append();
            fData.FieldByName(QStringLiteral("ID")).SetAsInteger(i + 1);
            fData.FieldByName(QStringLiteral("ORT")).SetAsString(aValues[i]);
            fData.FieldByName(QStringLiteral("PLZ")).SetAsString(QString::number(10000 + i));
            fData.Post();
        }
        fGrid.SetFilterRowVisible(true);
        fGrid.resize(500, 300);
        fGrid.SetDataSet(&fData);
        fGrid.show();
        QApplication::processEvents();
    }

    QSet<QString> Shown() {
        QSet<QString> shown;
        for (int row = 0; row < fGrid.model()->rowCount(); ++row)
            shown << fGrid.model()->index(row, 0).data().toString();
        return shown;
    }

    TMemDataset fData;
    TDataGrid fGrid;
};

TEST_F(FilterRowTest, OperatorsAndWildcardsOfTheFilterRow) {
    struct Case {
        const char *filter;
        const char *value;
        bool accepted;
    };
    const Case cases[] = {
        {"", "Berlin", true},
        {"  ", "Berlin", true},
        {"ber", "Berlin", true}, // begins with, any case of a-z
        {"ber", "Oberhausen", false},
        {"*lin", "Berlin", true}, // ends with
        {"*lin", "Linz", false},
        {"%berg%", "Am Bergweg", true}, // contains
        {"%berg%", "Rosenberg", true},
        {"%berg%", "Hauptstr.", false},
        {"<>Berlin", "berlin", false}, // hides the equal values in any case of a-z
        {"<>Berlin", "Bonn", true},
        {"!=Berlin", "BERLIN", false},
        {"!=Berlin", "Köln", true},
        {"<>*lin", "Berlin", false}, // hides the values ending with it
        {"<>*lin", "Bonn", true},
        {">m", "Nürnberg", true},
        {">m", "Berlin", false},
        {">=m", "Nürnberg", true}, // >= works like >
        {"<m", "Berlin", true},
        {"<m", "Nürnberg", false},
        {"MÜ", "München", true}, // every letter in either case, umlauts too
        {"mü", "MÜNCHEN", true},
        {"öz", "Öztürk", true},
        {"<>müller", "MÜLLER", false},
        {"?erlin", "Berlin", true},   // a leading ? stays a wildcard
        {"= Berlin", "Berlin", true}, // = and blanks are dropped
        // A text that begins with no operator is taken as written.
        {"+49", "+49 711 2345", true},
        {"+49", "0711 2345", false},
        {"(0711", "(0711) 2345", true},
        {"(0711", "0711 2345", false},
        {"#12", "#12b", true},
        {"#12", "12", false},
        {"@web.de", "info@web.de", false}, // begins with, not contains ...
        {"%@web.de", "info@web.de", true}, // ... which % asks for
        // Operator characters that make no operator are taken as written too.
        {"!Berlin", "Berlin", false},
        {"**burg", "Hamburg", true},
        {"**burg", "Bremen", false},
    };
    QStringList values;
    for (const Case &c : cases)
        if (!values.contains(QString::fromUtf8(c.value)))
            values << QString::fromUtf8(c.value);
    Fill(values);
    QLineEdit *edit = fGrid.FilterEdit(0);
    ASSERT_NE(edit, nullptr);
    EXPECT_TRUE(edit->isVisible());
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " / " + c.value);
        edit->setText(QString::fromUtf8(c.filter)); // as typed: each change filters again
        EXPECT_EQ(Shown().contains(QString::fromUtf8(c.value)), c.accepted);
    }
}

#ifdef VETAK_COUNT_ALLOCATIONS
// A filter text is read in one pass: a run of operator characters ten times
// longer takes a few more allocations for the operator it grows, not one or
// more per character as a text copied or cut at each step would. Its cost in
// time is bench/ui/bench_filter_row_text.
TEST(FilterRowText, LongRunOfOperatorCharactersIsReadInOnePass) {
    const auto allocations = [](const QString &aRun, int aTimes) {
        const QString text = aRun.repeated(aTimes) + u'm';
        gAllocations = 0;
        gCounting = true;
        const TFilterRowText filter(text);
        const bool accepted = filter.Accepts(u"Berlin");
        gCounting = false;
        EXPECT_FALSE(accepted);
        return gAllocations.load();
    };
    for (const char *run : {"<", "*", "!="}) {
        SCOPED_TRACE(run);
        const QString r = QString::fromLatin1(run);
        const long few = allocations(r, 2000);
        EXPECT_LT(allocations(r, 20000) - few, 20) << few << " for the shorter run";
    }
}
#endif

TEST_F(FilterRowTest, ColumnsTogetherWithTheOwnersConditionAndKeptForTheSameFields) {
    Fill(
        {QStringLiteral("Berlin"), QStringLiteral("Bonn"), QStringLiteral("Bremen"), QStringLiteral("Köln")});
    fGrid.SetColumnFilter(0, QStringLiteral("b"));
    fGrid.SetColumnFilter(1, QStringLiteral("<>10002"));
    EXPECT_EQ(Shown(), (QSet<QString>{"Berlin", "Bonn"}));
    // The owner's own condition and the filter row both decide.
    bool skipBonn = true;
    fGrid.SetRecordFilter([&](const TMemDataset &aData, int aRecord) {
        return !skipBonn || aData.RecordValue(aRecord, aData.FieldByName(QStringLiteral("ORT"))) != "Bonn";
    });
    EXPECT_EQ(Shown(), (QSet<QString>{"Berlin"}));
    skipBonn = false;
    fGrid.Refilter();
    EXPECT_EQ(Shown(), (QSet<QString>{"Berlin", "Bonn"}));

    // A fresh copy of the same columns (a dataset read again) keeps the texts.
    TMemDataset again;
    again.AssignFrom(fData);
    fGrid.SetDataSet(&again);
    EXPECT_EQ(fGrid.ColumnFilter(0), QStringLiteral("b"));
    EXPECT_EQ(again.RecordCount(), 2);
    EXPECT_FALSE(fData.Filtered()); // the one left behind no longer asks the grid
    fGrid.SetDataSet(nullptr);
    EXPECT_FALSE(again.Filtered());
    {
        TDataGrid shortLived;
        shortLived.SetFilterRowVisible(true);
        shortLived.SetDataSet(&again);
        EXPECT_TRUE(again.Filtered());
    }
    EXPECT_FALSE(again.Filtered()); // a grid that is gone is never asked
    again.Refilter();
}

TEST_F(FilterRowTest, EachEditStaysUnderItsHeading) {
    Fill({QStringLiteral("Berlin"), QStringLiteral("Bonn")});
    QHeaderView &header = *fGrid.horizontalHeader();
    const auto expectUnderHeadings = [&] {
        for (int column = 0; column < 2; ++column) {
            SCOPED_TRACE(column);
            const QLineEdit &edit = *fGrid.FilterEdit(column);
            if (fGrid.isColumnHidden(column)) {
                EXPECT_FALSE(edit.isVisible());
                continue;
            }
            EXPECT_TRUE(edit.isVisible());
            EXPECT_EQ(edit.x(), header.sectionViewportPosition(column));
            EXPECT_EQ(edit.width(), header.sectionSize(column));
            // Below the captions, which keep the room of a line.
            EXPECT_GT(edit.y(), header.viewport()->geometry().bottom());
            EXPECT_GE(header.viewport()->height(), header.fontMetrics().height());
        }
    };
    expectUnderHeadings();
    fGrid.setColumnWidth(0, 900);
    QApplication::processEvents();
    expectUnderHeadings();
    ASSERT_GT(fGrid.horizontalScrollBar()->maximum(), 0);
    fGrid.horizontalScrollBar()->setValue(fGrid.horizontalScrollBar()->maximum());
    expectUnderHeadings();
    fGrid.setColumnHidden(0, true);
    expectUnderHeadings();
    // Filtering again keeps the hidden column hidden and the text typed.
    fGrid.SetColumnFilter(1, QStringLiteral("1"));
    EXPECT_TRUE(fGrid.isColumnHidden(0));
    EXPECT_EQ(fGrid.ColumnFilter(1), QStringLiteral("1"));
    fGrid.SetFilterRowVisible(false);
    EXPECT_FALSE(fGrid.FilterEdit(1)->isVisible());
    EXPECT_EQ(fGrid.model()->rowCount(), 2); // a hidden row filters nothing
}

} // namespace
