// ctest-labels: no-asan
// The window opens the encrypted projects database: SQLCipher cannot be loaded under AddressSanitizer.
#include "datasets/sqlite_mem_dataset.h"
#include "dialogs/cancel_dialog.h"
#include "fake_ui_services.h"
#include "main_window_fixture.h"
#include "project/dedup_database.h"
#include "shell/main_form.h"
#include "shell/wizard_frame.h"
#include "ui_test_environment.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// A press and release as the window system would deliver them.
void MouseClick(QWidget *aWidget) {
    // The click lands on the widget's centre in local coordinates, with the matching screen
    // position a real event would carry.
    const QPointF at = QPointF(aWidget->rect().center());
    const QPointF global = QPointF(aWidget->mapToGlobal(at.toPoint()));
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // The release carries NoButton as the buttons still held, because the left button is up by
    // then.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    // sendEvent delivers synchronously, so both events are handled before MouseClick returns.
    QApplication::sendEvent(aWidget, &press);
    QApplication::sendEvent(aWidget, &release);
}

// A window with an open project whose statements run under the cancel dialog.
class CancelDialogTest : public testing::Test {
protected:
    CancelDialogTest() {
        // The project is created fresh, without imports, in the environment's folder. Members are
        // built before this body runs, so fEnvironment already exists here.
        fWindow.show();
        fWindow.SetDedupDatabase(MakeProject(TProjectKind::WithoutImports, fEnvironment.Root() + "/p.sdb"));
    }

    TDedupDatabase &Project() { return *fWindow.DedupDatabase(); }

    // A recursive count whose run takes about aMilliseconds on this machine.
    QString StatementOf(int aMilliseconds) {
        // The rows-per-millisecond rate is measured once per process (a static local) by timing a
        // count to one million. The elapsed time is taken as at least 1 ms, so it never divides by
        // zero. Example: 1,000,000 rows in 250 ms gives 4000 rows per ms, so StatementOf(100)
        // counts to 400,000.
        static const double rowsPerMs = [this] {
            const qint64 rows = 1000000;
            QElapsedTimer clock;
            clock.start();
            Project().RunQuery(CountTo(rows));
            return double(rows) / double(qMax<qint64>(1, clock.elapsed()));
        }();
        return CountTo(qint64(rowsPerMs * aMilliseconds));
    }
    static QString CountTo(qint64 aRows) {
        // The recursive CTE produces 1..aRows and counts them, so run time grows linearly with
        // aRows.
        return QStringLiteral("WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x + 1 FROM c WHERE x < %1) "
                              "SELECT count(*) FROM c")
            .arg(aRows);
    }

    // Runs aSQL between EnableWaitDialog and DisableWaitDialog, calling aWatch
    // every few milliseconds meanwhile (timers fire in the dialog's event
    // processing). Returns the statement's error text, empty on success.
    QString RunWatched(const QString &aSQL, const std::function<void(qint64 aElapsed)> &aWatch) {
        QElapsedTimer clock;
        QTimer watcher;
        // The 5 ms timer can fire only while an event loop runs. During RunQuery that is the
        // dialog's event processing, so aWatch sees the dialog as the user would.
        watcher.setInterval(5);
        QObject::connect(&watcher, &QTimer::timeout, [&] { aWatch(clock.elapsed()); });
        watcher.start();
        clock.start();
        QString error;
        try {
            // The scope's destructor runs when the block is left, during unwinding as well, so the
            // dialog is torn down before the catch records the error.
            TWaitDialogScope scope(Project());
            Project().RunQuery(aSQL);
        } catch (const std::exception &failure) {
            error = QString::fromUtf8(failure.what());
        }
        // fElapsed covers the whole run, including the dialog's teardown.
        fElapsed = clock.elapsed();
        return error;
    }

    // Declaration order is construction order: fServices exists before fWindow takes it by
    // reference, and the window is destroyed first.
    UiTestEnvironment fEnvironment;
    FakeUiServices fServices;
    TMainForm fWindow{fServices};
    qint64 fElapsed = 0;
};

TEST_F(CancelDialogTest, ShortStatementNeverShowsTheDialog) {
    // At 100 ms the statement ends before the dialog may appear. The dialog object must still be
    // created, never be shown, and be gone afterwards.
    const QString sql = StatementOf(100);
    bool created = false;
    bool shown = false;
    EXPECT_EQ(RunWatched(sql,
                         [&](qint64) {
                             // Both flags latch: one tick that sees the dialog is enough, and a
                             // later tick cannot clear them.
                             created = created || fWindow.CancelDialog() != nullptr;
                             shown = shown || (fWindow.CancelDialog() && fWindow.CancelDialog()->isVisible());
                         }),
              QString());
    EXPECT_TRUE(created);
    EXPECT_FALSE(shown);
    EXPECT_EQ(fWindow.CancelDialog(), nullptr);
    EXPECT_TRUE(fWindow.isEnabled());
}

