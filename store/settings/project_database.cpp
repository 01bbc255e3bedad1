#include "settings/project_database.h"

#include "connection/sqlcipher_library.h"
#include "connection/sqlite3_database.h"
#include "connection/sqlite3_exception.h"
#include "connection/sqlite_transaction.h"
#include "datasets/sqlite_mem_dataset.h"
#include "settings/vetak_thresholds.h"
#include "statements/sqlite3_command.h"
#include "statements/sqlite3_resultset.h"

#include <QDir>
#include <QFile>

#include <cstdio>
#include <stdexcept>

namespace {

// A fixed password: it keeps the file from being read by any SQLite tool, but
// anyone with the program can open it.
const QByteArray kPassword = QByteArrayLiteral("h7&dK2RbN4wF8");

const QString kCreateVersion = QStringLiteral(
    "CREATE TABLE VERSION(VERID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, VERNO INTEGER NOT NULL, "
    "VERNAME NVARCHAR(255) NOT NULL)");
// PRJFILENAME is declared TEST, as older files have it.
const QString kCreateProjects = QStringLiteral(
    "CREATE TABLE PROJECTS(PRJID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, PRJNAME NVARCHAR(255) NOT NULL, "
    "PRJCREATED FLOAT NOT NULL, PRJFILENAME TEST NOT NULL, PRJSTATE INTEGER)");
const QString kCreateConfig = QStringLiteral(
    "CREATE TABLE CONFIG(CFGID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, CFGPROJECTID INTEGER NOT NULL, "
    "CFGSECTION NVARCHAR(255) NULL, CFGNAME NVARCHAR(255) NOT NULL, CFGVALUE NVARCHAR(255) NOT NULL)");

const QByteArray kPlainHeader("SQLite format 3\0", 16);

[[noreturn]] void RaiseOpenError() {
    throw std::runtime_error(TProjectDatabase::OpenErrorText);
}

bool QuickCheckPasses(TSQLite3Database &aDatabase) {
    std::unique_ptr<TSQLite3Resultset> check = aDatabase.RunQuery(QStringLiteral("PRAGMA quick_check"));
    return check && !check->Eof() && check->Fields(0).AsString() == QLatin1String("ok");
}

} // namespace

QString TProjectDatabase::ApplicationDataFolder() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // The XDG rule: a relative path is ignored.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/veTAK");
}

TProjectDatabase::TProjectDatabase(const QString &aPrefix) {
    const QString folder = ApplicationDataFolder();
    if (!QDir().mkpath(folder))
        RaiseOpenError();
    fProjectFile = folder + QLatin1Char('/') + aPrefix + QStringLiteral("veTAKv2.sdb");

    fDatabase = std::make_unique<TSQLite3Database>(TSQLCipherLibrary::Instance().Api());
    if (!OpenEncrypted()) {
        if (!IsPlainDatabase())
            RaiseOpenError();
        try {
            EncryptPlainFile();
        } catch (const std::exception &) {
            RaiseOpenError();
        }
        if (!OpenEncrypted())
            RaiseOpenError();
    }
    try {
        CompleteSchema();
    } catch (const ESQLite3Error &e) {
        // Another program that started at the same moment won the file.
        const int code = e.ErrorCode() & 0xFF;
        if (code == SQLITE_BUSY || code == SQLITE_LOCKED)
            RaiseOpenError();
        throw;
    }
    fProjects = std::make_unique<TSQLiteMemDataset>(nullptr, *fDatabase, QStringLiteral("PROJECTS"),
                                                    QStringLiteral("PRJID"));
}

TProjectDatabase::~TProjectDatabase() {
    fProjects.reset();
    fDatabase.reset();
}

QString TProjectDatabase::Filename() const {
    if (!fProjects || fProjects->IsEmpty())
        return {};
    return fProjects->FieldByName(QStringLiteral("PRJFILENAME")).AsString();
}

