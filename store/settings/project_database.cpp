#include "settings/project_database.h"

#include "settings/project_database_error.h"

#include "connection/sqlcipher_library.h"
#include "connection/sqlite3_database.h"
#include "connection/sqlite3_exception.h"
#include "connection/sqlite_transaction.h"
#include "datasets/sqlite_mem_dataset.h"
#include "files/system_error_text.h"
#include "settings/vetak_thresholds.h"
#include "statements/sqlite3_command.h"
#include "statements/sqlite3_resultset.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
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

using TKind = EProjectDatabaseError::TKind;

// The companions SQLite keeps beside a database file.
const char *const kCompanions[] = {"-journal", "-wal", "-shm"};

} // namespace

QString TProjectDatabase::ApplicationDataFolder() {
    QString base = qEnvironmentVariable("XDG_DATA_HOME");
    // The XDG rule: a relative path is ignored.
    if (base.isEmpty() || QDir::isRelativePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/share");
    return base + QStringLiteral("/veTAK");
}

QString TProjectDatabase::FileName(const QString &aPrefix) {
    return ApplicationDataFolder() + QLatin1Char('/') + aPrefix + QStringLiteral("veTAKv2.sdb");
}

void TProjectDatabase::Raise(EProjectDatabaseError::TKind aKind, const QString &aDetail) const {
    throw EProjectDatabaseError(aKind, fProjectFile, aDetail);
}

TProjectDatabase::TProjectDatabase(const QString &aPrefix) : fProjectFile(FileName(aPrefix)) {
    const QString folder = ApplicationDataFolder();
    if (!QDir().mkpath(folder))
        Raise(TKind::Unavailable,
              QStringLiteral("Der Ordner \"%1\" kann nicht angelegt werden.").arg(folder));
    // SQLite would open such a file for reading only and fail at the first
    // change; its journal needs the folder too.
    const QFileInfo file(fProjectFile);
    if ((file.exists() && !file.isWritable()) || !QFileInfo(folder).isWritable())
        Raise(TKind::ReadOnly);

    fDatabase = std::make_unique<TSQLite3Database>(TSQLCipherLibrary::Instance().Api());
    if (!OpenEncrypted()) {
        if (!IsPlainDatabase())
            Raise(TKind::Damaged);
        try {
            EncryptPlainFile();
        } catch (const std::exception &e) {
            Raise(TKind::Unavailable, QString::fromUtf8(e.what()));
        }
        if (!OpenEncrypted())
            Raise(TKind::Damaged);
    }
    try {
        CompleteSchema();
        fProjects = std::make_unique<TSQLiteMemDataset>(nullptr, *fDatabase, QStringLiteral("PROJECTS"),
                                                        QStringLiteral("PRJID"));
    } catch (const ESQLite3Error &e) {
        // Another program that started at the same moment won the file, or
        // the damage lies in a page the first look did not read. Other
        // failures (a full disk) pass on as they are.
        const TKind kind = ProjectDatabaseTroubleOf(e);
        if (kind != TKind::Unavailable)
            Raise(kind, e.Message());
        throw;
    }
}

QString TProjectDatabase::SetAside(const QString &aPrefix) {
    const QString file = FileName(aPrefix);
    const QFileInfo info(file);
    const QString stem = info.absolutePath() + QLatin1Char('/') + info.completeBaseName() +
                         QStringLiteral("-beschaedigt-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    // rename(2) would replace a file set aside in the same second.
    QString aside = stem + QStringLiteral(".sdb");
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = stem + QStringLiteral("-%1.sdb").arg(n);
    auto move = [](const QString &aFrom, const QString &aTo) {
        if (std::rename(QFile::encodeName(aFrom).constData(), QFile::encodeName(aTo).constData()) != 0)
            throw EProjectDatabaseError(TKind::Unavailable, aFrom,
                                        QStringLiteral("Die Datei kann nicht in \"%1\" umbenannt werden: %2")
                                            .arg(aTo, SystemErrorText(errno)));
    };
    move(file, aside);
    // A journal left beside the damaged file belongs to it: the new file
    // must not take it for its own.
    for (const char *companion : kCompanions)
        if (QFileInfo::exists(file + QLatin1String(companion)))
            move(file + QLatin1String(companion), aside + QLatin1String(companion));
    return aside;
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
    } catch (const ESQLite3Error &e) {
        fDatabase->Close();
        if ((e.ErrorCode() & 0xFF) == SQLITE_NOTADB)
            return false;
        Raise(ProjectDatabaseTroubleOf(e), e.Message());
    } catch (const std::exception &e) {
        fDatabase->Close();
        Raise(TKind::Unavailable, QString::fromUtf8(e.what()));
    }
    // The file is small: a damaged page anywhere is found now, before the
    // program works with the list.
    bool sound = false;
    try {
        sound = QuickCheckPasses(*fDatabase);
    } catch (const ESQLite3Error &e) {
        fDatabase->Close();
        if (ProjectDatabaseTroubleOf(e) != TKind::Damaged)
            Raise(ProjectDatabaseTroubleOf(e), e.Message());
    }
    if (!sound) {
        fDatabase->Close();
        Raise(TKind::Damaged);
    }
    return true;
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
