// ctest-labels: no-asan no-tsan
// The matrix editor over a real projects database (SQLCipher, so not under
// a sanitizer): what the grid showed when the user saved is what the
// database holds afterwards.

#include "fake_ui_services.h"
#include "search/dub_matrix_dlg.h"
#include "settings/project_database.h"
#include "settings/vetak_thresholds.h"
#include "ui_test_environment.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// A matrix as "name: v,v,...|v,v,..." (one group of ten values per column).
QString MatrixText(const QString &aName, const QList<QStringList> &aColumns) {
    // For example, columns {1,2} and {3,4} named "M" give "M: 1,2|3,4", so the grid and the
    // database can be compared as plain strings.
    QStringList columns;
    for (const QStringList &column : aColumns)
        columns << column.join(u',');
    return aName + QStringLiteral(": ") + columns.join(u'|');
}

// Each test starts with a fresh environment, fake services and projects database; Run drives the
// dialog, and Stored and StoreMatrix go straight to the database.
class DubMatrixDlgTest : public ::testing::Test {
protected:
    // Runs the editor; aEdit works on the shown dialog and returns its result.
    bool Run(const std::function<int(TDubMatrixDlg &)> &aEdit, int aSelectedID = 0) {
        // The handler stands in for the modal loop, and its return value is what RunDialog sees as
        // the dialog's result; capturing aEdit by reference holds because RunDialog returns before
        // Run does.
        fServices.fDialogHandler = [&](QDialog &aDialog) {
            return aEdit(static_cast<TDubMatrixDlg &>(aDialog));
        };
        // The matrix to preselect is looked up in a fresh load, so a test can pick a matrix stored
        // by StoreMatrix by its id.
        TvetakThresholds current;
        current.LoadFromDatabase(fProjects->Database());
        TDubMatrixDlg dialog(fServices);
        return dialog.RunDialog(fProjects->Database(), current.ThresholdsByID(aSelectedID));
    }
    // The own matrices as a fresh load from the projects database shows them.
    QStringList Stored() const {
        TvetakThresholds thresholds;
        thresholds.LoadFromDatabase(fProjects->Database());
        QStringList matrices;
        for (int i = 0; i < thresholds.Count(); ++i) {
            const TThresholdMatrix *matrix = thresholds.GetItem(i);
            // Matrices that are not Visible are left out of the result.
            if (!matrix->Visible())
                continue;
            QList<QStringList> columns;
            for (int c = 0; c < matrix->Count(); ++c) {
                QStringList values;
                // Each column gives all tvCount values in enum order, the same order as the grid
                // rows read by Shown.
                for (int v = 0; v < TThresholdColumn::tvCount; ++v)
                    values << QString::number(matrix->GetColumn(c)->Value(TThresholdColumn::TValue(v)));
                columns << values;
            }
            matrices << MatrixText(matrix->DisplayLabel(), columns);
        }
        return matrices;
    }
    // The matrix the grid shows.
    static QString Shown(const TDubMatrixDlg &aDialog) {
        QList<QStringList> columns;
        // Matrix columns start at grid column 1; column 0 is not part of the result.
        for (int c = 1; c < aDialog.Grid()->columnCount(); ++c) {
            QStringList values;
            for (int row = 0; row < aDialog.Grid()->rowCount(); ++row)
                values << (aDialog.Grid()->item(row, c) ? aDialog.Grid()->item(row, c)->text() : QString());
            columns << values;
        }
        return MatrixText(aDialog.NameEdit()->text(), columns);
    }
    static void Type(TDubMatrixDlg &aDialog, int aColumn, const QStringList &aValues) {
        // Only the first aValues.size() rows are written, so {"85"} changes row 0 and keeps the
        // rest of the column.
        for (int row = 0; row < aValues.size(); ++row)
            aDialog.Grid()->item(row, aColumn)->setText(aValues[row]);
    }
    static int Save(TDubMatrixDlg &aDialog) {
        // The result set by the button is returned through the handler to RunDialog.
        aDialog.SaveButton()->click();
        return aDialog.result();
    }
    // Stores one matrix with the given columns directly; returns its id.
    int StoreMatrix(const QString &aName, const QList<QList<int>> &aColumns) {
        TvetakThresholds thresholds;
        thresholds.LoadFromDatabase(fProjects->Database());
        // The new matrix is added to the loaded list and the whole list is saved; its id is read
        // after the save.
        TThresholdMatrix *matrix = thresholds.AddThreshold(true, 0, aName);
        for (const QList<int> &values : aColumns) {
            TThresholdColumn *column = matrix->AddColumn();
            for (int v = 0; v < values.size(); ++v)
                column->SetValue(TThresholdColumn::TValue(v), values[v]);
        }
        thresholds.SaveToDatabase(fProjects->Database());
        return matrix->ID();
    }

