#pragma once

#include "connection/sqlite3_database.h"
#include "connection/sqlite3_exception.h"

#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Lets GoogleTest print texts in failure messages.
void PrintTo(const QString &aText, std::ostream *aStream);

// The message of the exception of type E that aAction raises, or a marker
// text when it raises none.
template <typename E>
QString ThrownMessage(const std::function<void()> &aAction) {
    try {
        aAction();
    } catch (const E &error) {
        return ExceptionMessage(error);
    }
    return QStringLiteral("<no exception>");
}

// A real SQLite file in a temporary folder, opened for each test.
class SQLiteFileTest : public ::testing::Test {
protected:
    void SetUp() override;

    QString FilePath(const QString &aName) const { return fDir.filePath(aName); }
    // The single value of a one-row query, as text (NULL as "<null>").
    QString Scalar(const QString &aSQL);
    // The same through a second connection, so that what reached the file is seen.
    QString ScalarFromFile(const QString &aSQL);

    QTemporaryDir fDir;
    TSQLite3Database fDb;
};
