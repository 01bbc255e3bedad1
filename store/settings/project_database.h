#pragma once

// The one database per user that lists his projects and holds his own
// comparison matrices: veTAK<prefix>v2.sdb in the application-data folder,
// encrypted with SQLCipher under a fixed password and held in exclusive locking
// mode for as long as the object lives.

#include <QString>

#include <memory>

class TSQLite3Database;
class TSQLiteMemDataset;

class TProjectDatabase {
public:
    // Creates the folder and the file when missing, encrypts a verified plain
    // file of that name, completes and upgrades the tables in one transaction
    // and opens Projects. Raises "Projektdatenbank konnte nicht erstellt oder
    // geöffnet werden!" when the file cannot be opened with the password (other
    // key, damaged, held by another program); errors while completing the tables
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

    static constexpr int CurrentVersion = 1;
    static constexpr const char *OpenErrorText =
        "Projektdatenbank konnte nicht erstellt oder geöffnet werden!";

private:
    // False when the file is no database under the password (a candidate for
    // encryption); raises the open error for every other failure.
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