    UiTestEnvironment fEnvironment;
    FakeUiServices fServices;
    std::unique_ptr<TProjectDatabase> fProjects = std::make_unique<TProjectDatabase>();
};

// The column a fresh matrix shows, as the first test expects at its start.
const QStringList cNewColumn = {"80", "80", "80", "80", "80", "50", "60", "80", "80", "80"};

TEST_F(DubMatrixDlgTest, WithoutOwnMatricesAskForANameAtOnceAndStoreWhatTheGridShows) {
    // With no own matrices, the editor asks for a name at once; this answers "Test".
    fServices.fTexts = {QStringLiteral("Test")};
    QString shownAtStart, shownAtSave;
    EXPECT_TRUE(Run([&](TDubMatrixDlg &aDialog) {
        shownAtStart = Shown(aDialog);
        // Rows 0 to 3 get 70, an empty cell, a non-number and 150; the expectation below stores
        // them as 70, 0, 0 and 100, and rows 4 to 9 keep the new column's values.
        Type(aDialog, 1, {"70", "", "x", "150"});
        shownAtSave = Shown(aDialog);
        return Save(aDialog);
    }));
    EXPECT_EQ(shownAtStart, MatrixText(QStringLiteral("Test"), {cNewColumn}));
    // Nothing and non-numbers count 0, above 100 counts 100.
    EXPECT_EQ(Stored(), QStringList{MatrixText(QStringLiteral("Test"), {{"70", "0", "0", "100", "80", "50",
                                                                         "60", "80", "80", "80"}})});

    // "Abbruch" after changes writes nothing.
    EXPECT_FALSE(Run([&](TDubMatrixDlg &aDialog) {
        // A change to a value and to the name, then a reject: the result is false and the stored
        // matrix must stay as it was.
        Type(aDialog, 1, {"10"});
        aDialog.NameEdit()->setText(QStringLiteral("Anders"));
        aDialog.reject();
        return aDialog.result();
    }));
    // Still one matrix, still starting with the 70 saved by the first run.
    EXPECT_EQ(Stored().size(), 1);
    EXPECT_TRUE(Stored().front().startsWith(QStringLiteral("Test: 70,")));
}

