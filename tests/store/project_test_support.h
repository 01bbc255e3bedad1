#pragma once

#include "project/dedup_database.h"
#include "sqlite_test_support.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>

#include <gtest/gtest.h>

// Reads and writes a project file through its own plain SQLite connection, so
// what the tests see is what reached the file, not what the layer under test holds.

// Runs an SQL script; fails the test on an error.
void RunFileScript(const QString &aFile, const QString &aSQL);
// The rows of a query, each as its values joined with "|" (NULL as "<null>").
QStringList FileRows(const QString &aFile, const QString &aSQL);
// The first value of the first row ("<no row>" without one).
QString FileScalar(const QString &aFile, const QString &aSQL);
// A script of tests/store/fixtures.
QString FixtureScript(const QString &aName);
// The file as SQL text, through the SQLite command-line tool.
QString FileDump(const QString &aFile);
// Members whose head row is gone and heads without members ("member 5", "head 4").
QStringList BrokenGroups(const QString &aFile);

// The text the user reads for what aAction raised ("<kein Fehler>" when it did not).
QString UserText(const std::function<void()> &aAction);

// A temporary folder with one project file and a TDedupDatabase for it.
class ProjectFileTest : public ::testing::Test {
protected:
    void SetUp() override;

    QString ProjectFile() const { return fDir.filePath(QStringLiteral("projekt.sdb")); }
    // Opens ProjectFile() through fProject (creating it when missing).
    void OpenProject();
    void CloseProject() { fProject.Close(); }
    // TABLE01 with its fixed columns plus the given extra definitions, created
    // in the file while the project is closed.
    void CreateTable01(const QString &aFile, const QStringList &aExtraColumns = {});
    // A current project with two imports: 1 "kunden.csv" (pool A, prio 2, four
    // addresses) and 2 "Altbestand" (pool B, prio 1, four addresses), their
    // field map, and two state values. Left open.
    void CreateTwoImportProject();

    QStringList Rows(const QString &aSQL) const { return FileRows(ProjectFile(), aSQL); }
    QString Scalar(const QString &aSQL) const { return FileScalar(ProjectFile(), aSQL); }

    QTemporaryDir fDir;
    TDedupDatabase fProject;
};
