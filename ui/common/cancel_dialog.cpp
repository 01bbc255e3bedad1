/*
 * Lets long-running work be cancelled without an event loop of its own: the work calls Progress
 * repeatedly, and Progress shows the dialog once ShowAfterMs have passed since Rearm, reports a
 * click on the cancel button as false, and processes pending events at most every IdleIntervalMs.
 * ShowNonBlockingModal disables every other visible, enabled top-level window and sets an override
 * cursor, remembering the active window and focus widget; CloseDialog undoes exactly that and is
 * called from the destructor, close event, reject and any exception inside Progress. All timing is
 * measured against one clock, fClock, started in the constructor.
 */
#include "common/cancel_dialog.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QScreen>
#include <QWindow>

#include <stdexcept>

TCancelDialog::TCancelDialog(QWidget *aOwner)
    : QDialog(nullptr, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), fOwner(aOwner) {
    setWindowTitle(QStringLiteral("veTAK arbeitet!"));
    QFont dialogFont;
    dialogFont.setFamilies(
        {QStringLiteral("Arial"), QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")});
    dialogFont.setPixelSize(13);
    setFont(dialogFont);

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 6, 8, 6);
    // Any busy animation serves; an endless bar moves by itself whenever
    // events are processed.
    auto *animation = new QProgressBar(this);
    animation->setRange(0, 0);
    animation->setTextVisible(false);
    animation->setFixedSize(32, 14);
    layout->addWidget(animation);
    fWork = new QLabel(this);
    layout->addWidget(fWork, 1);
    SetWork(QString());
    fCancelButton = new QPushButton(QStringLiteral("Abbruch"), this);
    fCancelButton->setMinimumSize(75, 25);
    fCancelButton->setAutoDefault(false);
    layout->addWidget(fCancelButton);
    // The click only sets a flag; the work sees it at its next Progress call.
    connect(fCancelButton, &QPushButton::clicked, this, [this] { fCancelPressed = true; });
    setMinimumSize(241, 48);

    // Started before Rearm so that Rearm reads a running clock.
    fClock.start();
    Rearm();
}

TCancelDialog::~TCancelDialog() {
    CloseDialog();
}

void TCancelDialog::Rearm() {
    fCancelPressed = false;
    fLastStartExec = fClock.elapsed();
    // The idle span starts with the work: after Rearm at 1000 ms, a Progress call at 1010 does
    // nothing, one at 1030 processes events and moves the span to 1030, and one at 1250 shows the
    // dialog.
    fIdleInterval = fLastStartExec;
}

void TCancelDialog::SetWork(const QString &aText) {
    // A longer text wraps at a width that keeps the dialog small.
    fWork->setWordWrap(!aText.isEmpty());
    fWork->setMinimumWidth(aText.isEmpty() ? 0 : 360);
    fWork->setText(aText.isEmpty() ? QStringLiteral("Abfrage läuft .....") : aText);
    // Resized only while shown; ShowNonBlockingModal sizes it when it appears.
    if (fDialogVisible)
        adjustSize();
}

QString TCancelDialog::WorkText() const {
    return fWork->text();
}

bool TCancelDialog::CheckTime(qint64 aTimeout) const {
    return fClock.elapsed() >= fLastStartExec + aTimeout;
}

bool TCancelDialog::CheckIdle(qint64 aTimeout) {
    const qint64 now = fClock.elapsed();
    if (now < fIdleInterval + aTimeout)
        return false;
    fIdleInterval = now;
    return true;
}

bool TCancelDialog::Progress() {
    bool result = true;
    try {
        if (!fDialogVisible && CheckTime(ShowAfterMs))
            ShowNonBlockingModal();
        // A click counts only while the dialog is shown; a hidden dialog never stops the work.
        if (fDialogVisible)
            result = !fCancelPressed;
        if (CheckIdle(IdleIntervalMs)) {
            // Until the dialog is shown no window is disabled yet: user input
            // waits, so no click can start a statement from inside this handler.
            QApplication::processEvents(fDialogVisible ? QEventLoop::AllEvents
                                                       : QEventLoop::ExcludeUserInputEvents);
        }
    } catch (...) {
        // Any failure, such as the logic_error from ShowNonBlockingModal, hides the dialog and
        // stops the work.
        CloseDialog();
        return false;
    }
    return result;
}

void TCancelDialog::ShowNonBlockingModal() {
    if (fDialogVisible)
        return;
    if (isVisible() || !isEnabled() || isModal())
        throw std::logic_error("Sichtbares Fenster kann nicht in modales geändert werden");
    // A widget holding the mouse grab would keep receiving mouse input although its window is
    // about to be disabled.
    if (QWidget *grabber = QWidget::mouseGrabber())
        grabber->releaseMouse();

    // Kept as QPointer, so a window deleted meanwhile is simply skipped on restore.
    fActiveWindow = QApplication::activeWindow();
    fFocusWidget = QApplication::focusWidget();
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    fCursorSet = true;
    // From here on CloseDialog undoes what was done, also after a failure below.
    fDialogVisible = true;

    fWindowList.clear();
    for (QWidget *window : QApplication::topLevelWidgets()) {
        // Windows already disabled are left out, so CloseDialog re-enables only those disabled
        // here.
        if (window == this || !window->isVisible() || !window->isEnabled())
            continue;
        window->setEnabled(false);
        fWindowList.emplace_back(window);
    }

    adjustSize();
    // Kept above its owner by the window manager, without a taskbar entry of its own.
    if (fOwner != nullptr && fOwner->window()->windowHandle() != nullptr) {
        // Creates the native window so that windowHandle() below is not null.
        winId();
        windowHandle()->setTransientParent(fOwner->window()->windowHandle());
    }
    const QRect area =
        fOwner != nullptr && fOwner->isVisible() ? fOwner->frameGeometry() : screen()->availableGeometry();
    move(area.center() - rect().center());
    show();
    raise();
    activateWindow();
}

void TCancelDialog::CloseDialog() {
    if (!fDialogVisible)
        return;
    // Cleared first, so a nested call (close event during hide) returns at once.
    fDialogVisible = false;
    hide();
    if (fCursorSet) {
        QApplication::restoreOverrideCursor();
        fCursorSet = false;
    }
    for (const QPointer<QWidget> &window : fWindowList)
        if (window)
            window->setEnabled(true);
    fWindowList.clear();
    if (fActiveWindow)
        fActiveWindow->activateWindow();
    if (fFocusWidget)
        fFocusWidget->setFocus();
    fActiveWindow = nullptr;
    fFocusWidget = nullptr;
}

void TCancelDialog::closeEvent(QCloseEvent *aEvent) {
    CloseDialog();
    aEvent->accept();
}

// Does not call QDialog::reject, so no dialog result is set and the work is not cancelled.
void TCancelDialog::reject() {
    CloseDialog();
}