TEST_F(DubMatrixDlgTest, EditsSurviveAChangeOfSelectionAndANewColumnKeepsItsValues) {
    const int first = StoreMatrix(QStringLiteral("Erste"), {{90, 90, 90, 90, 90, 90, 90, 90, 90, 90}});
    StoreMatrix(QStringLiteral("Zweite"), {{60, 60, 60, 60, 60, 60, 60, 60, 60, 60}});
    QString shownFirst, shownSecond;
    EXPECT_TRUE(Run(
        [&](TDubMatrixDlg &aDialog) {
            // The matrix passed by id is the one shown first.
            EXPECT_EQ(aDialog.NameEdit()->text(), QStringLiteral("Erste"));
            aDialog.AddColumnButton()->click();
            // The added column is grid column 2 and gets its own ten values; the first column only
            // changes row 0 to 85.
            Type(aDialog, 2, {"11", "12", "13", "14", "15", "16", "17", "18", "19", "20"});
            Type(aDialog, 1, {"85"});
            // Away by keyboard or wheel (no drop-down opened) and back.
            aDialog.MatrixChoice()->setCurrentIndex(1);
            aDialog.NameEdit()->setText(QStringLiteral("Zweite neu"));
            aDialog.MatrixChoice()->setCurrentIndex(0);
            // Back on Erste, its edits must still be shown after visiting Zweite.
            shownFirst = Shown(aDialog);
            aDialog.MatrixChoice()->setCurrentIndex(1);
            shownSecond = Shown(aDialog);
            return Save(aDialog);
        },
        first));
    // Both matrices are stored exactly as the grid showed them, in the order Erste, Zweite.
    EXPECT_EQ(Stored(), (QStringList{shownFirst, shownSecond}));
    EXPECT_EQ(shownFirst, MatrixText(QStringLiteral("Erste"),
                                     {{"85", "90", "90", "90", "90", "90", "90", "90", "90", "90"},
                                      {"11", "12", "13", "14", "15", "16", "17", "18", "19", "20"}}));
    // The rename made while Zweite was selected is kept, along with its values of 60.
    EXPECT_TRUE(shownSecond.startsWith(QStringLiteral("Zweite neu: 60,")));
}

TEST_F(DubMatrixDlgTest, TheLastColumnStaysAndDeletingAMatrixRemovesIt) {
    StoreMatrix(QStringLiteral("Einzeln"), {{70, 70, 70, 70, 70, 70, 70, 70, 70, 70}});
    const int pair = StoreMatrix(QStringLiteral("Paar"), {{81, 81, 81, 81, 81, 81, 81, 81, 81, 81},
                                                          {50, 50, 50, 50, 50, 50, 50, 50, 50, 50}});
    // A single Yes is queued for the one question the fake services are asked during this run.
    fServices.fAnswers = {TModalResult::Yes};
    QString shown;
    EXPECT_TRUE(Run(
        [&](TDubMatrixDlg &aDialog) {
            // Paar: the current column goes after both columns' edits were stored.
            Type(aDialog, 2, {"55"});
            aDialog.Grid()->setCurrentCell(0, 1);
            aDialog.DeleteColumnButton()->click();
            // Two grid columns remain: column 0 and Paar's one remaining matrix column.
            EXPECT_EQ(aDialog.Grid()->columnCount(), 2);
            // Its one column is refused, also beside a column only added in the grid
            // (which becomes a column of the matrix first).
            aDialog.Grid()->setCurrentCell(0, 1);
            aDialog.DeleteColumnButton()->click();
            // Deleting the only matrix column is refused, so the count stays 2.
            EXPECT_EQ(aDialog.Grid()->columnCount(), 2);
            aDialog.AddColumnButton()->click();
            aDialog.Grid()->setCurrentCell(0, 1);
            // After adding a column there are two; one delete leaves the added column, and the
            // next delete is refused again.
            aDialog.DeleteColumnButton()->click();
            aDialog.Grid()->setCurrentCell(0, 1);
            aDialog.DeleteColumnButton()->click();
            // The remaining column reads as ten zeros, as the expectation below requires.
            shown = Shown(aDialog);
            // Einzeln is deleted.
            aDialog.MatrixChoice()->setCurrentIndex(0);
            // Index 0 is Einzeln, the first matrix stored; after the delete only Paar remains in
            // the choice.
            aDialog.DeleteMatrixButton()->click();
            EXPECT_EQ(aDialog.MatrixChoice()->count(), 1);
            return Save(aDialog);
        },
        pair));
    EXPECT_EQ(shown,
              MatrixText(QStringLiteral("Paar"), {{"0", "0", "0", "0", "0", "0", "0", "0", "0", "0"}}));
    // Only Paar's single column is stored, and Einzeln is gone from the database.
    EXPECT_EQ(Stored(), QStringList{shown});
}

} // namespace
