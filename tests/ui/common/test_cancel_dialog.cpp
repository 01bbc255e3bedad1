/*
 * Tests the wait dialog that a host puts over a window while a project statement runs. The fixture
 * shows a window with a counting button, attaches the host to an opened project, and registers
 * TEST_GOING so that a recursive count keeps going until the fixture's flag is cleared. RunWatched
 * runs that statement inside TWaitDialogScope while a 5 ms timer hands the elapsed time to a
 * watch. The timer fires during the dialog's event processing, so the watch can inspect or click
 * the dialog, or call Finish() to end the count. The tests cover when the dialog shows, which
 * widgets it disables, cancelling, closing, and the busy state.
 */
#include "common/cancel_dialog.h"
#include "connection/sqlite_text_function.h"
#include "datasets/sqlite_mem_dataset.h"
#include "main_window_fixture.h"
#include "project/dedup_database.h"
#include "shell/cancel_dialog_host.h"
#include "ui_test_environment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A press and release as the window system would deliver them.
void MouseClick(QWidget *aWidget) {
    // The event goes to the widget's centre in its own coordinates, and mapToGlobal gives the
    // matching screen position.
    const QPointF at = QPointF(aWidget->rect().center());
    const QPointF global = QPointF(aWidget->mapToGlobal(at.toPoint()));
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The release names the left button as its cause, but its held-buttons state is NoButton,
    // since nothing stays pressed afterwards.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers at once, so whatever the widget does with the click has happened before
    // MouseClick returns.
    QApplication::sendEvent(aWidget, &press);
    QApplication::sendEvent(aWidget, &release);
}

// A window with a button and an open project whose statements run under the
// cancel dialog, as the main window holds them.
class CancelDialogTest : public testing::Test {
protected:
    CancelDialogTest() {
        auto *layout = new QVBoxLayout(&fWindow);
        layout->addWidget(fButton);
        // Counts each click that reaches the button; the long-statement test expects 0 because the
        // click comes while the window is disabled.
        QObject::connect(fButton, &QPushButton::clicked, [this] { ++fClicks; });
        fWindow.show();
        // Runs in the body, after every member is built, so the project made by fProject's
        // initializer already exists.
        fHost.Attach(*fProject);
    }

    TDedupDatabase &Project() { return *fProject; }
    // Outside a statement the tests expect this to be nullptr.
    TCancelDialog *Dialog() const { return fHost.Dialog(); }

    // A count that goes on, row by row, until the watch calls Finish(): a
    // statement as long as the case needs, however fast the machine.
    static QString Endless() {
        // Each recursion step calls TEST_GOING(), so the count grows row by row while the flag is
        // set. Once Finish() clears it, the next step's WHERE is false, no further row is
        // produced, and count(*) returns the rows made so far.
        return QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE "
                              "TEST_GOING() = '1') SELECT count(*) FROM c");
    }
    void Finish() { fGoing = false; }
    // Registered at fGoingFunction with &fGoing as aGoing, so each call reads the fixture's
    // current flag and yields '1' or '0'.
    static bool Going(void *aGoing, const QStringView *, QString &aResult) {
        aResult = *static_cast<const bool *>(aGoing) ? QStringLiteral("1") : QStringLiteral("0");
        return true;
    }

    // Runs aSQL between EnableWaitDialog and DisableWaitDialog, calling aWatch
    // every few milliseconds meanwhile (timers fire in the dialog's event
    // processing). Returns the statement's error text, empty on success.
    QString RunWatched(const QString &aSQL, const std::function<void(qint64 aElapsed)> &aWatch) {
        // Set again because an earlier RunWatched may have ended with Finish(); without this a new
        // statement would stop at its first step.
        fGoing = true;
        QElapsedTimer clock;
        QTimer watcher;
        watcher.setInterval(5);
        // clock and aWatch are captured by reference, which is fine because watcher is destroyed
        // at the end of this function, before either of them.
        QObject::connect(&watcher, &QTimer::timeout, [&] { aWatch(clock.elapsed()); });
        watcher.start();
        clock.start();
        QString error;
        try {
            // The scope is left before the catch runs, on success and on an exception alike, so
            // the dialog is ended before the error is recorded.
            TWaitDialogScope scope(Project());
            Project().RunQuery(aSQL);
        } catch (const std::exception &failure) {
            // The cancel test expects the text "interrupted" here.
            error = QString::fromUtf8(failure.what());
        }
        // Taken after the scope has ended, so it also covers the dialog's teardown; the first test
        // compares it with ShowAfterMs.
        fElapsed = clock.elapsed();
        return error;
    }

    UiTestEnvironment fEnvironment;
    QWidget fWindow;
    // Parented to fWindow, which deletes it.
    QPushButton *fButton = new QPushButton(QStringLiteral("Weiter"), &fWindow);
    int fClicks = 0;
    TBusyState fBusy;
    // fWindow and fBusy are declared earlier, so they are built before the host that is given
    // them.
    TCancelDialogHost fHost{fWindow, fBusy};
    // Declared after fEnvironment, whose Root() supplies the folder for the project file.
    std::unique_ptr<TDedupDatabase> fProject =
        MakeProject(TProjectKind::WithoutImports, fEnvironment.Root() + QStringLiteral("/p.sdb"));
    bool fGoing = true;
    // Declared after fProject and fGoing, which it uses, so it is built after them and destroyed
    // before them.
    TSQLiteTextFunction fGoingFunction{fProject->Connection(), "TEST_GOING", 0, &Going, &fGoing};
    qint64 fElapsed = 0;
};

