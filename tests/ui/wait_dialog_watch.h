#pragma once

// Watches the wait dialogs of the open project while it lives. The statement
// whose dialog tells of the given work is held in its progress call until the
// dialog is due, so that the dialog shows however fast the machine is; a
// dialog of other work shows only when its statement is slow. Each dialog
// shown is handed to the callback, with whether it is of that work.

#include <QString>
#include <QTimer>

#include <functional>

class TCancelDialog;

class WaitDialogWatch {
public:
    using Shown = std::function<void(TCancelDialog &aDialog, bool aOfTheWork)>;

    WaitDialogWatch(const QString &aWork, Shown aShown);
    ~WaitDialogWatch();
    WaitDialogWatch(const WaitDialogWatch &) = delete;
    WaitDialogWatch &operator=(const WaitDialogWatch &) = delete;

private:
    void Look();

    QString fWork;
    Shown fShown;
    QTimer fTimer;
};
