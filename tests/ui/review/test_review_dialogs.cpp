// ctest-labels: no-asan no-tsan
// The main window opens the encrypted projects database: SQLCipher cannot be loaded under the sanitizers.
#include "common/data_grid.h"
#include "common/look.h"
#include "fake_ui_services.h"
#include "program/main_form.h"
#include "results_project.h"
#include "review/dub_viewer.h"
#include "review/search_address.h"
#include "review/show_details_dlg.h"
#include "review/sim_report_viewer.h"
#include "ui_test_environment.h"

#include "datasets/sqlite_mem_dataset.h"
#include "project/dedup_database.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTableView>

#include <gtest/gtest.h>

// The review dialogs on the results fixture: head 1 with members 3 (100),
// 2 (95), 9 (95) in view order; head 4 with member 10 (88, pool B); head 11 (pool B) with
// member 5 (91).
namespace {

// Each test gets a freshly written results project and a main form built on the fake services,
// which record messages, beeps and answers and stand in for modal dialogs; the viewers, reports
// and searches below are children of that form.
class ReviewDialogsTest : public ResultsProjectTest {
protected:
    void SetUp() override {
        ResultsProjectTest::SetUp();
        CreateResultsProject();
        // Set before the main form is made, so every dialog in a test is built on a project that
        // already names the library.
        fProject.SetSimLibraryFile(QStringLiteral(VETAK_SIM_LIBRARY));
        fWindow = std::make_unique<TMainForm>(fServices);
    }
    // Frees the main form at the end of each test, together with any dialog still parented to it.
    void TearDown() override { fWindow.reset(); }

    // The viewer gets a callable, not a result, and runs it itself; the lambda captures this, so
    // it is valid only while the fixture lives.
    TDubViewer::TPairQuery AllPairs() {
        return [this] { return fProject.GetDuplicates(true, TDubViewFilter(), {}); };
    }

    // The member ids of the rows the viewer shows, in order.
    static QStringList ShownMembers(const TDubViewer &aViewer) {
        QStringList members;
        TSQLiteMemDataset &pairs = *aViewer.Pairs();
        // The walk below moves the current record; the saved position is restored at the end, so a
        // row picked with Locate stays current for the key and button cases that read it.
        const int recNo = pairs.RecNo();
        for (pairs.First(); !pairs.Eof(); pairs.Next())
            members << pairs.FieldByName(QStringLiteral("D__VT_ID_")).AsString();
        pairs.SetRecNo(recNo);
        return members;
    }

    // Shown first so the grab has a laid-out widget; the saved file is not checked.
    void Screenshot(QWidget &aWidget, const QString &aName) {
        aWidget.show();
        aWidget.grab().save(ScreenshotFolder() + u'/' + aName + QStringLiteral(".png"));
    }

