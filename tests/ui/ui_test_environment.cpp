#include "ui_test_environment.h"

#include <QDir>
#include <QFile>

UiTestEnvironment::UiTestEnvironment() {
    const std::pair<const char *, QString> variables[] = {
        {"XDG_DATA_HOME", DataHome()}, {"XDG_RUNTIME_DIR", RuntimeDir()}, {"TEMP", TempDir()}};
    for (const auto &[name, value] : variables) {
        fSaved[name] = {qEnvironmentVariableIsSet(name), qgetenv(name)};
        QDir().mkpath(value);
        qputenv(name, value.toLocal8Bit());
    }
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