TEST_F(CancelDialogTest, ShortStatementNeverShowsTheDialog) {
    bool created = false;
    bool shown = false;
    // Ended at the first event processing inside it, long before the dialog is due.
    EXPECT_EQ(RunWatched(Endless(),
                         [&](qint64) {
                             // Latched over all ticks. A dialog is expected to exist from the
                             // first tick, even though it is not yet visible.
                             created = created || Dialog() != nullptr;
                             shown = shown || (Dialog() && Dialog()->isVisible());
                             Finish();
                         }),
              QString());
    EXPECT_TRUE(created);
    // On a loaded machine the statement may outlast the delay; then showing is right.
    EXPECT_TRUE(!shown || fElapsed >= TCancelDialog::ShowAfterMs) << fElapsed << " ms";
    // After the statement the host holds no dialog and the window is enabled again.
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_TRUE(fWindow.isEnabled());
}

TEST_F(CancelDialogTest, LongStatementDisablesOnlyWhatWasEnabledAndBlocksClicks) {
    QWidget other;
    other.show();
    QWidget disabledBefore;
    disabledBefore.show();
    disabledBefore.setEnabled(false);
    qint64 shownAt = -1;
    bool othersDisabled = true;
    bool clickedWhileShown = false;
    EXPECT_EQ(RunWatched(Endless(),
                         [&](qint64 aElapsed) {
                             TCancelDialog *dialog = Dialog();
                             if (!dialog || !dialog->isVisible())
                                 return;
                             if (shownAt < 0)
                                 shownAt = aElapsed;
                             othersDisabled = othersDisabled && !fWindow.isEnabled() && !other.isEnabled();
                             // The first visible tick clicks the button, and a later visible tick
                             // ends the count. The click therefore falls while the dialog is up,
                             // and fClicks must still be 0.
                             if (!clickedWhileShown) {
                                 clickedWhileShown = true;
                                 MouseClick(fButton);
                             } else {
                                 Finish();
                             }
                         }),
              QString());
    EXPECT_GE(shownAt, TCancelDialog::ShowAfterMs);
    EXPECT_TRUE(clickedWhileShown);
    EXPECT_TRUE(othersDisabled);
    EXPECT_EQ(fClicks, 0);
    // Afterwards everything is as before.
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_TRUE(fWindow.isEnabled());
    EXPECT_TRUE(other.isEnabled());
    EXPECT_FALSE(disabledBefore.isEnabled());
    // After the statement no override cursor is left on the application.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CancelDialogTest, AbbruchInterruptsTheStatement) {
    // Only "Abbruch" ends it.
    const QString error = RunWatched(Endless(), [&](qint64) {
        TCancelDialog *dialog = Dialog();
        if (dialog && dialog->isVisible() && !dialog->CancelPressed())
            MouseClick(dialog->CancelButton());
    });
    EXPECT_EQ(error, QStringLiteral("interrupted"));
    EXPECT_EQ(Dialog(), nullptr);
    EXPECT_TRUE(fWindow.isEnabled());
}

TEST_F(CancelDialogTest, ClosingTheFrameHidesWithoutCancelling) {
    int closes = 0;
    int showsAfterClose = 0;
    bool wasHidden = false;
    EXPECT_EQ(RunWatched(Endless(),
                         [&](qint64) {
                             TCancelDialog *dialog = Dialog();
                             if (!dialog)
                                 return;
                             // The first visible tick closes the dialog. The statement ends only
                             // on a later tick that sees it visible again, so reaching
                             // showsAfterClose > 0 proves the dialog came back after the close.
                             if (dialog->isVisible() && closes == 0) {
                                 dialog->close();
                                 ++closes;
                                 // Checked immediately after close(): the dialog is hidden and the
                                 // window is already enabled again, while the statement is still
                                 // running.
                                 wasHidden = !dialog->isVisible() && fWindow.isEnabled();
                             } else if (dialog->isVisible() && closes == 1) {
                                 ++showsAfterClose;
                                 Finish();
                             }
                         }),
              QString());
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(wasHidden);
    EXPECT_GT(showsAfterClose, 0);
}

TEST_F(CancelDialogTest, OneDialogPerWindowAndEventsInsideAStatementFindTheWindowBusy) {
    // A second start while a dialog exists re-arms it.
    fHost.StartCmd(nullptr);
    // StartCmd outside any statement already creates the dialog.
    TCancelDialog *first = Dialog();
    ASSERT_NE(first, nullptr);
    fHost.StartCmd(nullptr);
    EXPECT_EQ(Dialog(), first);
    // One EndCmd removes the dialog even after two starts, so starts are not counted.
    fHost.EndCmd(nullptr);
    EXPECT_EQ(Dialog(), nullptr);
    // An end without a dialog (no statement ran) changes nothing.
    fHost.EndCmd(nullptr);
    { TWaitDialogScope scope(Project()); }
    // A scope with no statement in it leaves no dialog behind.
    EXPECT_EQ(Dialog(), nullptr);

    bool busyInside = false;
    EXPECT_EQ(RunWatched(Endless(),
                         [&](qint64) {
                             // Latched: true if any tick inside the statement saw fBusy busy.
                             busyInside = busyInside || fBusy.Busy();
                             Finish();
                         }),
              QString());
    EXPECT_TRUE(busyInside);
    // Busy is cleared again once the statement has ended.
    EXPECT_FALSE(fBusy.Busy());
}

} // namespace