    UiTestEnvironment fEnvironment;
    FakeUiServices fServices;
    std::unique_ptr<TMainForm> fWindow;
};

// The view starts in fixture order: head 1's members 3, 2 and 9, then 10 under head 4, then 5
// under head 11.
TEST_F(ReviewDialogsTest, TheViewersSimilarityFilterAndFilterRow) {
    TDubViewer viewer(*fWindow, fWindow.get());
    viewer.SetDatabase(&fProject, AllPairs());
    ASSERT_NE(viewer.Pairs(), nullptr);
    EXPECT_EQ(ShownMembers(viewer), (QStringList{"3", "2", "9", "10", "5"}));
    Screenshot(viewer, QStringLiteral("dub_viewer"));

    struct Case {
        const char *name;
        bool hide100;
        const char *op; // nullptr: value filter off
        int value;
        QStringList members;
    };
    // The cases run one after another on one viewer, so each one undoes what the previous case
    // left: "below 95" keeps 10 (88) and 5 (91), "above 90 without 100" keeps 2, 9 (95) and 5
    // (91).
    const Case cases[] = {
        {"100% hidden", true, nullptr, 95, {"2", "9", "10", "5"}},
        {"below 95", false, "<", 95, {"10", "5"}},
        {"exactly 95", false, "=", 95, {"2", "9"}},
        {"above 90 without 100", true, ">", 90, {"2", "9", "5"}},
        {"filter removed", false, nullptr, 95, {"3", "2", "9", "10", "5"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        viewer.Disable100().setChecked(c.hide100);
        if (c.op) {
            viewer.FilterOperator().setCurrentText(QString::fromLatin1(c.op));
            viewer.FilterValue().setValue(c.value);
            viewer.ApplyButton().click();
        } else if (viewer.RemoveButton().isEnabled()) {
            viewer.RemoveButton().click();
        } else {
            // Two clicks leave the box as the case set it but go through the click path, which
            // makes the viewer read the pairs again.
            viewer.Disable100().click();
            viewer.Disable100().click();
        }
        EXPECT_EQ(ShownMembers(viewer), c.members);
    }

    // The filter row: the member's last name column.
    int lastName = -1;
    // The column is looked up by field name, so it does not depend on the column order.
    for (int column = 0; column < viewer.Pairs()->columnCount(); ++column)
        if (viewer.Pairs()->ColumnField(column)->FieldName() == QStringLiteral("D__VT_LASTNAME_"))
            lastName = column;
    ASSERT_GE(lastName, 0);
    viewer.SetColumnFilter(lastName, QStringLiteral("mu"));
    EXPECT_EQ(ShownMembers(viewer), (QStringList{"2", "9"}));  // Mueller, Muller; not Müller
    // A leading "<>" turns the pattern into an exclusion: names ending in "er" drop out, leaving
    // 10 and 5.
    viewer.SetColumnFilter(lastName, QStringLiteral("<>*er")); // Müller too
    EXPECT_EQ(ShownMembers(viewer), (QStringList{"10", "5"}));
    // An empty text removes the column filter and brings back all five rows.
    viewer.SetColumnFilter(lastName, QString());
    EXPECT_EQ(ShownMembers(viewer), (QStringList{"3", "2", "9", "10", "5"}));
}

// The filter row takes a text that begins with no operator as written, and
// letters in either case, umlauts too.
TEST_F(ReviewDialogsTest, TheViewersFilterRowOnPhonesAndNames) {
    TDubViewer viewer(*fWindow, fWindow.get());
    // With the phone option the pairs carry the phone columns, with a D__ prefix for the member
    // side and a K__ prefix for the head side.
    viewer.SetDatabase(&fProject, [this] {
        return fProject.GetDuplicates(true, TDubViewFilter(), TDubViewOption::dvoPhone);
    });
    ASSERT_NE(viewer.Pairs(), nullptr);
    // Returns -1 for a field the dataset lacks; each use asserts a column was found.
    const auto column = [&](const QString &aField) {
        for (int c = 0; c < viewer.Pairs()->columnCount(); ++c)
            if (viewer.Pairs()->ColumnField(c)->FieldName() == aField)
                return c;
        return -1;
    };
    struct Case {
        const char *field;
        const char *filter;
        QStringList members;
    };
    // "+49" on the member's phone matches only member 3, while on the head's phone it matches
    // every member of head 1; "%301%" is a wildcard pattern; "MÜ" in capitals still finds Müller
    // (member 3), and "<>müller" keeps everyone else.
    const Case cases[] = {
        {"D__VT_INTPHONE_", "+49", {"3"}},
        {"K__VT_INTPHONE_", "+49", {"3", "2", "9"}},
        {"K__VT_INTPHONE_", "%301%", {"3", "2", "9"}},
        {"D__VT_LASTNAME_", "MÜ", {"3"}},
        {"D__VT_LASTNAME_", "<>müller", {"2", "9", "10", "5"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.filter);
        const int filtered = column(QString::fromLatin1(c.field));
        ASSERT_GE(filtered, 0);
        viewer.SetColumnFilter(filtered, QString::fromUtf8(c.filter));
        EXPECT_EQ(ShownMembers(viewer), c.members);
        // Each filter is cleared again, so the cases do not narrow one another.
        viewer.SetColumnFilter(filtered, QString());
    }
    const int phone = column(QStringLiteral("D__VT_INTPHONE_"));
    viewer.show();
    // A phone column as wide as its undeclared size would push its neighbours off the screen.
    EXPECT_LT(viewer.Grid().columnWidth(phone), 250);
    // Scrolls sideways so the phone column sits in the middle and the scroll bar is off zero,
    // which gives the key loop below a position to keep.
    viewer.Grid().scrollTo(viewer.Pairs()->index(0, phone), QAbstractItemView::PositionAtCenter);
    QApplication::processEvents();
    // Typed key by key, the view stays on the column typed into.
    const int scrolled = viewer.Grid().horizontalScrollBar()->value();
    ASSERT_GT(scrolled, 0);
    QLineEdit &edit = *viewer.Grid().FilterEdit(phone);
    edit.setFocus();
    for (const QChar typed : QStringLiteral("+49")) {
        // Each key carries its text and key code 0 and goes straight to the filter edit; after
        // every character the scroll position must be the one measured before typing.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(typed));
        QApplication::sendEvent(&edit, &press);
        EXPECT_EQ(viewer.Grid().horizontalScrollBar()->value(), scrolled);
    }
    EXPECT_EQ(ShownMembers(viewer), QStringList{"3"});
    Screenshot(viewer, QStringLiteral("dub_viewer_filter_row_phone"));
}

// A column n characters wide shows a value of n digits (a postcode under the
// short heading "PLZ") or n letters of a name whole, at the program's font
// and at a larger one. The grid's own delegate says how wide a cell must be
// for a text, as it does when a column is fitted to its contents.
TEST_F(ReviewDialogsTest, TheViewersColumnsShowValuesOfTheirWidthWhole) {
    // A short heading keeps the heading from widening the postcode column, so its width comes only
    // from the declared character count.
    fProject.Execute(
        QStringLiteral("UPDATE FIELDS SET FLDDISPLAYLABEL = 'PLZ' WHERE FLDNAME = '_VT_ZIPCODE_'"));
    // The delegate measures text only through a model index; this one-cell model holds each test
    // value in turn.
    QStandardItemModel probe(1, 1);
    const QModelIndex text = probe.index(0, 0);
    // Run at the program's font of 13 pixels and again at 20, so the widths must scale with the
    // font.
    for (const int pixels : {13, 20}) {
        SCOPED_TRACE(pixels);
        TDubViewer viewer(*fWindow, fWindow.get());
        viewer.setFont(VetakLook::ProgramFont(pixels));
        viewer.SetDatabase(&fProject, AllPairs());
        ASSERT_NE(viewer.Pairs(), nullptr);
        viewer.show();
        TDataGrid &grid = viewer.Grid();
        // The style option copies the grid's font and widget, so the delegate measures as it does
        // for the grid's own cells.
        QStyleOptionViewItem option;
        option.initFrom(&grid);
        option.font = grid.font();
        option.widget = &grid;
        QStringList checked;
        for (int column = 0; column < viewer.Pairs()->columnCount(); ++column) {
            const SQLite3Datasets::TField *field = viewer.Pairs()->ColumnField(column);
            // Fields without a declared width, and hidden columns, have no width to check.
            if (!field || field->DisplayWidth() <= 0 || grid.isColumnHidden(column))
                continue;
            const int characters = field->DisplayWidth();
            const int cell = grid.visualRect(viewer.Pairs()->index(0, column)).width();
            // Both values are cut to the column's width: for 5 characters, "38720" and "Mülle";
            // for 8, "38720387" and "Müller-L".
            for (const QString &value :
                 {QStringLiteral("38720").repeated(characters).left(characters),
                  QStringLiteral("Müller-Lüdenscheidt ").repeated(characters).left(characters)}) {
                probe.setData(text, value);
                EXPECT_LE(grid.itemDelegate()->sizeHint(option, text).width(), cell)
                    << field->FieldName().toStdString() << " '" << value.toStdString() << "'";
            }
            checked << field->FieldName();
        }
        // Makes sure the loop really reached the postcode column rather than skipping it.
        EXPECT_TRUE(checked.contains(QStringLiteral("D__VT_ZIPCODE_"))) << checked.join(u' ').toStdString();
        if (pixels == 13) {
            // The names and postcodes of both sides.
            for (int column = 0; column < viewer.Pairs()->columnCount(); ++column) {
                const QString name = viewer.Pairs()->ColumnField(column)->FieldName();
                grid.setColumnHidden(column, !name.contains(QStringLiteral("NAME")) &&
                                                 !name.contains(QStringLiteral("ZIPCODE")));
            }
            Screenshot(viewer, QStringLiteral("dub_viewer_postcodes"));
        }
    }
}

// A screen reader ticks a box through its toggle action, which clicks
// nothing: the view follows it all the same.
TEST_F(ReviewDialogsTest, TheViewersBoxesFollowTheAccessibilityAction) {
    // The ASSERTs inside the lambda return only from the lambda, not from the test; the following
    // ASSERT on the box state stops the test instead.
    const auto toggle = [](QCheckBox &aBox) {
        QAccessibleInterface *box = QAccessible::queryAccessibleInterface(&aBox);
        ASSERT_NE(box, nullptr);
        ASSERT_NE(box->actionInterface(), nullptr);
        box->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    TDubViewer viewer(*fWindow, fWindow.get());
    viewer.SetDatabase(&fProject, AllPairs());
    TSimReportViewer report(*fWindow, fWindow.get());
    report.SetConnection(&fProject, TAddressDeDUBMode::admCustomer, TDubViewOption::dvoReportBySimilarity);
    ASSERT_NE(report.Statistics(), nullptr);
    const auto hasPrio = [&] {
        return report.Statistics()->FindField(QStringLiteral("KOPFPRIO")) != nullptr;
    };
    // The report starts without the KOPFPRIO column.
    ASSERT_FALSE(hasPrio());

    struct Case {
        bool checked;
        QStringList members;
    };
    // Each case toggles both boxes once more, so the first case switches them on and the second
    // off again; the order of the two cases matters.
    for (const Case &c : {Case{true, {"2", "9", "10", "5"}}, Case{false, {"3", "2", "9", "10", "5"}}}) {
        SCOPED_TRACE(c.checked);
        toggle(viewer.Disable100());
        toggle(report.ShowPrio());
        ASSERT_EQ(viewer.Disable100().isChecked(), c.checked);
        EXPECT_EQ(ShownMembers(viewer), c.members);
        ASSERT_NE(report.Statistics(), nullptr);
        // The report's statistics gain the KOPFPRIO column exactly while its box is ticked.
        EXPECT_EQ(hasPrio(), c.checked);
    }
}

// Each key does what the focused control offers. In the viewer: Enter in the
// similarity filter applies it, on a pair row opens that pair, in the filter
// row only confirms the text, on a button presses it; Escape in a filter edit
// that holds text empties it, anywhere else it closes the dialog. The address
// search shares the filter row; Enter in its search fields still searches.
TEST_F(ReviewDialogsTest, EnterAndEscapeDoWhatTheFocusedControlOffers) {
    // A key as the keyboard sends it: to the window's focus widget, and on to
    // its parents while nobody takes it.
    const auto press = [](QWidget &aWindow, int aKey, const QString &aText) {
        // If no widget in the window has focus there is nothing to send to; the assert ends the
        // lambda.
        QWidget *target = aWindow.focusWidget();
        ASSERT_NE(target, nullptr);
        // The keypad's Enter comes with the keypad modifier, so the code must treat it like Return
        // even with that flag set.
        const Qt::KeyboardModifiers pad = aKey == Qt::Key_Enter ? Qt::KeypadModifier : Qt::NoModifier;
        QKeyEvent down(QEvent::KeyPress, aKey, pad, aText);
        QApplication::sendEvent(target, &down);
        QKeyEvent up(QEvent::KeyRelease, aKey, pad, aText);
        QApplication::sendEvent(target, &up);
    };
    // The key code is the upper-case character, as keyboards report it: 'm' gives Qt::Key_M and
    // '9' gives Qt::Key_9, while the event text keeps the typed case.
    const auto type = [&press](QWidget &aWindow, const char *aText) {
        for (const QChar typed : QString::fromUtf8(aText))
            press(aWindow, typed.toUpper().unicode(), QString(typed));
    };
    // Space gives " ", Escape gives the escape character, and Return and Enter both give a
    // carriage return.
    const auto keyText = [](int aKey) {
        return aKey == Qt::Key_Space
                   ? QStringLiteral(" ")
                   : (aKey == Qt::Key_Escape ? QStringLiteral("\x1b") : QStringLiteral("\r"));
    };
    const auto column = [](const TSQLiteMemDataset &aData, const char *aField) {
        for (int c = 0; c < aData.columnCount(); ++c)
            if (aData.ColumnField(c)->FieldName() == QLatin1String(aField))
                return c;
        return -1;
    };
    // The member key of each pair window opened; the members of each viewer opened.
    QStringList opened;
    // Stands in for every modal dialog the viewers open: a details dialog records the member's key
    // from column 1 (such as "K2"), a viewer records its members joined by spaces (such as "2 9");
    // returning Accepted ends the dialog at once.
    fServices.fDialogHandler = [&opened](QDialog &aDialog) {
        if (auto *details = dynamic_cast<TShowDetailsDlg *>(&aDialog))
            opened << details->Edit(QStringLiteral("Primärschlüssel"), 1)->text();
        if (auto *viewer = dynamic_cast<TDubViewer *>(&aDialog))
            opened << ShownMembers(*viewer).join(u' ');
        return int(QDialog::Accepted);
    };
    const QStringList all{"3", "2", "9", "10", "5"};

    // The pair of member 2 is the current row; the filter edit is the member's last name.
    enum Control { Value, Operator, Grid, Filter, Apply, Remove, Details, Hide100 };
    struct Case {
        const char *name;
        Control control;
        int key;
        const char *typed;  // into the value or the filter edit before the key
        bool appliedBefore; // "Anwenden" pressed before
        bool shown;         // the dialog stays open
        bool applied;       // the similarity filter is on ("Filter entfernen" enabled)
        const char *opened; // the member key in the pair window opened, or nothing
        const char *filter; // the filter edit's text after the key
        QStringList members;
    };
    const Case cases[] = {
        {"Return after typing 90 into the value",
         Value,
         Qt::Key_Return,
         "90",
         false,
         true,
         true,
         "",
         "",
         {"10"}},
        {"the keypad's Enter after typing 90", Value, Qt::Key_Enter, "90", false, true, true, "", "", {"10"}},
        {"Return on the operator", Operator, Qt::Key_Return, "", false, true, true, "", "", {"10", "5"}},
        {"Return on a pair row", Grid, Qt::Key_Return, "", false, true, false, "K2", "", all},
        {"the keypad's Enter on a pair row", Grid, Qt::Key_Enter, "", false, true, false, "K2", "", all},
        {"Return in a filter edit", Filter, Qt::Key_Return, "mu", false, true, false, "", "mu", {"2", "9"}},
        {"the keypad's Enter in a filter edit",
         Filter,
         Qt::Key_Enter,
         "mu",
         false,
         true,
         false,
         "",
         "mu",
         {"2", "9"}},
        {"Escape in a filter edit with text", Filter, Qt::Key_Escape, "mu", false, true, false, "", "", all},
        {"Escape in an empty filter edit", Filter, Qt::Key_Escape, "", false, false, false, "", "", {}},
        {"Escape on a pair row", Grid, Qt::Key_Escape, "", false, false, false, "", "", {}},
        {"Escape in the value", Value, Qt::Key_Escape, "", false, false, false, "", "", {}},
        {"Return on the focused Anwenden", Apply, Qt::Key_Return, "", false, true, true, "", "", {"10", "5"}},
        {"Space on the focused Filter entfernen", Remove, Qt::Key_Space, "", true, true, false, "", "", all},
        {"Return on the focused Dublette ansehen", Details, Qt::Key_Return, "", false, true, false, "K2", "",
         all},
        {"Return on the 100% box", Hide100, Qt::Key_Return, "", false, true, false, "", "", all},
    };
    // A fresh viewer for each case, so focus, filters and visibility start the same every time.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        opened.clear();
        TDubViewer viewer(*fWindow, fWindow.get());
        viewer.SetDatabase(&fProject, AllPairs());
        ASSERT_NE(viewer.Pairs(), nullptr);
        viewer.show();
        viewer.activateWindow();
        // Makes member 2's pair the current row; Enter on the grid or on "Dublette ansehen" must
        // then open "K2".
        ASSERT_TRUE(viewer.Pairs()->Locate(QStringLiteral("D__VT_ID_"), 2));
        // An applied filter gives the Remove button something to remove, so Space on it has a
        // visible effect.
        if (c.appliedBefore)
            viewer.ApplyButton().click();
        const int lastName = column(*viewer.Pairs(), "D__VT_LASTNAME_");
        ASSERT_GE(lastName, 0);
        QLineEdit &filter = *viewer.Grid().FilterEdit(lastName);
        QPushButton *details = nullptr;
        for (QPushButton *button : viewer.findChildren<QPushButton *>())
            if (button->text() == QStringLiteral("Dublette ansehen"))
                details = button;
        ASSERT_NE(details, nullptr);
        QWidget *const controls[] = {
            &viewer.FilterValue(), &viewer.FilterOperator(), &viewer.Grid(), &filter,
            &viewer.ApplyButton(), &viewer.RemoveButton(),   details,        &viewer.Disable100()};
        controls[c.control]->setFocus();
        // The value is selected first so the typed "90" replaces it rather than adding to it; with
        // the operator left as it stands only 10 (88) remains.
        if (c.control == Value && *c.typed) {
            viewer.FilterValue().selectAll();
            type(viewer, c.typed);
        } else if (*c.typed) {
            type(viewer, c.typed);
        }
        press(viewer, c.key, keyText(c.key));
        EXPECT_EQ(viewer.isVisible(), c.shown);
        EXPECT_EQ(opened, *c.opened ? QStringList{QString::fromLatin1(c.opened)} : QStringList());
        // A closed dialog has no filter state left to check.
        if (!c.shown)
            continue;
        EXPECT_EQ(viewer.RemoveButton().isEnabled(), c.applied);
        EXPECT_EQ(filter.text(), QString::fromLatin1(c.filter));
        EXPECT_EQ(ShownMembers(viewer), c.members);
        if (c.key == Qt::Key_Return && c.control == Filter)
            Screenshot(viewer, QStringLiteral("dub_viewer_enter_in_filter"));
    }

    // The address search: its own Enter starts a search, the filter row is the viewer's.
    struct SearchCase {
        const char *name;
        bool inFilter; // else in the search value
        int key;
        const char *typed; // into the filter edit before the key
        bool shown;
        const char *filter;
        const char *place; // the place the rows shown were searched for
        int rows;
    };
    const SearchCase searchCases[] = {
        {"Return in the search value", false, Qt::Key_Return, "", true, "", "Bonn", 2},
        {"the keypad's Enter in the search value", false, Qt::Key_Enter, "", true, "", "Bonn", 2},
        {"Return in a filter edit", true, Qt::Key_Return, "mu", true, "mu", "Berlin", 2},
        {"Escape in a filter edit with text", true, Qt::Key_Escape, "mu", true, "", "Berlin", 4},
        {"Escape in an empty filter edit", true, Qt::Key_Escape, "", false, "", "Berlin", 4},
    };
    for (const SearchCase &c : searchCases) {
        SCOPED_TRACE(c.name);
        // The first search for Berlin fills the result; Bonn is then typed but not searched, so
        // only a key that starts a search brings Bonn's two rows.
        TSearchAddress search(*fWindow, fWindow.get());
        search.SetDatabase(&fProject);
        search.SearchField().setCurrentText(QStringLiteral("Wohnort"));
        search.SearchValue().setText(QStringLiteral("Berlin"));
        search.show();
        search.activateWindow();
        search.ExecuteButton().click();
        ASSERT_NE(search.Result(), nullptr);
        search.SearchValue().setText(QStringLiteral("Bonn")); // typed, not searched yet
        const int lastName = column(*search.Result(), "_VT_LASTNAME_");
        ASSERT_GE(lastName, 0);
        QLineEdit &filter = *search.Grid().FilterEdit(lastName);
        (c.inFilter ? static_cast<QWidget &>(filter) : search.SearchValue()).setFocus();
        // An empty typed text sends no keys, so only the final key reaches the field.
        type(search, c.typed);
        press(search, c.key, keyText(c.key));
        EXPECT_EQ(search.isVisible(), c.shown);
        EXPECT_EQ(filter.text(), QString::fromLatin1(c.filter));
        ASSERT_NE(search.Result(), nullptr);
        EXPECT_EQ(search.Result()->RecordCount(), c.rows);
        const int place = column(*search.Result(), "_VT_LOCATION1_");
        ASSERT_GE(place, 0);
        EXPECT_EQ(search.Result()->index(0, place).data().toString(), QString::fromLatin1(c.place));
    }

    // The report by similarity keeps its keys: Enter on a row shows its pairs, Escape closes.
    const std::pair<const char *, int> reportKeys[] = {
        {"Return", Qt::Key_Return}, {"the keypad's Enter", Qt::Key_Enter}, {"Escape", Qt::Key_Escape}};
    for (const auto &[name, key] : reportKeys) {
        SCOPED_TRACE(std::string(name) + " on a row of the report");
        opened.clear();
        TSimReportViewer report(*fWindow, fWindow.get());
        report.SetConnection(&fProject, TAddressDeDUBMode::admCustomer,
                             TDubViewOption::dvoReportBySimilarity);
        ASSERT_NE(report.Statistics(), nullptr);
        report.show();
        report.activateWindow();
        // The row with similarity 95 holds the pairs of members 2 and 9, which Enter must open in
        // a viewer.
        ASSERT_TRUE(report.Statistics()->Locate(QStringLiteral("_VT_SIMVALUE_"), 95));
        report.findChild<TDataGrid *>()->setFocus();
        press(report, key, keyText(key));
        EXPECT_EQ(report.isVisible(), key != Qt::Key_Escape);
        EXPECT_EQ(opened, key != Qt::Key_Escape ? QStringList{QStringLiteral("2 9")} : QStringList());
    }
}

// Member 10's pair: head 4, Schmidt, and member 10, Schmitt.
TEST_F(ReviewDialogsTest, ReleaseInTheDetailsChangesTheFileAndTheViewerRereads) {
    TDubViewer viewer(*fWindow, fWindow.get());
    viewer.SetDatabase(&fProject, AllPairs());
    viewer.Pairs()->Locate(QStringLiteral("D__VT_ID_"), 10);
    TShowDetailsDlg details(*fWindow, &viewer);
    // The dialog calls this after it changes the file, so the viewer reads the pairs again and
    // hands back its dataset.
    details.SetAddresses(&fProject, *viewer.Pairs(), TAddressDeDUBMode::admCustomer, [&] {
        viewer.RefreshPairs();
        return viewer.Pairs();
    });
    ASSERT_TRUE(details.Compared());
    EXPECT_EQ(details.Edit(QStringLiteral("Nachname"), 0)->text(), QStringLiteral("Schmidt"));
    EXPECT_EQ(details.Edit(QStringLiteral("Nachname"), 1)->text(), QStringLiteral("Schmitt"));
    EXPECT_FALSE(details.Overall().text().isEmpty());
    Screenshot(details, QStringLiteral("pair_details"));

    // Releasing the pair disables both buttons and beeps once.
    details.NoDubButton().click();
    EXPECT_FALSE(details.NoDubButton().isEnabled());
    EXPECT_FALSE(details.SwapButton().isEnabled()); // a released pair cannot be swapped
    EXPECT_EQ(fServices.fBeeps, 1);
    // A second connection sees the member free and head 4 unmarked.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT IFNULL(_VT_DUBHEADID_,'-') || IFNULL(_VT_SIMVALUE_,'-') || "
                                    "IFNULL(_VT_ADDRESSMODE_,'-') FROM TABLE01 WHERE _VT_ID_ = 10")),
              QStringLiteral("---"));
    EXPECT_EQ(Scalar(QStringLiteral("SELECT _VT_HASDUPLICATES_ FROM TABLE01 WHERE _VT_ID_ = 4")),
              QStringLiteral("0"));
    viewer.RefreshPairs();
    // Member 10 is gone from the view after the reread.
    EXPECT_EQ(ShownMembers(viewer), (QStringList{"3", "2", "9", "5"}));
}

TEST_F(ReviewDialogsTest, TheDetailsShowTheKeysOfTheUsersListsWhileScoringByInternalIds) {
    // Member 9's pair cannot be scored: its texts are shown unscored.
    fProject.Execute(QStringLiteral("UPDATE TABLE01 SET _VT_ADDRESSMODE_ = 9 WHERE _VT_ID_ = 9"));
    TDubViewer viewer(*fWindow, fWindow.get());
    viewer.SetDatabase(&fProject, AllPairs());
    TShowDetailsDlg details(*fWindow, &viewer);
    details.SetAddresses(&fProject, *viewer.Pairs(), TAddressDeDUBMode::admCustomer, [&] {
        viewer.RefreshPairs();
        return viewer.Pairs();
    });
    ASSERT_TRUE(details.Compared());
    struct Case {
        const char *head;
        const char *member;
        bool scored;
    };
    // The keys come from the users' lists: K for the pool A rows and B for pool B, so member 10
    // shows as B1 and head 11 as B2.
    const Case cases[] = {
        {"K1", "K3", true}, {"K1", "K2", true}, {"K1", "K9", false}, {"K4", "B1", true}, {"B2", "K5", true}};
    const QString key = QStringLiteral("Primärschlüssel");
    for (int row = 0; row < int(std::size(cases)); ++row) {
        SCOPED_TRACE(row);
        // MoveTo counts pairs from 1, so row 0 of the table is pair 1.
        details.MoveTo(row + 1);
        EXPECT_EQ(details.Edit(key, 0)->text(), QString::fromLatin1(cases[row].head));
        EXPECT_EQ(details.Edit(key, 1)->text(), QString::fromLatin1(cases[row].member));
        EXPECT_EQ(!details.Overall().text().isEmpty(), cases[row].scored);
    }
    // What the dialog changes it finds by the internal id.
    details.MoveTo(4);
    details.NoDubButton().click();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT IFNULL(_VT_DUBHEADID_,'-') FROM TABLE01 WHERE _VT_ID_ = 10")),
              QStringLiteral("-"));
}

