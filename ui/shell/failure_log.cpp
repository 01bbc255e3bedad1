/*
 * Writes failures to the message log. FailureText turns an exception into a text, and LogFailure
 * adds it as a failed message and refreshes the host's messages. LogFailureOnce, given the log
 * length taken with MessageLogLength before the work, adds its text only when no failed line came
 * since.
 */
#include "shell/failure_log.h"

#include "messages/ade_message_data.h"
#include "messages/ade_message_server.h"
#include "project/storage_failure.h"
#include "shell/host.h"

QString FailureText(const std::exception_ptr &aError, const QString &aFailed, const QString &aFile) {
    // The texts of the window's error dialog.
    QString text;
    try {
        std::rethrow_exception(aError);
    } catch (const std::exception &error) {
        text = UserErrorText(error);
    } catch (...) {
        text = QStringLiteral("Unbekannter Fehler");
    }
    // An error text that already quotes the file stands alone; otherwise it becomes "aFailed:
    // text".
    if (!aFile.isEmpty() && text.contains(u'"' + aFile + u'"'))
        return text;
    return aFailed + QStringLiteral(": ") + text;
}

void LogFailure(TUiHost &aHost, const std::exception_ptr &aError, const QString &aFailed,
                const QString &aFile) {
    LogFailure(aHost, FailureText(aError, aFailed, aFile));
}

void LogFailure(TUiHost &aHost, const QString &aText) {
    AddMessage(aText, 0, TADEMessageState::msFailed);
    aHost.RefreshMessages();
}

int MessageLogLength() {
    const TADEMessageServer *log = GetMessageServer();
    // Without a message server the length counts as 0.
    return log ? log->Count() : 0;
}

void LogFailureOnce(TUiHost &aHost, int aLength, const QString &aText) {
    const TADEMessageServer *log = GetMessageServer();
    // Index 0 is the newest line.
    for (int i = 0; log && i < log->Count() - aLength; ++i)
        if (log->GetItem(i)->State() == TADEMessageState::msFailed)
            return;
    LogFailure(aHost, aText);
}
