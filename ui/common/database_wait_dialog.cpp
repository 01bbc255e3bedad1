/*
 * A busy dialog for a running database statement, and a session that shows it only once the
 * statement has run for kDelayMs. The caller is expected to call Idle repeatedly while the
 * statement runs. Each call pumps the event loop and reports whether cancel was pressed. The
 * session owns the dialog it creates and deletes it when it is destroyed.
 */
#include "common/database_wait_dialog.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

TDatabaseWaitDialog::TDatabaseWaitDialog(QWidget *aParent) : QDialog(aParent) {
    setWindowTitle(QStringLiteral("Datenbankabfrage"));
    setWindowModality(Qt::ApplicationModal);
    // Closing the window would leave the statement running unseen.
    setWindowFlags((windowFlags() | Qt::CustomizeWindowHint) & ~Qt::WindowCloseButtonHint);

    auto *label = new QLabel(QStringLiteral("Die Abfrage wird ausgeführt, bitte warten ..."), this);
    auto *busy = new QProgressBar(this);
    // A range of 0 to 0 makes the bar an endless busy indicator, since the statement reports no
    // progress.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    auto *buttons = new QDialogButtonBox(this);
    QPushButton *cancel = buttons->addButton(QStringLiteral("Abbrechen"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("btnCancel"));
    // The click only sets the flag that Idle reports. Disabling the button shows that a second
    // click changes nothing.
    connect(cancel, &QPushButton::clicked, this, [this, cancel] {
        fCancelRequested = true;
        cancel->setEnabled(false);
    });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(busy);
    layout->addWidget(buttons);
    setMinimumWidth(320);
}

TDatabaseWaitSession::TDatabaseWaitSession(QWidget *aParent) : fParent(aParent) {
    fClock.start();
}

TDatabaseWaitSession::~TDatabaseWaitSession() {
    delete fDialog;
}

bool TDatabaseWaitSession::Idle() {
    // The dialog is created once. For example, with calls at 100 ms and 300 ms, the first shows
    // nothing and the second creates and shows the dialog.
    if (!fDialog && fClock.elapsed() >= kDelayMs) {
        fDialog = new TDatabaseWaitDialog(fParent);
        fDialog->show();
    }
    // Before the dialog is up a click could start a second statement.
    QApplication::processEvents(fDialog ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    // This can be true only once the dialog is shown, so a statement shorter than kDelayMs can
    // never be cancelled.
    return fDialog && fDialog->CancelRequested();
}