TEST_F(ReviewDialogsTest, SwapInTheDetailsAndAStaleSwapIsRejected) {
    TDubViewer viewer(*fWindow, fWindow.get());
    viewer.SetDatabase(&fProject, AllPairs());
    viewer.Pairs()->Locate(QStringLiteral("D__VT_ID_"), 2);
    TShowDetailsDlg details(*fWindow, &viewer);
    details.SetAddresses(&fProject, *viewer.Pairs(), TAddressDeDUBMode::admCustomer, [&] {
        viewer.RefreshPairs();
        return viewer.Pairs();
    });
    // Another window released the member meanwhile: the swap changes nothing.
    fProject.ReleaseDuplicate(2, 1);
    const QStringList before = Rows(QStringLiteral("SELECT * FROM TABLE01 ORDER BY _VT_ID_"));
    details.SwapButton().click();
    // The swap shows its failure text and no row of the table changes.
    EXPECT_EQ(fServices.MessageTexts().value(0), QString::fromUtf8(TDedupDatabase::cSwapFailedText));
    EXPECT_EQ(Rows(QStringLiteral("SELECT * FROM TABLE01 ORDER BY _VT_ID_")), before);

    viewer.RefreshPairs();
    viewer.Pairs()->Locate(QStringLiteral("D__VT_ID_"), 3);
    TShowDetailsDlg again(*fWindow, &viewer);
    again.SetAddresses(&fProject, *viewer.Pairs(), TAddressDeDUBMode::admCustomer, [&] {
        viewer.RefreshPairs();
        return viewer.Pairs();
    });
    // Member 3 becomes the head: the old head 1 is now its member at 100, 9 follows at 95, and 3's
    // own head id and similarity read 0; member 2, released earlier, is not moved.
    again.SwapButton().click();
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT _VT_ID_ || ':' || IFNULL(_VT_HASDUPLICATES_,'-') || ',' || "
                            "IFNULL(_VT_DUBHEADID_,'-') || ',' || IFNULL(_VT_SIMVALUE_,'-') FROM TABLE01 "
                            "WHERE _VT_ID_ IN (1, 3, 9) ORDER BY _VT_ID_")),
        (QStringList{"1:0,3,100", "3:1,0,0", "9:0,3,95"}));
}

