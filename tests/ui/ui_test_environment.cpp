/*
 * Redirects three environment variables to folders inside a temporary root for the object's
 * lifetime and restores them afterwards. Also provides the screenshot folder and a wait for a
 * window to reach its layout's minimum size.
 */
#include "ui_test_environment.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTimer>
#include <QWidget>

UiTestEnvironment::UiTestEnvironment() {
    const std::pair<const char *, QString> variables[] = {
        {"XDG_DATA_HOME", DataHome()}, {"XDG_RUNTIME_DIR", RuntimeDir()}, {"TEMP", TempDir()}};
    for (const auto &[name, value] : variables) {
        // Recording whether the variable was set, as well as its value, lets the destructor unset
        // a variable that did not exist before instead of leaving it set to an empty value.
        fSaved[name] = {qEnvironmentVariableIsSet(name), qgetenv(name)};
        QDir().mkpath(value);
        qputenv(name, value.toLocal8Bit());
    }
    // Limits the runtime folder to its owner, i.e. mode 0700.
    QFile::setPermissions(RuntimeDir(),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

UiTestEnvironment::~UiTestEnvironment() {
    for (const auto &[name, saved] : fSaved) {
        if (saved.first)
            qputenv(name.constData(), saved.second);
        else
            qunsetenv(name.constData());
    }
}

QString ScreenshotFolder() {
    const QString folder = QStringLiteral(VETAK_TEST_BINARY_DIR "/../../artefacts/screenshots");
    QDir().mkpath(folder);
    return QDir(folder).absolutePath();
}

void SettleWindow(QWidget &aWidget) {
    const QWidget &window = *aWidget.window();
    // A shown window's layout has set its minimum size.
    auto laidOut = [&] {
        return window.width() >= window.minimumWidth() && window.height() >= window.minimumHeight();
    };
    // The guard only ends a wait that would never end; the test then fails
    // on the cut-off captions.
    QTimer guard;
    guard.setSingleShot(true);
    guard.start(30000);
    while (!laidOut() && guard.isActive())
        QApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    // One more pass handles the events still pending once the size has been reached.
    QApplication::processEvents();
}
