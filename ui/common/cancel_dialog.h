#pragma once

// The small window that lets the user stop a long statement on the open
// project. It has no event loop of its own: the running statement drives it
// from SQLite's progress handler. Shown only once a statement has run 250 ms;
// while shown, every other window of the program is disabled.

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

#include <vector>

class QLabel;
class QPushButton;

class TCancelDialog : public QDialog {
    Q_OBJECT

public:
    static constexpr int ShowAfterMs = 250;
    static constexpr int IdleIntervalMs = 25;

    // aOwner: the window the dialog is centred on (not its Qt parent: a
    // disabled parent would disable the dialog too).
    explicit TCancelDialog(QWidget *aOwner);
    ~TCancelDialog() override;

    bool DialogVisible() const { return fDialogVisible; }
    bool CancelPressed() const { return fCancelPressed; }
    QPushButton *CancelButton() const { return fCancelButton; }

    // A new statement starts: the clock runs anew and an earlier click on
    // "Abbruch" is forgotten. A shown dialog stays shown.
    void Rearm();
    // What the running work is and what "Abbruch" does to it; empty: a query.
    void SetWork(const QString &aText);
    QString WorkText() const;
    // At least aTimeout ms have passed since the statement started.
    bool CheckTime(qint64 aTimeout) const;
    // At least aTimeout ms since the last event processing; then restarts that span.
    bool CheckIdle(qint64 aTimeout);

    // One progress call of the running statement: shows the dialog when due,
    // processes pending events now and then. False stops the statement.
    bool Progress();

    // Shows the dialog as the only enabled window and returns at once.
    void ShowNonBlockingModal();
    // Hides it and enables again the windows it disabled itself.
    void CloseDialog();

protected:
    // The frame's close button and Escape hide without cancelling.
    void closeEvent(QCloseEvent *aEvent) override;
    void reject() override;

private:
    QPushButton *fCancelButton = nullptr;
    QLabel *fWork = nullptr;
    QWidget *fOwner = nullptr;
    QElapsedTimer fClock;
    qint64 fLastStartExec = 0;
    qint64 fIdleInterval = 0;
    bool fDialogVisible = false;
    bool fCancelPressed = false;
    bool fCursorSet = false;
    std::vector<QPointer<QWidget>> fWindowList;
    QPointer<QWidget> fActiveWindow;
    QPointer<QWidget> fFocusWidget;
};
