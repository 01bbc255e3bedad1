/*
 * Checks that SystemErrorText and FileErrorText give the user a German sentence ending in a full
 * stop, both for raw errno codes and for a QFile that failed to open.
 */
#include "files/system_error_text.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Whatever the system answers, the user reads the program's German, never
// the system's English text of the code.
TEST(SystemErrorText, NoCodeReachesTheUserInTheSystemsEnglish) {
    for (int code = 1; code < 134; ++code) {
        const QString text = SystemErrorText(code);
        // strerror's text is taken in the local encoding; the German text may not contain it
        // anywhere, not just differ from it.
        const QString english = QString::fromLocal8Bit(std::strerror(code));
        EXPECT_FALSE(text.contains(english)) << code << " " << text.toStdString();
        EXPECT_TRUE(text.endsWith(u'.')) << code << " " << text.toStdString();
    }
}

TEST(SystemErrorText, AQtFileThatFailedIsToldInGerman) {
    QTemporaryDir dir;
    struct Case {
        const char *name;
        QString file;
        const char *reason;
    };
    // Each case makes QFile fail in a different way: no file name at all, or a name that belongs
    // to a folder.
    const Case cases[] = {
        {"no name", QString(), "Es ist kein Dateiname angegeben."},
        {"a folder", dir.path(), "Unter diesem Namen steht ein Ordner, keine Datei."},
    };
    for (const Case &c : cases) {
        QFile file(c.file);
        EXPECT_FALSE(file.open(QIODevice::WriteOnly)) << c.name;
        EXPECT_EQ(FileErrorText(file).toStdString(), c.reason) << c.name;
    }
}

} // namespace