// Every stored value of both records shows, whether or not the mode or the
// passes compare it; a value not compared has no similarity and no colour.
TEST_F(ReviewDialogsTest, TheDetailsShowEveryStoredValueAndScoreOnlyTheCompared) {
    // Both sides get the same company, so only the mode decides whether the company row is
    // compared.
    fProject.Execute(
        QStringLiteral("UPDATE TABLE01 SET _VT_COMPANY1_ = 'Girschner AG' WHERE _VT_ID_ IN (1, 3)"));
    struct Case {
        const char *name;
        int mode; // of member 3, whose head is 1
        TDubViewOptions options;
        const char *row, *head, *member;
        bool compared;
        // Defaults let most cases leave both rows as the reset below writes them.
        const char *change = "";      // on rows 1 and 3 before the case
        const char *figure = nullptr; // the similarity shown, where it matters
    };
    // Salutation and country: equal values never show 0,00, empty ones nothing;
    // beside equal names the library leaves the salutation out.
    const char *const herr = "_VT_SEXCODE_ = 'Herr'";
    // The CASE gives member 3 "Hanns" and the head "Hans", so the names differ and the salutation
    // is compared.
    const char *const herrOtherName = "_VT_SEXCODE_ = 'Herr', _VT_FIRSTNAME_ = CASE _VT_ID_ WHEN 3 THEN "
                                      "'Hanns' ELSE 'Hans' END";
    const char *const land = "_VT_COUNTRY_ = 'Deutschland'";
    // One number written two ways: the person's writing shows, the keys compare.
    const char *const phoneWritten =
        "_VT_INTPHONE_ = '0833698748 0049', _VT_IMPCOUNTRYCODE_ = CASE _VT_ID_ WHEN 3 THEN '+49' END, "
        "_VT_IMPAREACODE_ = CASE _VT_ID_ WHEN 3 THEN '8336' END, "
        "_VT_IMPPHONENUMBER_ = CASE _VT_ID_ WHEN 3 THEN '98748' ELSE '08336 98748' END";
    const Case cases[] = {
        {"company, private addresses", 1, {}, "Firma", "Girschner AG", "Girschner AG", false},
        {"last name, private addresses", 1, {}, "Nachname", "Müller", "Müller", true},
        {"phone without its pass", 1, {}, "Telefonnummer", "+49301234", "+49301234", false},
        {"e-mail without its pass", 1, {}, "E-Mail", "hans@example.de", "", false},
        {"phone with its pass", 1, TDubViewOption::dvoPhone, "Telefonnummer", "+49301234", "+49301234", true},
        {"phone as written, with its pass", 1, TDubViewOption::dvoPhone, "Telefonnummer", "08336 98748",
         "+49 8336 98748", true, phoneWritten, "1,00"},
        {"phone as written, without its pass",
         1,
         {},
         "Telefonnummer",
         "08336 98748",
         "+49 8336 98748",
         false,
         phoneWritten},
        {"company, companies only", 2, {}, "Firma", "Girschner AG", "Girschner AG", true},
        {"first name, companies only", 2, {}, "Vorname", "Hans", "Hans", false},
        {"last name, households", 5, {}, "Nachname", "Müller", "Müller", true},
        {"company, households", 5, {}, "Firma", "Girschner AG", "Girschner AG", false},
        {"salutation beside equal names, private addresses", 1, {}, "Anrede", "Herr", "Herr", false, herr},
        {"salutation, private addresses", 1, {}, "Anrede", "Herr", "Herr", true, herrOtherName, "1,00"},
        {"salutation, companies with contacts", 3, {}, "Anrede", "Herr", "Herr", true, herrOtherName, "1,00"},
        {"salutation, companies only", 2, {}, "Anrede", "Herr", "Herr", false, herrOtherName},
        {"salutation, last name and company", 4, {}, "Anrede", "Herr", "Herr", false, herrOtherName},
        {"salutation, households", 5, {}, "Anrede", "Herr", "Herr", false, herrOtherName},
        {"salutation on one side",
         1,
         {},
         "Anrede",
         "",
         "Herr",
         false,
         "_VT_SEXCODE_ = CASE _VT_ID_ WHEN 3 "
         "THEN 'Herr' END"},
        {"empty countries, private addresses", 1, {}, "Land", "", "", false},
        {"empty countries, companies only", 2, {}, "Land", "", "", false},
        {"country, private addresses", 1, {}, "Land", "Deutschland", "Deutschland", true, land, "1,00"},
        {"country, companies only", 2, {}, "Land", "Deutschland", "Deutschland", true, land, "1,00"},
        {"country, companies with contacts", 3, {}, "Land", "Deutschland", "Deutschland", true, land, "1,00"},
        {"country, last name and company", 4, {}, "Land", "Deutschland", "Deutschland", true, land, "1,00"},
        {"country, households", 5, {}, "Land", "Deutschland", "Deutschland", true, land, "1,00"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // Resets both rows before each case, so one case's changes never reach the next.
        fProject.Execute(QStringLiteral("UPDATE TABLE01 SET _VT_SEXCODE_ = NULL, _VT_COUNTRY_ = NULL, "
                                        "_VT_FIRSTNAME_ = 'Hans', _VT_INTPHONE_ = '+49301234', "
                                        "_VT_IMPCOUNTRYCODE_ = NULL, _VT_IMPAREACODE_ = NULL, "
                                        "_VT_IMPPHONENUMBER_ = NULL WHERE _VT_ID_ IN (1, 3)"));
        if (*c.change)
            fProject.Execute(QStringLiteral("UPDATE TABLE01 SET %1 WHERE _VT_ID_ IN (1, 3)")
                                 .arg(QString::fromUtf8(c.change)));
        // Only member 3 gets the mode; the head's row stays as it is.
        fProject.Execute(
            QStringLiteral("UPDATE TABLE01 SET _VT_ADDRESSMODE_ = %1 WHERE _VT_ID_ = 3").arg(c.mode));
        TDubViewer viewer(*fWindow, fWindow.get());
        viewer.SetDatabase(&fProject,
                           [&] { return fProject.GetDuplicates(true, TDubViewFilter(), c.options); });
        ASSERT_TRUE(viewer.Pairs()->Locate(QStringLiteral("D__VT_ID_"), 3));
        TShowDetailsDlg details(*fWindow, &viewer);
        details.SetAddresses(&fProject, *viewer.Pairs(), TAddressDeDUBMode::admCustomer, {});
        ASSERT_TRUE(details.Compared());
        const QString row = QString::fromUtf8(c.row);
        EXPECT_EQ(details.Edit(row, 0)->text().trimmed(), QString::fromUtf8(c.head));
        EXPECT_EQ(details.Edit(row, 1)->text().trimmed(), QString::fromUtf8(c.member));
        // Column 2 holds the similarity, which has text exactly when the row was compared.
        EXPECT_EQ(!details.Edit(row, 2)->text().isEmpty(), c.compared);
        if (c.figure) {
            EXPECT_EQ(details.Edit(row, 2)->text(), QString::fromUtf8(c.figure));
        }
        const QColor window = details.palette().color(QPalette::Base);
        // All three cells of a compared row get a colour other than the window's; an uncompared
        // row keeps the window colour in each.
        for (int column = 0; column < 3; ++column)
            EXPECT_EQ(details.Edit(row, column)->palette().color(QPalette::Base) != window, c.compared)
                << column;
        // The address is compared to pick cases 3 (e-mail without its pass) and 5 (phone as
        // written) for pictures.
        if (&c == &cases[3])
            Screenshot(details, QStringLiteral("pair_details_uncompared"));
        if (&c == &cases[5]) {
            Screenshot(details, QStringLiteral("pair_details_phone_as_written"));
            // Names and phones of both sides side by side.
            for (int column = 0; column < viewer.Pairs()->columnCount(); ++column)
                if (const auto *field = viewer.Pairs()->ColumnField(column)) {
                    const bool phone = field->FieldName().contains(QStringLiteral("PHONE"));
                    viewer.Grid().setColumnHidden(
                        column, !phone && !field->FieldName().contains(QStringLiteral("NAME")));
                }
            Screenshot(viewer, QStringLiteral("dub_viewer_phone_as_written"));
        }
    }
}

TEST_F(ReviewDialogsTest, AModeOutOfRangeOnTheFirstPairKeepsTheDialogClosed) {
    // Member 2's pair is the one the dialog opens at, so the bad mode shows at once: the dialog
    // reports Compared() false and shows the mode message.
    fProject.Execute(QStringLiteral("UPDATE TABLE01 SET _VT_ADDRESSMODE_ = 9 WHERE _VT_ID_ = 2"));
    TDubViewer viewer(*fWindow, fWindow.get());
    viewer.SetDatabase(&fProject, AllPairs());
    viewer.Pairs()->Locate(QStringLiteral("D__VT_ID_"), 2);
    TShowDetailsDlg details(*fWindow, &viewer);
    details.SetAddresses(&fProject, *viewer.Pairs(), TAddressDeDUBMode::admCustomer, {});
    EXPECT_FALSE(details.Compared());
    EXPECT_EQ(fServices.MessageTexts().value(0), QString::fromUtf8(TPairRescoring::cBadModeText));
}

TEST_F(ReviewDialogsTest, TheReportCountsDrillsDownAndRemovesAValue) {
    TSimReportViewer report(*fWindow, fWindow.get());
    report.SetConnection(&fProject, TAddressDeDUBMode::admCustomer, TDubViewOption::dvoReportBySimilarity);
    ASSERT_NE(report.Statistics(), nullptr);
    Screenshot(report, QStringLiteral("sim_report"));
    ASSERT_TRUE(report.Statistics()->Locate(QStringLiteral("_VT_SIMVALUE_"), 95));
    // The row at 95 counts members 2 and 9.
    EXPECT_EQ(report.Statistics()->FieldByName(QStringLiteral("ANZAHL")).AsInteger(), 2);

    // Drilling down must open a viewer holding exactly those two members.
    fServices.fDialogHandler = [](QDialog &aDialog) {
        auto *viewer = dynamic_cast<TDubViewer *>(&aDialog);
        EXPECT_NE(viewer, nullptr);
        if (viewer) {
            EXPECT_EQ(ShownMembers(*viewer), (QStringList{"2", "9"}));
        }
        return int(QDialog::Accepted);
    };
    report.DrillDown();

    // Answering No leaves both similarities of 95 in the table and the row in the report.
    fServices.fAnswers = {TModalResult::No};
    report.RemoveDubInfo();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM TABLE01 WHERE _VT_SIMVALUE_ = 95")),
              QStringLiteral("2"));
    ASSERT_TRUE(report.Statistics()->Locate(QStringLiteral("_VT_SIMVALUE_"), 95));
    fServices.fAnswers = {TModalResult::Yes};
    report.RemoveDubInfo();
    EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM TABLE01 WHERE _VT_SIMVALUE_ = 95")),
              QStringLiteral("0"));
    // After Yes the report reads its statistics again and the row at 95 is gone.
    EXPECT_FALSE(report.Statistics()->Locate(QStringLiteral("_VT_SIMVALUE_"), 95)); // read again
    EXPECT_TRUE(fServices.MessageTexts().value(1).startsWith(QStringLiteral("Bei 2 Dubletten")));
}

