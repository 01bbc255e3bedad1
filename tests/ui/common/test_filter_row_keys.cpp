#include "common/data_grid.h"
#include "datasets/mem_dataset.h"

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using SQLite3Datasets::TMemDataset;

// A dialog as the review dialogs build it: a default button above a grid with
// its filter row, the grid too narrow for its columns. Each row's columns
// hold "+49 <row>" and "Name <row>".
class FilterRowKeysTest : public testing::Test {
protected:
    static constexpr int kColumns = 12;

    void SetUp() override {
        for (int column = 0; column < kColumns; ++column)
            fData.AddField(QStringLiteral("F%1").arg(column), SQLite3Datasets::ftWideString, 40)
                .SetDisplayWidth(18);
        fData.Open();
        for (int row = 0; row < 6; ++row) {
            fData.Append();
            for (int column = 0; column < kColumns; ++column)
                fData.FieldByName(QStringLiteral("F%1").arg(column))
                    .SetAsString(column % 2 ? QStringLiteral("+49 %1").arg(row)
                                            : QStringLiteral("Name %1").arg(row));
            fData.Post();
        }
        auto *layout = new QVBoxLayout(&fDialog);
        fApply = new QPushButton(QStringLiteral("Anwenden"), &fDialog);
        fApply->setDefault(true);
        layout->addWidget(fApply);
        fGrid = new TDataGrid(&fDialog);
        fGrid->SetFilterRowVisible(true);
        fGrid->SetDataSet(&fData);
        layout->addWidget(fGrid);
        QObject::connect(fApply, &QPushButton::clicked, [this] { ++fApplied; });
        fDialog.resize(600, 300);
        fDialog.show();
        QApplication::processEvents();
    }
    void TearDown() override { fGrid->SetDataSet(nullptr); }

    // A key as the keyboard sends it to the widget with the focus, passed on
    // to the parents while nobody takes it.
    static void Press(QWidget &aWidget, int aKey, const QString &aText = QString()) {
        QKeyEvent press(QEvent::KeyPress, aKey, Qt::NoModifier, aText);
        QApplication::sendEvent(&aWidget, &press);
        QKeyEvent release(QEvent::KeyRelease, aKey, Qt::NoModifier, aText);
        QApplication::sendEvent(&aWidget, &release);
    }

    TMemDataset fData;
    QDialog fDialog;
    QPushButton *fApply = nullptr;
    TDataGrid *fGrid = nullptr;
    int fApplied = 0;
};

// Enter, Return and typing in a filter edit change its text and the rows
// shown, and nothing else: no default button of the dialog.
TEST_F(FilterRowKeysTest, EnterInAFilterEditConfirmsTheTextOnly) {
    struct Case {
        const char *name;
        int key;
        const char *text;
        const char *filter; // the edit's text after the key
        int rows;
    };
    const Case cases[] = {
        {"a letter", Qt::Key_N, "N", "N", 6},
        {"Return", Qt::Key_Return, "\r", "N", 6},
        {"the keypad's Enter", Qt::Key_Enter, "\r", "N", 6},
        {"a digit that leaves no row", Qt::Key_7, "7", "N7", 0},
        {"Return on no row", Qt::Key_Return, "\r", "N7", 0},
        {"Backspace", Qt::Key_Backspace, "", "N", 6},
    };
    QLineEdit &edit = *fGrid->FilterEdit(0);
    edit.setFocus();
    int returns = 0;
    QObject::connect(&edit, &QLineEdit::returnPressed, [&returns] { ++returns; });
    int expectedReturns = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Press(edit, c.key, QString::fromLatin1(c.text));
        expectedReturns += c.key == Qt::Key_Return || c.key == Qt::Key_Enter;
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.filter));
        EXPECT_EQ(fGrid->model()->rowCount(), c.rows);
        EXPECT_EQ(fApplied, 0);
        EXPECT_TRUE(fDialog.isVisible());
    }
    // The edit itself still hears Enter, for anyone who listens.
    EXPECT_EQ(returns, expectedReturns);
    // The button is still the dialog's default for Enter elsewhere.
    Press(fDialog, Qt::Key_Return, QStringLiteral("\r"));
    EXPECT_EQ(fApplied, 1);
}

// Typing into the filter of a column on the right keeps the view where it
// is, whether the rows shown change or not, and keeps the widths the user set.
TEST_F(FilterRowKeysTest, TypingOnTheRightKeepsTheViewWhereItIs) {
    QScrollBar &bar = *fGrid->horizontalScrollBar();
    ASSERT_GT(bar.maximum(), 0);
    fGrid->setColumnHidden(3, true); // "Spalte ausblenden"
    const int hiddenWidth = fGrid->horizontalHeader()->sectionSize(4);
    struct Case {
        const char *name;
        int column;
        const char *typed;
        int rows;
    };
    const Case cases[] = {
        {"the last column, rows kept", kColumns - 1, "+49", 6},
        {"the last column, rows gone", kColumns - 1, "+48", 0},
        {"a column in the middle", 7, "+49 1", 1},
        {"a name column", 8, "name 5", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fGrid->setColumnWidth(2, 150); // a width the user dragged
        fGrid->scrollTo(fGrid->model()->index(0, c.column));
        QApplication::processEvents(); // the header's layout after the scroll
        const int scrolled = bar.value();
        ASSERT_GT(scrolled, 0);
        QLineEdit &edit = *fGrid->FilterEdit(c.column);
        const QRect shown = edit.geometry();
        ASSERT_TRUE(fGrid->horizontalHeader()->rect().contains(shown.center()));
        edit.setFocus();
        for (const QChar typed : QString::fromLatin1(c.typed)) {
            Press(edit, 0, QString(typed));
            SCOPED_TRACE(edit.text().toStdString());
            EXPECT_EQ(bar.value(), scrolled);
            EXPECT_TRUE(edit.isVisible());
            EXPECT_EQ(edit.geometry(), shown);
        }
        EXPECT_EQ(edit.text(), QString::fromLatin1(c.typed));
        EXPECT_EQ(fGrid->model()->rowCount(), c.rows);
        EXPECT_EQ(fGrid->columnWidth(2), 150);
        edit.clear();
        EXPECT_EQ(fGrid->model()->rowCount(), 6);
    }
    EXPECT_TRUE(fGrid->isColumnHidden(3));
    fGrid->setColumnHidden(3, false);
    EXPECT_EQ(fGrid->columnWidth(3), hiddenWidth);
}

} // namespace
