#pragma once

#include <QString>
#include <QStringList>

#include <stdexcept>

class ESQLite3Error;
class TSQLite3Database;

// A project file the store refuses or cannot use, told in German: what
// happened to which file and what the user can do.
class EStorageFailure : public std::runtime_error {
public:
    explicit EStorageFailure(const QString &aMessage);
    QString Message() const { return fMessage; }

private:
    QString fMessage;
};

// What a failure of SQLite means for its file, by the primary result code;
// None for the failures that are no trouble of the file (a cancel, a
// constraint, a statement of the program).
enum class TStorageTrouble { None, Full, ReadOnly, CannotOpen, Damaged, InUse, Unreadable };
TStorageTrouble StorageTroubleOf(const ESQLite3Error &aError);
// Whether the statement was stopped through the progress handler.
bool IsInterrupt(const ESQLite3Error &aError);

// SQLite's quick check of an open file: {"ok"} for a sound file, else its
// first aMaxFindings findings. A file too damaged to be checked raises.
QStringList QuickCheckFindings(TSQLite3Database &aDatabase, int aMaxFindings = 5);
bool QuickCheckPasses(TSQLite3Database &aDatabase);

// The one place where SQLite's failures become German for the user: full
// disk, read-only file or folder, damaged file, file in use, unreadable disk.
// The text names the file (aFile, else the failing connection's file) and
// says what to do; SQLite's own text follows as the detail. Empty for the
// failures that are no trouble of the file (a cancel, a constraint, a
// statement of the program): they keep their own text.
QString StorageFailureText(const ESQLite3Error &aError, const QString &aFile = {});

// The text the user reads for any failure: StorageFailureText where it
// applies, otherwise the exception's own text.
QString UserErrorText(const std::exception &aError, const QString &aFile = {});

// Texts for what the store finds before SQLite does.
QString MissingFileText(const QString &aFile);
QString EmptyProjectFileText(const QString &aFile);
QString ProjectFileInUseText(const QString &aFile);
// aFindings: what SQLite's check of the file reported.
QString DamagedFileText(const QString &aFile, const QString &aFindings);

// Why the projects database cannot be used, and what the user reads for it:
// the text names the file and says that the project files are not touched;
// aDetail (what the system or SQLite said) follows it.
enum class TProjectDatabaseTrouble { InUse, Damaged, ReadOnly, Unavailable };
TProjectDatabaseTrouble ProjectDatabaseTroubleOf(const ESQLite3Error &aError);
QString ProjectDatabaseFailureText(TProjectDatabaseTrouble aTrouble, const QString &aFile,
                                   const QString &aDetail = {});