TEST_F(ReviewDialogsTest, AddressSearchFindsByTypedValuesAndRefusesASecondStart) {
    // A quote in the name checks that the typed value reaches the query as a value, not as SQL
    // text.
    fProject.Execute(QStringLiteral("UPDATE TABLE01 SET _VT_LASTNAME_ = 'O''Neill' WHERE _VT_ID_ = 8"));
    TSearchAddress search(*fWindow, fWindow.get());
    search.SetDatabase(&fProject);
    // The empty first item means no field is chosen, and its value is then ignored, as the last
    // case shows.
    EXPECT_EQ(search.SearchField().itemText(0), QString());
    Screenshot(search, QStringLiteral("search_address"));

    struct Case {
        const char *name;
        const char *lastName;
        const char *searchLabel;
        const char *searchValue;
        // A search that finds nothing leaves Result null rather than an empty dataset.
        int rows; // -1: nothing found
    };
    const Case cases[] = {
        {"a name with a quote", "O'Neill", "", "", 1},
        {"not found", "Niemand", "", "", -1},
        {"by a chosen field, trimmed", "", "Wohnort", "  Berlin ", 4},
        {"the empty item ignores the value", "Schmidt", "", "Bonn", 1},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        search.Field(QStringLiteral("_VT_LASTNAME_")).setText(QString::fromUtf8(c.lastName));
        search.SearchField().setCurrentText(QString::fromUtf8(c.searchLabel));
        search.SearchValue().setText(QString::fromUtf8(c.searchValue));
        search.ExecuteButton().click();
        if (c.rows < 0) {
            EXPECT_EQ(search.Result(), nullptr);
        } else {
            ASSERT_NE(search.Result(), nullptr);
            EXPECT_EQ(search.Result()->RecordCount(), c.rows);
        }
        // The search writes the trimmed value back into the field, so "  Berlin " becomes
        // "Berlin".
        EXPECT_EQ(search.SearchValue().text(), QString::fromUtf8(c.searchValue).trimmed());
    }

    // The filter row of the result works like the viewer's; a new search keeps its texts.
    search.Field(QStringLiteral("_VT_LASTNAME_")).clear();
    search.SearchField().setCurrentText(QStringLiteral("Wohnort"));
    search.SearchValue().setText(QStringLiteral("Berlin"));
    search.ExecuteButton().click();
    ASSERT_NE(search.Result(), nullptr);
    int lastName = -1;
    for (int column = 0; column < search.Result()->columnCount(); ++column)
        if (search.Result()->ColumnField(column)->FieldName() == QStringLiteral("_VT_LASTNAME_"))
            lastName = column;
    ASSERT_GE(lastName, 0);
    ASSERT_TRUE(search.Grid().FilterRowVisible());
    search.Grid().SetColumnFilter(lastName, QStringLiteral("mu"));
    EXPECT_EQ(search.Result()->RecordCount(), 2); // Mueller, Muller; not Müller
    Screenshot(search, QStringLiteral("search_address_filter_row"));
    // A new search keeps the filter texts, so the fresh Berlin result still shows only two rows.
    search.ExecuteButton().click();
    EXPECT_EQ(search.Result()->RecordCount(), 2);
    search.Grid().SetColumnFilter(lastName, QString());
    EXPECT_EQ(search.Result()->RecordCount(), 4);

    // While an operation runs, the click returns at once: the earlier result stays.
    const TSQLiteMemDataset *shown = search.Result();
    {
        // While the guard holds the busy state, the click returns at once; the pointer comparison
        // after the block shows that no new result was made.
        TBusyGuard busy(fWindow->BusyState());
        search.Field(QStringLiteral("_VT_LASTNAME_")).setText(QStringLiteral("O'Neill"));
        search.ExecuteButton().click();
    }
    EXPECT_EQ(search.Result(), shown);
}

} // namespace
