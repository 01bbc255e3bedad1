#include "shell/failure_log.h"

#include "messages/ade_message_server.h"
#include "project/storage_failure.h"
#include "shell/host.h"

namespace {

QString FailureLogText(const std::exception_ptr &aError, const QString &aFailed, const QString &aFile) {
    // The texts of the window's error dialog.
    QString text;
    try {
        std::rethrow_exception(aError);
    } catch (const std::exception &error) {
        text = UserErrorText(error);
    } catch (...) {
        text = QStringLiteral("Unbekannter Fehler");
    }
    if (!aFile.isEmpty() && text.contains(u'"' + aFile + u'"'))
        return text;
    return aFailed + QStringLiteral(": ") + text;
}

} // namespace

void LogFailure(TUiHost &aHost, const std::exception_ptr &aError, const QString &aFailed,
                const QString &aFile) {
    LogFailure(aHost, FailureLogText(aError, aFailed, aFile));
}

void LogFailure(TUiHost &aHost, const QString &aText) {
    AddMessage(aText, 0, TADEMessageState::msFailed);
    aHost.RefreshMessages();
}