bool TProjectDatabase::OpenEncrypted() {
    const TSQLCipherLibrary &cipher = TSQLCipherLibrary::Instance();
    try {
        // A missing file is created here and gets its tables in CompleteSchema.
        fDatabase->OpenDatabase(fProjectFile);
        cipher.ApplyKey(*fDatabase, kPassword);
        fDatabase->RunQuery(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE"));
        // SQLCipher reads and authenticates the first page only now.
        fDatabase->RunQuery(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        return true;
    } catch (const ESQLite3Error &e) {
        fDatabase->Close();
        if ((e.ErrorCode() & 0xFF) == SQLITE_NOTADB)
            return false;
    } catch (const std::exception &) {
        fDatabase->Close();
    }
    RaiseOpenError();
}

bool TProjectDatabase::IsPlainDatabase() const {
    QFile file(fProjectFile);
    if (!file.open(QIODevice::ReadOnly) || file.read(kPlainHeader.size()) != kPlainHeader)
        return false;
    file.close();
    try {
        // Without a key SQLCipher reads plain SQLite files.
        TSQLite3Database plain(TSQLCipherLibrary::Instance().Api());
        plain.OpenDatabase(fProjectFile);
        return QuickCheckPasses(plain);
    } catch (const std::exception &) {
        return false;
    }
}

void TProjectDatabase::EncryptPlainFile() {
    const TSQLCipherLibrary &cipher = TSQLCipherLibrary::Instance();
    const QString temp = fProjectFile + QStringLiteral(".encrypting");
    auto removeTemp = [&temp] {
        QFile::remove(temp);
        QFile::remove(temp + QStringLiteral("-journal"));
    };
    removeTemp(); // left over from an interrupted attempt
    try {
        {
            TSQLite3Database plain(cipher.Api());
            plain.OpenDatabase(fProjectFile);
            TSQLite3Command attach(plain);
            // The key stays a literal: a bound text would reach SQLCipher as UTF-16
            // bytes, not as the key the file is opened with later.
            attach.Prepare(QStringLiteral("ATTACH DATABASE :file AS encrypted KEY ") +
                           TSQLite3Database::QuoteString(QString::fromLatin1(kPassword)));
            attach.ParamByName(QStringLiteral("file"))->SetAsString(temp);
            attach.Execute();
            cipher.ApplyAttachedSettings(plain, QStringLiteral("encrypted"));
            plain.RunQuery(QStringLiteral("SELECT sqlcipher_export('encrypted')"));
            plain.DetachDatabase(QStringLiteral("encrypted"));
            plain.Close();
        }
        {
            TSQLite3Database check(cipher.Api());
            check.OpenDatabase(temp);
            cipher.ApplyKey(check, kPassword);
            if (!QuickCheckPasses(check))
                throw std::runtime_error("The encrypted copy of the projects database does not check out");
            check.Close();
        }
        if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(fProjectFile).constData()) !=
            0)
            throw std::runtime_error("The encrypted projects database could not replace the plain file");
    } catch (...) {
        removeTemp();
        throw;
    }
}

void TProjectDatabase::CompleteSchema() {
    TSQLite3Database &db = *fDatabase;
    // One exclusive transaction: a crash leaves the file as it was, and in
    // exclusive locking mode the lock is then kept, so no second program can
    // use the file while this one has it open.
    TSQLiteTransaction transaction(db, true);
    {
        QStringList tables;
        db.GetTablenames(tables);
        auto missing = [&tables](const char *aTable) {
            return !tables.contains(QLatin1String(aTable), Qt::CaseInsensitive);
        };
        if (missing("VERSION"))
            db.Execute(kCreateVersion);
        if (missing("PROJECTS"))
            db.Execute(kCreateProjects);
        if (missing("CONFIG")) {
            db.Execute(kCreateConfig);
        } else {
            QStringList fields;
            db.GetFieldnames(QStringLiteral("CONFIG"), fields);
            if (!fields.contains(QStringLiteral("CFGSECTION"), Qt::CaseInsensitive))
                db.Execute(QStringLiteral("ALTER TABLE %1 ADD [%2] NVARCHAR(255) NULL")
                               .arg(QStringLiteral("CONFIG"), QStringLiteral("CFGSECTION")));
        }

        qint64 versionId = -1;
        qint64 version = 0;
        {
            std::unique_ptr<TSQLite3Resultset> row =
                db.RunQuery(QStringLiteral("SELECT VERID, VERNO FROM VERSION ORDER BY VERID LIMIT 1"));
            if (row && !row->Eof()) {
                versionId = row->Fields(0).AsInteger();
                version = row->Fields(1).AsInteger();
            }
        }
        if (versionId < 0) {
            db.Execute(QStringLiteral("INSERT INTO VERSION(VERNO, VERNAME) VALUES (0, 'Database')"));
            versionId = db.LastInsertRowID();
        }
        // A file of a later version is left as it is.
        if (version <= CurrentVersion) {
            if (missing("SIMMATRIXHEADER"))
                db.Execute(QString::fromLatin1(TvetakThresholds::CreateHeaderSQL));
            if (missing("SIMMATRIXDETAIL"))
                db.Execute(QString::fromLatin1(TvetakThresholds::CreateDetailSQL));
        }
        if (version < CurrentVersion) {
            TSQLite3Command update(db);
            update.Prepare(QStringLiteral("UPDATE VERSION SET VERNO = :VERNO WHERE VERID = :VERID"));
            update.Execute({QVariant(qint64(CurrentVersion)), QVariant(versionId)});
        }
        transaction.Commit();
    }
}
