// Lifecycle of a project file: tables, upgrades, open and close, working steps.

#include "project/dedup_database.h"

#include "connection/sqlite3_database.h"
#include "connection/sqlite3_exception.h"
#include "connection/sqlite_transaction.h"
#include "datasets/sqlite_mem_dataset.h"
#include "project/checked_files.h"
#include "project/project_columns.h"
#include "project/project_file_refusal.h"
#include "project/storage_failure.h"
#include "project/vt_state_manager.h"
#include "statements/bound_query.h"
#include "statements/sqlite3_resultset.h"
#include "text/german_format.h"

#include <QFileInfo>

#include <array>
#include <exception>
#include <utility>

namespace {

struct TableStatement {
    const char16_t *name;
    const char16_t *statement;
};

constexpr int cNewFilePageSize = 16384;

// Created in this order when missing.
constexpr std::array kTables{
    TableStatement{u"VERSION",
                   u"CREATE TABLE VERSION(VERID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, VERNO INTEGER "
                   u"NOT NULL, VERNAME NVARCHAR(255) NOT NULL)"},
    TableStatement{u"CONFIG",
                   u"CREATE TABLE CONFIG(CFGID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, CFGPROJECTID "
                   u"INTEGER NOT NULL, CFGSECTION NVARCHAR(255) NULL, CFGNAME NVARCHAR(255) NOT NULL, "
                   u"CFGVALUE NVARCHAR(255) NOT NULL)"},
    TableStatement{u"FIELDS",
                   u"CREATE TABLE FIELDS(FLDID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, FLDPROJECTID "
                   u"INTEGER NOT NULL, FLDIMPORTID INTEGER NOT NULL, FLDTABLENAME NVARCHAR(255) NOT NULL, "
                   u"FLDNAME NVARCHAR(255) NOT NULL, FLDMAPTO NVARCHAR(255), FLDDISPLAYLABEL NVARCHAR(255))"},
    TableStatement{u"PROJECTSTATE",
                   u"CREATE TABLE PROJECTSTATE(PSTID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, PSTVALUEID "
                   u"INTEGER NOT NULL, PSTVALUE NVARCHAR(255) NULL)"},
    TableStatement{u"IMPORTS",
                   u"CREATE TABLE IMPORTS(IMPID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, IMPPROJECTID "
                   u"INTEGER NULL, IMPTABLEID NVARCHAR(255) NULL, IMPTABLENAME NVARCHAR(255) NULL, "
                   u"IMPIMPORTDATE FLOAT NULL, IMPFILENAME NVARCHAR(255) NULL, IMPPRIO INTEGER "
                   u"NULL,IMPRECORDCOUNT INTEGER NULL,IMPCANCELED INTEGER NULL)"},
    TableStatement{u"WORKINGSTEPSDONE",
                   u"CREATE TABLE WORKINGSTEPSDONE(WSDID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, WSDTYPE "
                   u"VARCHAR(255) NOT NULL, WSDSTEP INTEGER NOT NULL, WSDSORT INTEGER NULL, WSDRECORDID "
                   u"INTEGER NULL, WSDNAME VARCHAR(255) NOT NULL, WSDDATE DATETIME NULL, WSDDURATION TIME "
                   u"NULL, WSDCOUNT INTEGER NULL, WSDSTEPSDETAILS TEXT NULL)"},
};

const QString cTable01 = QStringLiteral("TABLE01");
const QString cVersionName = QStringLiteral("1.0 20120309");

enum class ColumnType { Integer, Text, Float };

struct Column {
    const char16_t *name;
    ColumnType type;
};

QString AddColumnStatement(const QString &aTable, const QString &aColumn, ColumnType aType) {
    static const QString kTypes[] = {QStringLiteral("INTEGER NULL"), QStringLiteral("NVARCHAR(255) NULL"),
                                     QStringLiteral("FLOAT NULL")};
    return QStringLiteral("ALTER TABLE %1 ADD [%2] %3").arg(aTable, aColumn, kTypes[int(aType)]);
}

// Adds the columns the table lacks (names compared without regard to case).
template <std::size_t N>
void AddColumnsIfMissing(TSQLite3Database &aDatabase, const QString &aTable,
                         const std::array<Column, N> &aColumns) {
    QStringList present;
    aDatabase.GetFieldnames(aTable, present);
    for (const Column &column : aColumns) {
        const QString name = QString::fromUtf16(column.name);
        bool found = false;
        for (const QString &existing : present)
            found = found || SameText(existing, name);
        if (!found)
            aDatabase.Execute(AddColumnStatement(aTable, name, column.type));
    }
}

// Step 1 and 3 declare _VT_INTETHNO_ and _VT_TITLE_ as texts, as an import
// creates them: older versions added them as INTEGER, which then read every
// title back as a number.
constexpr std::array kStep1{
    Column{u"_VT_INTSEXCODE_", ColumnType::Integer}, Column{u"_VT_INTAVGBYear_", ColumnType::Integer},
    Column{u"_VT_INTETHNO_", ColumnType::Text}, Column{u"_VT_INTADDRSTATUS_", ColumnType::Text}};
constexpr std::array kStep2{Column{u"FLDIMPORTID", ColumnType::Integer},
                            Column{u"FLDDISPLAYLABEL", ColumnType::Text}};
constexpr std::array kStep3{Column{u"_VT_TITLE_", ColumnType::Text}};
constexpr std::array kStep4{Column{u"FLDIMPORTID", ColumnType::Integer}};
constexpr std::array kStep6{
    Column{u"_VT_INTGEOSTATUS_", ColumnType::Text}, Column{u"_VT_GEOLATITUDE_", ColumnType::Float},
    Column{u"_VT_GEOLONGTITUDE_", ColumnType::Float}, Column{u"_VT_INTKTSTATUS_", ColumnType::Text}};
constexpr std::array kStep7{Column{u"_VT_ADDRESSMODE_", ColumnType::Integer},
                            Column{u"_VT_USEDMATRIX_", ColumnType::Integer},
                            Column{u"_VT_DUBBYINDEX_", ColumnType::Integer}};
constexpr std::array kStep8{
    Column{u"_VT_IMPCOMPANY1_", ColumnType::Text},  Column{u"_VT_IMPCOMPANY2_", ColumnType::Text},
    Column{u"_VT_IMPCOMPANY3_", ColumnType::Text},  Column{u"_VT_IMPSEXCODE_", ColumnType::Text},
    Column{u"_VT_IMPTITLE_", ColumnType::Text},     Column{u"_VT_IMPFIRSTNAME_", ColumnType::Text},
    Column{u"_VT_IMPLASTNAME_", ColumnType::Text},  Column{u"_VT_IMPSTREET1_", ColumnType::Text},
    Column{u"_VT_IMPHNO_", ColumnType::Text},       Column{u"_VT_IMPZIPCODE_", ColumnType::Text},
    Column{u"_VT_IMPLOCATION1_", ColumnType::Text}, Column{u"_VT_IMPCOUNTRY_", ColumnType::Text}};
constexpr std::array kStep9{Column{u"_VT_INTCOUNTRY_", ColumnType::Text}};
constexpr std::array kStep11{Column{u"IMPIMPORTNAME", ColumnType::Text}};
constexpr std::array kStep12{Column{u"WSDRECORDID", ColumnType::Integer}};

const QString cStep8Copy = QStringLiteral(
    "UPDATE TABLE01 SET _VT_IMPCOMPANY1_ = _VT_COMPANY1_, _VT_IMPCOMPANY2_ = _VT_COMPANY2_, "
    "_VT_IMPCOMPANY3_ = _VT_COMPANY3_, _VT_IMPSEXCODE_ = _VT_SEXCODE_, _VT_IMPTITLE_ = _VT_TITLE_, "
    "_VT_IMPFIRSTNAME_ = _VT_FIRSTNAME_, _VT_IMPLASTNAME_ = _VT_LASTNAME_, _VT_IMPSTREET1_ = "
    "_VT_STREET1_, _VT_IMPHNO_ = _VT_HNO_, _VT_IMPZIPCODE_ = _VT_ZIPCODE_, _VT_IMPLOCATION1_ = "
    "_VT_LOCATION1_, _VT_IMPCOUNTRY_ = _VT_COUNTRY_ ");

const QString cAddressCheck = QStringLiteral(
    "CREATE TABLE ADDRESSCHECK(ACHID INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL, ACHCHECKNAME "
    "NVARCHAR(255) NOT NULL, ACHADDRESSID INTEGER NOT NULL, ACHSTREET1 NVARCHAR(255) NULL, ACHHNO "
    "NVARCHAR(255) NULL, ACHSTREET2 NVARCHAR(255) NULL, ACHSTREET3 NVARCHAR(255) NULL, ACHZIPCODE "
    "NVARCHAR(255) NULL, ACHLOCATION1 NVARCHAR(255) NULL, ACHLOCATION2 NVARCHAR(255) NULL, "
    "ACHLOCATION3 NVARCHAR(255) NULL, ACHCOUNTRY NVARCHAR(255) NULL, ACHLONGITUDE FLOAT NULL, "
    "ACHLATITUDE FLOAT NULL, ACHPROBABILITY FLOAT NULL, ACHSTATUS NVARCHAR(255) NULL)");
const QString cAddressCheckIndex = QStringLiteral("CREATE INDEX %1 ON %2(%3)")
                                       .arg(QStringLiteral("ACHADDRESSID"), QStringLiteral("ADDRESSCHECK"),
                                            QStringLiteral("ACHCHECKNAME, ACHADDRESSID"));

// SQLite's check may report a page list of many lines: the first finding
// says enough, past the header that names the database.
QString FirstReportLine(const QStringList &aFindings) {
    for (const QString &finding : aFindings)
        for (const QString &line : finding.split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            if (!line.trimmed().startsWith(QStringLiteral("***")))
                return line.trimmed();
    return {};
}

bool ListHas(const QStringList &aList, const QString &aName) {
    for (const QString &entry : aList)
        if (SameText(entry, aName))
            return true;
    return false;
}

} // namespace

const QStringList &TDedupDatabase::Table01FixedColumns() {
    static const QStringList columns = [] {
        QStringList list{
            QStringLiteral("_VT_ID_ INTEGER PRIMARY KEY AUTOINCREMENT NOT NULL"),
            QStringLiteral("_VT_TABLEID_ NVARCHAR(255)"),
            QStringLiteral("_VT_PRIO_ INTEGER NULL"),
            QStringLiteral("_VT_HASDUPLICATES_ INTEGER NULL"),
            QStringLiteral("_VT_DUBHEADID_ INTEGER NULL"),
            QStringLiteral("_VT_SIMVALUE_ INTEGER NULL"),
            QStringLiteral("_VT_SCORE_ INTEGER NULL"),
            QStringLiteral("_VT_IMPORTID_ INTEGER NULL"),
        };
        for (const char *name : {"_VT_IMPORTKEY_",
                                 "_VT_COMPANY_",
                                 "_VT_COMPANY1_",
                                 "_VT_COMPANY2_",
                                 "_VT_COMPANY3_",
                                 "_VT_SEXCODE_",
                                 "_VT_TITLE_",
                                 "_VT_FIRSTNAME_",
                                 "_VT_LASTNAME_",
                                 "_VT_STREET1_",
                                 "_VT_HNO_",
                                 "_VT_ZIPCODE_",
                                 "_VT_LOCATION1_",
                                 "_VT_COUNTRY_",
                                 "_VT_IMPEMAIL_",
                                 "_VT_INTEMAIL_",
                                 "_VT_IMPCOUNTRYCODE_",
                                 "_VT_IMPAREACODE_",
                                 "_VT_IMPPHONENUMBER_",
                                 "_VT_INTPHONE_"})
            list << QLatin1String(name) + QStringLiteral(" NVARCHAR(255)");
        list << QStringLiteral("_VT_INTSEXCODE_ INTEGER NULL")
             << QStringLiteral("_VT_INTAVGBYear_ INTEGER NULL")
             << QStringLiteral("_VT_INTETHNO_ NVARCHAR(255) NULL")
             << QStringLiteral("_VT_INTADDRSTATUS_ NVARCHAR(255) NULL")
             << QStringLiteral("_VT_INTGEOSTATUS_ NVARCHAR(255) NULL")
             << QStringLiteral("_VT_GEOLATITUDE_ FLOAT NULL")
             << QStringLiteral("_VT_GEOLONGTITUDE_ FLOAT NULL")
             << QStringLiteral("_VT_ADDRESSMODE_ INTEGER NULL")
             << QStringLiteral("_VT_USEDMATRIX_ INTEGER NULL")
             << QStringLiteral("_VT_DUBBYINDEX_ INTEGER NULL")
             << QStringLiteral("_VT_INTKTSTATUS_ NVARCHAR(255) NULL");
        for (const Column &column : kStep8)
            list << QString::fromUtf16(column.name) + QStringLiteral(" NVARCHAR(255) NULL");
        list << QStringLiteral("_VT_INTCOUNTRY_ NVARCHAR(255) NULL");
        return list;
    }();
    return columns;
}

TDedupDatabase::TDedupDatabase() = default;

TDedupDatabase::~TDedupDatabase() {
    // The layer's destructor cannot reach this class's Close.
    ReleaseProjectObjects();
    try {
        TveTAKDBLayer::Close();
    } catch (...) {
        // Destruction reports nothing; the connection's own destructor closes anyway.
    }
}

void TDedupDatabase::ResetRunSettings() {
    fAddressMode = TAddressDeDUBMode::admCompanyCustomer;
    fUsePhonetik = false;
    fUseIndex1 = fUseIndex2 = fUseIndex3 = true;
    fUsePhone = false;
    fUseEMail = false;
    fCanceled = false;
    fStartTime = fEndTime = QDateTime();
    fRecordsPerSecond = fRecordsImported = fRecordCount = 0;
    fImports.reset();
}

bool TDedupDatabase::HasTable(const QString &aTable) const {
    QStringList tables;
    Connection().GetTablenames(tables);
    return ListHas(tables, aTable);
}

void TDedupDatabase::CreateMissingTables(const QStringList &aTables) {
    // A new file takes larger pages than SQLite's default: a large import
    // costs the writer about a sixth less and the file is smaller. A file
    // written before keeps its own.
    if (aTables.isEmpty())
        Execute(QStringLiteral("PRAGMA page_size = %1").arg(cNewFilePageSize));
    for (const TableStatement &table : kTables)
        if (!ListHas(aTables, QString::fromUtf16(table.name)))
            Execute(QString::fromUtf16(table.statement));
}

bool TDedupDatabase::OpenDatabase(const QString &aFilename) {
    // Told before SQLite opens it: a pipe would block, a folder or a long
    // name would only be "cannot open", the projects database "damaged", and
    // a file the user may not write would open for reading and fail at the
    // first change.
    if (const QString refusal = ProjectChangeRefusal(aFilename); !refusal.isEmpty())
        throw EStorageFailure(refusal);
    const QFileInfo file(aFilename);
    // SQLite takes an empty file for a new database and would build a new
    // project into it: a project whose content was lost is told, not replaced.
    if (file.isFile() && file.size() == 0)
        throw EStorageFailure(EmptyProjectFileText(aFilename));
    const bool existed = file.exists();
    if (!TveTAKDBLayer::OpenDatabase(aFilename))
        return false;
    try {
        fFileLock.Acquire(aFilename);
        // Watched before its state is trusted, so that nothing written after the
        // check or the comparison goes unseen until the close.
        if (TCheckedFiles::Installed()) {
            fForeignWrites.Start(aFilename);
            Connection().SetOnStatementEdge([this](bool aWrote) { fForeignWrites.StatementEdge(aWrote); });
        }
        // Only now, with other programs kept out, does an unchanged state mean a sound file.
        if (existed && !(TCheckedFiles::Installed() && TCheckedFiles::Installed()->Unchanged(aFilename)))
            CheckFileIntact();
        ResetRunSettings();
        QStringList tables;
        Connection().GetTablenames(tables);
        CreateMissingTables(tables);
        UpgradeDatabase(Connection(), ListHas(tables, cTable01));

        ReloadFieldMap();
        fState = std::make_unique<TvtStateManager>(std::make_unique<TSQLiteMemDataset>(
            nullptr, Connection(), QStringLiteral("PROJECTSTATE"), QStringLiteral("PSTID")));
        RenewKeysOnOpening();
    } catch (...) {
        // A half-opened project is never left behind: what was written stays and
        // the next open resumes from there.
        ReleaseProjectObjects();
        TveTAKDBLayer::Close();
        StopForeignWriteWatch();
        fFileLock.Release();
        throw;
    }
    fFilename = aFilename;
    fLeftSound = true;
    if (TCheckedFiles *checked = TCheckedFiles::Installed())
        checked->Remember(aFilename);
    return true;
}

void TDedupDatabase::CheckFileIntact() {
    QStringList findings;
    try {
        TWaitDialogScope wait(*this, nullptr,
                              QStringLiteral("Die Projektdatei wird auf Schäden geprüft.\n"
                                             "„Abbruch“ beendet die Prüfung; das Projekt wird dann nicht "
                                             "geöffnet."));
        findings = QuickCheckFindings(Connection());
    } catch (const ESQLite3Error &error) {
        if (IsInterrupt(error))
            throw EStorageFailure(
                QStringLiteral(
                    "Die Prüfung der Projektdatei \"%1\" wurde abgebrochen; das Projekt wurde nicht "
                    "geöffnet.")
                    .arg(Connection().Filename()));
        throw;
    }
    if (findings != QStringList{QStringLiteral("ok")})
        throw EStorageFailure(DamagedFileText(Connection().Filename(), FirstReportLine(findings)));
}

void TDedupDatabase::RunUpgradeStep(TSQLite3Database &aDatabase, const std::function<void()> &aChanges) {
    // A step's changes and its version number are written together or not at all.
    aDatabase.Execute(QStringLiteral("SAVEPOINT VT_UPGRADE_STEP"));
    try {
        aChanges();
    } catch (...) {
        try {
            aDatabase.Execute(QStringLiteral("ROLLBACK TO VT_UPGRADE_STEP"));
            aDatabase.Execute(QStringLiteral("RELEASE VT_UPGRADE_STEP"));
        } catch (...) {
            // The step's own failure is the one to report.
        }
        throw;
    }
    aDatabase.Execute(QStringLiteral("RELEASE VT_UPGRADE_STEP"));
}

int TDedupDatabase::UpgradeDatabase(TSQLite3Database &aDatabase, bool aHasTable01) {
    TSQLiteMemDataset version(nullptr, aDatabase, QStringLiteral("VERSION"), QStringLiteral("VERID"));
    if (version.IsEmpty()) {
        version.Append();
        version.FieldByName(QStringLiteral("VERNO")).SetAsInteger(0);
        version.FieldByName(QStringLiteral("VERNAME")).SetAsString(cVersionName);
        version.Post();
    }
    version.First();
    int v = static_cast<int>(version.FieldByName(QStringLiteral("VERNO")).AsInteger());

    auto writeVersion = [&](int aStep) {
        version.Edit();
        version.FieldByName(QStringLiteral("VERNO")).SetAsInteger(aStep);
        version.Post();
    };
    // Runs step aStep when the file is below it; its version is written with it.
    auto step = [&](int aStep, const std::function<void()> &aChanges) {
        if (v >= aStep)
            return;
        try {
            RunUpgradeStep(aDatabase, [&] {
                aChanges();
                writeVersion(aStep);
            });
        } catch (...) {
            if (version.State() != SQLite3Datasets::dsBrowse)
                version.Cancel();
            throw;
        }
        v = aStep;
    };
    auto onTable01 = [&](const auto &aColumns) {
        return [&, aColumns] {
            if (aHasTable01)
                AddColumnsIfMissing(aDatabase, cTable01, aColumns);
        };
    };
    // FIELDS is brought up to date whether or not addresses exist yet: an old
    // FIELDS without its import id would fail the first import otherwise.
    auto onFields = [&](const auto &aColumns) {
        return [&, aColumns] { AddColumnsIfMissing(aDatabase, QStringLiteral("FIELDS"), aColumns); };
    };

    step(1, onTable01(kStep1));
    step(2, onFields(kStep2));
    step(3, onTable01(kStep3));
    step(4, onFields(kStep4));
    step(5, [] {});
    // Step 6 also runs at version 6 and then leaves the number as it is.
    if (v < 6)
        step(6, onTable01(kStep6));
    else if (v == 6)
        RunUpgradeStep(aDatabase, onTable01(kStep6));
    step(7, onTable01(kStep7));
    step(8, [&] {
        if (!aHasTable01)
            return;
        AddColumnsIfMissing(aDatabase, cTable01, kStep8);
        TWaitDialogScope wait(*this, &aDatabase,
                              QStringLiteral("Die Projektdatei wird für diese Version von veTAK erweitert.\n"
                                             "„Abbruch“ beendet das; das Projekt wird dann nicht geöffnet."));
        aDatabase.Execute(cStep8Copy);
    });
    step(9, onTable01(kStep9));
    step(10, [&] {
        QStringList tables;
        aDatabase.GetTablenames(tables);
        if (!ListHas(tables, QStringLiteral("ADDRESSCHECK"))) {
            aDatabase.Execute(cAddressCheck);
            aDatabase.Execute(cAddressCheckIndex);
        }
    });
    step(11, [&] { AddColumnsIfMissing(aDatabase, QStringLiteral("IMPORTS"), kStep11); });
    step(12, [&] { AddColumnsIfMissing(aDatabase, QStringLiteral("WORKINGSTEPSDONE"), kStep12); });
    return v;
}

void TDedupDatabase::ReleaseProjectObjects() noexcept {
    fState.reset();
    fMappedFields.reset();
    fImports.reset();
}

void TDedupDatabase::WriteStates(const std::function<void(TvtStateManager &)> &aWrite) {
    if (!fState || !Connected())
        return;
    if (Connection().InTransaction()) {
        aWrite(*fState);
        return;
    }
    const TvtStateManager::TSavepoint before = fState->Save();
    try {
        TSQLiteTransaction transaction(Connection());
        aWrite(*fState);
        transaction.Commit();
    } catch (...) {
        // The rows written before the failure went with the rollback.
        fState->Restore(before);
        throw;
    }
}

void TDedupDatabase::StopForeignWriteWatch() noexcept {
    Connection().SetOnStatementEdge({});
    fForeignWrites.Stop();
}

void TDedupDatabase::Close() {
    const bool leftSound = std::exchange(fLeftSound, false);
    // Closing ends an open transaction without its commit.
    TransactionEnded(false);
    if (!Connected()) {
        ReleaseProjectObjects();
        StopForeignWriteWatch();
        fFileLock.Release();
        return;
    }
    std::exception_ptr stateFailure;
    if (fState) {
        try {
            fState->FlushPending();
        } catch (...) {
            stateFailure = std::current_exception();
        }
    }
    ReleaseProjectObjects();
    TveTAKDBLayer::Close();
    // Only the program's own writes are in the file: the next open, in this
    // run or the next, need not check it again. A file someone else wrote to
    // while it was open is checked at its next open.
    if (TCheckedFiles *checked = TCheckedFiles::Installed(); checked && leftSound && !stateFailure) {
        if (fForeignWrites.OnlyOwnWrites())
            checked->Remember(fFilename);
        else
            checked->Forget(fFilename);
    }
    StopForeignWriteWatch();
    fFileLock.Release();
    if (stateFailure)
        std::rethrow_exception(stateFailure);
}

void TDedupDatabase::AddStep(const QString &aType, const QString &aDisplayText, int aStep, int aCount,
                             int aRecordID, double aDuration, const QString &aJSON) {
    // Bound values: the details are kept whole, whatever their length.
    ExecuteBound(
        Connection(),
        QStringLiteral("INSERT INTO WORKINGSTEPSDONE(WSDTYPE, WSDNAME, WSDSTEP, WSDRECORDID, WSDDATE, "
                       "WSDDURATION, WSDCOUNT, WSDSTEPSDETAILS) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
        {aType, aDisplayText, aStep, aRecordID, FormatShortDateTime(QDateTime::currentDateTime()),
         FormatGeneralFloat(aDuration), aCount, aJSON});
}
