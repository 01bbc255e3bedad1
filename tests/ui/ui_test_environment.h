#pragma once

// Temporary XDG_DATA_HOME, XDG_RUNTIME_DIR (0700) and TEMP folders for one
// test, so the window's projects database and lock file never touch the
// user's own; the earlier values come back afterwards.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

#include <map>

class QWidget;

class UiTestEnvironment {
public:
    UiTestEnvironment();
    ~UiTestEnvironment();
    UiTestEnvironment(const UiTestEnvironment &) = delete;
    UiTestEnvironment &operator=(const UiTestEnvironment &) = delete;

    QString Root() const { return fRoot.path(); }
    QString DataHome() const { return fRoot.path() + QStringLiteral("/data"); }
    QString RuntimeDir() const { return fRoot.path() + QStringLiteral("/runtime"); }
    QString TempDir() const { return fRoot.path() + QStringLiteral("/temp"); }
    // The folder where projects are created by default.
    QString ProjectsFolder() const { return DataHome() + QStringLiteral("/veTAK/Database"); }

private:
    QTemporaryDir fRoot;
    std::map<QByteArray, std::pair<bool, QByteArray>> fSaved;
};

// Where screenshots of a test are kept as artefacts (inside the build tree).
QString ScreenshotFolder();

// Handles the window system's events until aWidget's window has the least
// size its layout set, then what is left: on a busy X server the size asked for
// may come after an older one, and a picture taken between shows the window
// as a blank 100 by 30 pixels.
void SettleWindow(QWidget &aWidget);