TEST_F(CancelDialogTest, LongStatementDisablesOnlyWhatWasEnabledAndBlocksClicks) {
    QWidget other;
    other.show();
    QWidget disabledBefore;
    disabledBefore.show();
    disabledBefore.setEnabled(false);
    // At 2000 ms the statement runs long enough for the dialog to show, so the checks below see it
    // shown.
    const QString sql = StatementOf(2000);

    qint64 shownAt = -1;
    bool othersDisabled = true;
    bool clickedWhileShown = false;
    EXPECT_EQ(RunWatched(sql,
                         [&](qint64 aElapsed) {
                             TCancelDialog *dialog = fWindow.CancelDialog();
                             if (!dialog || !dialog->isVisible())
                                 return;
                             // The first tick with the dialog visible records its time, which must
                             // be no earlier than ShowAfterMs.
                             if (shownAt < 0)
                                 shownAt = aElapsed;
                             // This must hold on every tick while the dialog shows, both for the
                             // main window and for an unrelated top-level widget.
                             othersDisabled = othersDisabled && !fWindow.isEnabled() && !other.isEnabled();
                             if (!clickedWhileShown) {
                                 clickedWhileShown = true;
                                 // Exactly one click on Next while the dialog shows. The wizard
                                 // still being on Welcome afterwards proves the click was not
                                 // handled.
                                 MouseClick(fWindow.Wizard().Button(TWizardButton::Next));
                             }
                         }),
              QString());
    EXPECT_GE(shownAt, TCancelDialog::ShowAfterMs);
    EXPECT_TRUE(clickedWhileShown);
    EXPECT_TRUE(othersDisabled);
    EXPECT_EQ(fWindow.Wizard().ActivePage(), TWizardPageId::Welcome);
    // Afterwards everything is as before.
    EXPECT_EQ(fWindow.CancelDialog(), nullptr);
    EXPECT_TRUE(fWindow.isEnabled());
    EXPECT_TRUE(other.isEnabled());
    // A widget disabled before the run stays disabled: only what was enabled gets enabled again.
    EXPECT_FALSE(disabledBefore.isEnabled());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(CancelDialogTest, AbbruchInterruptsTheStatement) {
    // A 20-second statement must end in under 10 s once Abbruch is clicked, failing with
    // "interrupted".
    const QString sql = StatementOf(20000);
    const QString error = RunWatched(sql, [&](qint64) {
        TCancelDialog *dialog = fWindow.CancelDialog();
        // CancelPressed keeps later ticks from clicking again, so the button is pressed once.
        if (dialog && dialog->isVisible() && !dialog->CancelPressed())
            MouseClick(dialog->CancelButton());
    });
    EXPECT_EQ(error, QStringLiteral("interrupted"));
    EXPECT_LT(fElapsed, 10000);
    EXPECT_EQ(fWindow.CancelDialog(), nullptr);
    EXPECT_TRUE(fWindow.isEnabled());
}

TEST_F(CancelDialogTest, ClosingTheFrameHidesWithoutCancelling) {
    const QString sql = StatementOf(1500);
    int closes = 0;
    int showsAfterClose = 0;
    bool wasHidden = false;
    EXPECT_EQ(RunWatched(sql,
                         [&](qint64) {
                             TCancelDialog *dialog = fWindow.CancelDialog();
                             if (!dialog)
                                 return;
                             // On the first visible tick the frame is closed once; afterwards the
                             // dialog must be hidden while the window is enabled again.
                             if (dialog->isVisible() && closes == 0) {
                                 dialog->close();
                                 ++closes;
                                 wasHidden = !dialog->isVisible() && fWindow.isEnabled();
                             } else if (dialog->isVisible() && closes == 1) {
                                 // Ticks after the close that find the dialog visible again count
                                 // as shows. More than zero means it came back while the statement
                                 // kept running. The empty error shows the statement was not
                                 // cancelled.
                                 ++showsAfterClose;
                             }
                         }),
              QString());
    EXPECT_EQ(closes, 1);
    EXPECT_TRUE(wasHidden);
    EXPECT_GT(showsAfterClose, 0);
}

TEST_F(CancelDialogTest, OneDialogPerWindowAndClosingWaitsForTheStatement) {
    // A second start while a dialog exists re-arms it.
    fWindow.DatabaseStartCmd(nullptr);
    TCancelDialog *first = fWindow.CancelDialog();
    ASSERT_NE(first, nullptr);
    fWindow.DatabaseStartCmd(nullptr);
    EXPECT_EQ(fWindow.CancelDialog(), first);
    // Closing is refused while a statement runs.
    EXPECT_FALSE(fWindow.close());
    EXPECT_TRUE(fServices.fMessages.empty());
    // The matching end removes the dialog. A second end, and a scope with nothing run in it, leave
    // no dialog behind.
    fWindow.DatabaseEndCmd(nullptr);
    EXPECT_EQ(fWindow.CancelDialog(), nullptr);
    // An end without a dialog (no statement ran) changes nothing.
    fWindow.DatabaseEndCmd(nullptr);
    { TWaitDialogScope scope(Project()); }
    EXPECT_EQ(fWindow.CancelDialog(), nullptr);
}

} // namespace
