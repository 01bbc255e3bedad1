#include "wait_dialog_watch.h"

#include "common/cancel_dialog.h"

#include <QApplication>
#include <QThread>

WaitDialogWatch::WaitDialogWatch(const QString &aWork, Shown aShown)
    : fWork(aWork), fShown(std::move(aShown)) {
    // At every event processing, which a long statement does from its progress calls.
    fTimer.setInterval(0);
    QObject::connect(&fTimer, &QTimer::timeout, [this] { Look(); });
    fTimer.start();
}

WaitDialogWatch::~WaitDialogWatch() {
    fTimer.stop();
}

void WaitDialogWatch::Look() {
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *wait = qobject_cast<TCancelDialog *>(window);
        if (!wait)
            continue;
        const bool ofTheWork = wait->WorkText().contains(fWork);
        // The statement cannot end meanwhile: it waits for this call to return.
        while (ofTheWork && !wait->DialogVisible() && !wait->CheckTime(TCancelDialog::ShowAfterMs))
            QThread::msleep(5);
        if (wait->DialogVisible())
            fShown(*wait, ofTheWork);
    }
}
