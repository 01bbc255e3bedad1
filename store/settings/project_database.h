#pragma once

// The one database per user that lists his projects and holds his own
// comparison matrices: veTAK<prefix>v2.sdb in the application-data folder,
// encrypted with SQLCipher under a fixed password and held in exclusive locking
// mode for as long as the object lives.

#include "settings/project_database_error.h"

#include <QString>

#include <memory>

class TSQLite3Database;
class TSQLiteMemDataset;

class TProjectDatabase {
public:
    // Creates the folder and the file when missing, encrypts a verified plain
    // file of that name, completes and upgrades the tables in one transaction
    // and opens Projects. Raises EProjectDatabaseError naming the file when it
    // is held by another program, damaged (or under another key), or
    // write-protected; other errors while completing the tables (a full disk)
    // pass on unchanged.
    explicit TProjectDatabase(const QString &aPrefix = QString());
    ~TProjectDatabase();
    TProjectDatabase(const TProjectDatabase &) = delete;
    TProjectDatabase &operator=(const TProjectDatabase &) = delete;

    QString ProjectFile() const { return fProjectFile; }
    TSQLite3Database &Database() const { return *fDatabase; }
    // The table PROJECTS; inserts, edits and deletes go straight to the table.
    TSQLiteMemDataset &Projects() const { return *fProjects; }
    // PRJFILENAME of the current project row; empty when there is none.
    QString Filename() const;

    // $XDG_DATA_HOME (default ~/.local/share) followed by "/veTAK".
    static QString ApplicationDataFolder();
    // The file of the projects database with aPrefix.
    static QString FileName(const QString &aPrefix = QString());
    // Renames a damaged projects database (with its journal) beside itself
    // to "...-beschaedigt-<date>-<time>.sdb", so that the next start makes a
    // new one; returns the new name. Raises EProjectDatabaseError when the
    // file cannot be renamed.
    static QString SetAside(const QString &aPrefix = QString());

    static constexpr int CurrentVersion = 1;

private:
    [[noreturn]] void Raise(EProjectDatabaseError::TKind aKind, const QString &aDetail = QString()) const;
    // False when the file is no database under the password (a candidate for
    // encryption); raises EProjectDatabaseError for every other failure and
    // for a file that fails SQLite's quick check.
    bool OpenEncrypted();
    // A file whose header and contents check out as an unencrypted SQLite database.
    bool IsPlainDatabase() const;
    // Writes an encrypted copy beside the file and renames it over the file;
    // the original stays as it was on any failure.
    void EncryptPlainFile();
    void CompleteSchema();

    QString fProjectFile;
    std::unique_ptr<TSQLite3Database> fDatabase;
    std::unique_ptr<TSQLiteMemDataset> fProjects;
};
