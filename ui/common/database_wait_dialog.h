#pragma once

#include "database/database_prompts.h"

#include <QDialog>
#include <QElapsedTimer>
#include <QPointer>

// Shown while a database statement runs: a text and "Abbrechen".
// Application-modal, so nothing else can be started meanwhile.
class TDatabaseWaitDialog : public QDialog {
public:
    explicit TDatabaseWaitDialog(QWidget *aParent = nullptr);
    bool CancelRequested() const { return fCancelRequested; }

private:
    bool fCancelRequested = false;
};

// One statement's wait: the dialog appears only when the statement takes
// longer than kDelayMs; until then events are processed without user input.
class TDatabaseWaitSession : public IADEWaitSession {
public:
    static constexpr int kDelayMs = 250;

    explicit TDatabaseWaitSession(QWidget *aParent = nullptr);
    ~TDatabaseWaitSession() override;
    bool Idle() override;

    // The dialog while it is shown, else nullptr.
    TDatabaseWaitDialog *Dialog() const { return fDialog; }

private:
    QPointer<QWidget> fParent;
    QPointer<TDatabaseWaitDialog> fDialog;
    QElapsedTimer fClock;
};
