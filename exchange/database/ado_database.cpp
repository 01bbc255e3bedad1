/*
 * Implements the ODBC database behind "ADO:" sources. Connect rewrites a Jet string into the
 * MDBTools form and checks a MariaDB character set. It then opens the connection, with a login
 * prompt first or as one retry, and stores connection, string, quote character and Access file
 * only after every check passed. Each command takes a TCommandLock, builds a TOdbcStatement on
 * Connection() and runs it through RunStatement, which the caller's poll callback or the wait
 * dialog watches. Rows are read either into a TADEBufferedDataset by Fetch or left on the
 * statement in TForwardDataset. For an Access file ReadingAccess turns driver errors into
 * EUnreadableAccessFile, which names the file.
 */
#include "database/ado_database.h"

#include "database/ade_bound_param_sql.h"
#include "database/ade_forward_dataset.h"
#include "database/connection_string.h"
#include "database/database_prompts.h"
#include "database/mariadb_charset.h"
#include "database/odbc_session.h"
#include "database/sql_names.h"
#include "files/regular_file.h"

#include <QElapsedTimer>
#include <QFileInfo>

#include <optional>

namespace {

// Looked up ignoring case; IsPasswordKey checks the same two keys when items are dropped.
const QStringList kPasswordKeys{QStringLiteral("PWD"), QStringLiteral("Password")};
// The first of these in the string gives the user the prompt starts with; WithLogin drops every
// one of them before appending its own UID.
const QStringList kUserKeys{QStringLiteral("UID"), QStringLiteral("User ID"), QStringLiteral("User")};

// Only the Driver value is tested, by substring; braces are already removed by the splitter, so
// "Driver={MDBTools}" counts too.
bool NamesAccess(const QString &aConnectionString) {
    const QString driver =
        ConnectionValue(SplitConnectionString(aConnectionString), {QStringLiteral("Driver")});
    return driver.contains(QLatin1String("MDBTools"), Qt::CaseInsensitive) ||
           driver.contains(QLatin1String("mdbodbc"), Qt::CaseInsensitive);
}

// A Jet string names its file under "Data Source"; MDBTools takes it as DBQ.
QString ToOdbc(const QString &aConnectionString) {
    // Other strings pass unchanged. A Jet string is rebuilt from its Data Source alone, so its
    // other items are dropped: "Provider=Microsoft.Jet.OLEDB.4.0;Data Source=a.mdb" becomes
    // "Driver=MDBTools;DBQ=a.mdb".
    if (!aConnectionString.contains(QLatin1String("Microsoft.Jet.OLEDB"), Qt::CaseInsensitive))
        return aConnectionString;
    return AccessConnectionString(
        ConnectionValue(SplitConnectionString(aConnectionString), {QStringLiteral("Data Source")}));
}

// aConnectionString without its user and password, then the prompt's ones.
std::optional<QString> WithLogin(const QString &aConnectionString, QString &aPassword) {
    // With no prompt installed, or when the user cancels, the result is nullopt; Connect then
    // raises a cancel or rethrows its first error.
    const TLoginPrompt &prompt = LoginPrompt();
    if (!prompt)
        return std::nullopt;
    const std::vector<TConnectionItem> items = SplitConnectionString(aConnectionString);
    QString user = ConnectionValue(items, kUserKeys);
    // aPassword is an out value: cleared so the prompt starts empty, it then holds what the user
    // typed, which the caller passes on to Open.
    aPassword.clear();
    if (!prompt(QStringLiteral("Datenbankanmeldung"), user, aPassword))
        return std::nullopt;
    QStringList kept;
    for (const TConnectionItem &item : items)
        if (!IsPasswordKey(item.Key) && !kUserKeys.contains(item.Key, Qt::CaseInsensitive))
            kept << item.Text;
    // Both values are braced, so a password with ";" or "}" survives the parser.
    kept << QStringLiteral("UID=") + OdbcBraced(user) << QStringLiteral("PWD=") + OdbcBraced(aPassword);
    return kept.join(u';');
}

// Without a callback the result is an empty function, which RunStatement reads as "no callback".
// With aCountPolls the callback gets the poll count and -1, otherwise two zeros. aIdleEvent is
// captured by reference, so the returned function must not outlive the caller's callback object.
std::function<bool(int)> Poller(const TADEIdleNotify &aIdleEvent, void *aSender, bool aCountPolls,
                                void *aData) {
    if (!aIdleEvent)
        return {};
    return [&aIdleEvent, aSender, aCountPolls, aData](int aPolls) {
        return aCountPolls ? aIdleEvent(aSender, aPolls, -1, aData) : aIdleEvent(aSender, 0, 0, aData);
    };
}

// Runs a statement watched by aStop, else by the program's wait dialog, whose
// "Abbrechen" cancels it as a callback would; a cancel raises ECancelException.
SQLRETURN RunStatement(TOdbcStatement &aStatement, const QString &aSQL,
                       const std::function<bool(int)> &aStop) {
    // The wait session exists only when no stop callback was given and a factory is installed; it
    // lives until this function returns.
    std::unique_ptr<IADEWaitSession> wait;
    std::function<bool(int)> stop = aStop;
    if (!stop && WaitDialogFactory()) {
        wait = WaitDialogFactory()();
        // Each poll asks the dialog whether "Abbrechen" was pressed; the poll count is ignored.
        stop = [&wait](int) { return wait->Idle(); };
    }
    bool cancelled = false;
    const SQLRETURN result = RunWatched(
        aStatement, [&] { return aStatement.ExecDirect(aSQL); }, stop, cancelled);
    // The cancel is tested before Check, so a cancelled run raises ECancelException whatever
    // result code it left.
    if (cancelled)
        throw ECancelException();
    // The code is handed back so that callers can count SQL_NO_DATA as zero affected rows.
    aStatement.Check(result);
    return result;
}

void ReadColumns(TOdbcStatement &aStatement, std::vector<TADEColumn> &aColumns) {
    // ODBC numbers columns from 1, so the loop runs from 1 to count.
    const int count = aStatement.ColumnCount();
    for (int i = 1; i <= count; ++i)
        aColumns.push_back(aStatement.Describe(i));
}

void ReadRow(TOdbcStatement &aStatement, const std::vector<TADEColumn> &aColumns,
             std::vector<QString> &aRow) {
    aRow.resize(aColumns.size());
    for (size_t i = 0; i < aColumns.size(); ++i) {
        // GetText takes 1-based column numbers, hence i + 1; ToFieldText then adjusts the text in
        // place according to the column's data type.
        aStatement.GetText(int(i) + 1, aRow[i]);
        ToFieldText(aColumns[i].DataType, aRow[i]);
    }
}

// Values of one text column of a catalogue result, where the exact-match
// column equals aMatch (when given).
QStringList CatalogueColumn(TOdbcStatement &aStatement, int aColumn, int aMatchColumn,
                            const QString &aMatch) {
    QStringList values;
    QString value, match;
    while (aStatement.Fetch()) {
        // A match column of 0 or less turns the filter off; otherwise rows whose match text
        // differs, compared with case, are skipped.
        if (aMatchColumn > 0) {
            aStatement.GetText(aMatchColumn, match);
            if (match != aMatch)
                continue;
        }
        aStatement.GetText(aColumn, value);
        values << value;
    }
    return values;
}

// MDBTools says little about a file it cannot read ("Couldn't parse SQL", or
// nothing at all): this error names the file and says what it is, then gives
// the tool's own text where it has one.
class EUnreadableAccessFile : public EADEDatabaseError {
public:
    EUnreadableAccessFile(const QString &aFile, const QString &aToolText)
        : EADEDatabaseError(Text(aFile, aToolText)) {}

private:
    static QString Text(const QString &aFile, const QString &aToolText) {
        QString text =
            QStringLiteral("Die Datei \"%1\" kann nicht als Access-Datenbank gelesen werden.").arg(aFile);
        // The tool's text is appended on its own line unless it is empty or the generic
        // unknown-error text, which would add nothing.
        if (!aToolText.isEmpty() && aToolText != UnknownOdbcError())
            text += u'\n' + aToolText;
        return text;
    }
};

// Runs aRead; on an Access file (aFile not empty) a failure of the tool is
// reported as EUnreadableAccessFile.
template <class TRead>
auto ReadingAccess(const QString &aFile, TRead aRead) {
    // For sources other than Access files errors pass unchanged.
    if (aFile.isEmpty())
        return aRead();
    try {
        return aRead();
    } catch (const EUnreadableAccessFile &) {
        throw;
    } catch (const EADEDatabaseError &e) {
        throw EUnreadableAccessFile(aFile, e.Message());
    }
}

void OpenAccessFile(TOdbcConnection &aConnection, const QString &aConnectionString, const QString &aFile,
                    const QString &aPassword) {
    // A missing file gets its own message before the driver ever sees the path.
    if (!aFile.isEmpty() && !QFileInfo::exists(aFile))
        throw EADEDatabaseError(QStringLiteral("Die Access-Datei \"%1\" wurde nicht gefunden.").arg(aFile));
    RequireRegularFile(aFile);
    ReadingAccess(aFile, [&] {
        aConnection.Open(aConnectionString, true, aPassword);
        // Every Access file lists at least its system tables: none means
        // that its catalogue could not be read.
        TOdbcStatement probe(aConnection);
        probe.Tables(QString(), QString());
        // One row is enough; the probe statement is freed when the lambda ends.
        if (!probe.Fetch())
            throw EADEDatabaseError(
                QStringLiteral("Es wurden keine Tabellen gefunden, auch keine Systemtabellen."));
    });
}

} // namespace

// A result read in one pass straight from its statement.
class TADODatabase::TForwardDataset : public TADEForwardDataset {
public:
    // The Access file name is copied, so FetchRow converts errors even after the database changed
    // its state. Columns are read before ReadFirst because ReadRow sizes each row from fColumns.
    TForwardDataset(TADODatabase &aDatabase, std::unique_ptr<TOdbcStatement> aStatement)
        : TADEForwardDataset(aDatabase), fStatement(std::move(aStatement)),
          fAccessFile(aDatabase.fAccessFile) {
        ReadColumns(*fStatement, fColumns);
        ReadFirst();
    }
    // Release only resets the statement, so calling it again is harmless and FetchRow then reports
    // no more rows.
    ~TForwardDataset() override { Release(); }

protected:
    bool FetchRow() override {
        return ReadingAccess(fAccessFile, [this] {
            if (!fStatement || !fStatement->Fetch())
                return false;
            ReadRow(*fStatement, fColumns, fValues);
            return true;
        });
    }
    void Release() override { fStatement.reset(); }

private:
    std::unique_ptr<TOdbcStatement> fStatement;
    QString fAccessFile;
};

TADODatabase::TADODatabase() = default;

TADODatabase::~TADODatabase() {
    // Detaches the forward dataset before the members, the connection among them, are destroyed.
    DetachForward();
}

TOdbcConnection &TADODatabase::Connection() const {
    // Every command reaches the connection through here, so a call while unconnected raises this
    // error.
    if (!fConnection)
        throw EADEDatabaseError(QStringLiteral("Keine Verbindung zur Datenbank."));
    return *fConnection;
}

TADEDatabaseType TADODatabase::DatabaseType() const {
    // Tested against the stored string: a Jet provider is matched with case here, an MDBTools
    // driver through NamesAccess; "Provider=SQLOLEDB.1" counts as MSSQL, everything else as
    // unknown.
    if (fConnectionString.contains(QLatin1String("Microsoft.Jet.OLEDB")) || NamesAccess(fConnectionString))
        return adtAccess;
    if (fConnectionString.contains(QLatin1String("Provider=SQLOLEDB.1")))
        return adtMSSQL;
    return adtUnknown;
}

void TADODatabase::Connect(const QString &aConnectionString, bool aShowLoginDialog) {
    // Refused while another command runs. The old connection is dropped before the new try, so a
    // failed connect leaves the object unconnected with its earlier ConnectionString().
    CheckNotBusy();
    Disconnect();
    const QString odbc = ToOdbc(aConnectionString);
    // narrow marks an MDBTools string; Open receives the same flag.
    const bool narrow = NamesAccess(odbc);
    auto connection = std::make_unique<TOdbcConnection>();
    const std::vector<TConnectionItem> items = SplitConnectionString(odbc);
    // A password written in the string is passed to Open separately.
    QString password = ConnectionValue(items, kPasswordKeys);
    const QString accessFile = narrow ? ConnectionValue(items, {QStringLiteral("DBQ")}) : QString();
    // A character set the string asks of MariaDB's driver, whose values the
    // program decodes itself, is refused before any try: on some (swe7) the
    // driver connects but cannot convert a single statement. Other drivers
    // hand their values over converted, or name their sets otherwise.
    const bool mariadbDriver = ConnectionValue(items, {QStringLiteral("Driver")})
                                   .contains(QLatin1String("maria"), Qt::CaseInsensitive);
    const QString charset = mariadbDriver ? ConnectionValue(items, {QStringLiteral("CHARSET")}) : QString();
    // RemovePassword keeps the password out of the message text.
    if (!charset.isEmpty() && MariaDBCharsetEncoding(charset).isEmpty())
        throw EADEDatabaseError(UnreadableCharsetMessage(RemovePassword(aConnectionString), charset));
    if (narrow) {
        // An Access file has no login that could help.
        OpenAccessFile(*connection, odbc, accessFile, password);
    } else if (aShowLoginDialog && !HasConnectionKey(items, kPasswordKeys) && LoginPrompt()) {
        // The prompt comes first only without a password in the string, when the dialog is asked
        // for and a prompt is installed.
        const std::optional<QString> login = WithLogin(odbc, password);
        // A cancelled prompt cancels the whole connect.
        if (!login)
            throw ECancelException();
        connection->Open(*login, narrow, password);
    } else {
        // The string is tried as given; on a database error the prompt offers one retry on a fresh
        // connection object, and a cancelled or missing prompt rethrows the first error.
        try {
            connection->Open(odbc, narrow, password);
        } catch (const EADEDatabaseError &) {
            const std::optional<QString> login = WithLogin(odbc, password);
            if (!login)
                throw;
            connection = std::make_unique<TOdbcConnection>();
            connection->Open(*login, narrow, password);
        }
    }
    // A character set the driver could not read is refused after connecting too; the local
    // connection is destroyed with the throw.
    if (!connection->UnreadableCharset().isEmpty())
        throw EADEDatabaseError(
            UnreadableCharsetMessage(RemovePassword(aConnectionString), connection->UnreadableCharset()));
    // QuoteName uses this character; it is read while the connection is still local, so a failure
    // here leaves the object unconnected.
    fQuoteChar = connection->InfoText(SQL_IDENTIFIER_QUOTE_CHAR);
    // The connection and the strings are stored only after every check passed.
    fConnection = std::move(connection);
    fConnectionString = aConnectionString;
    fAccessFile = accessFile;
}

void TADODatabase::Disconnect() {
    DetachForward();
    fConnection.reset();
    fAccessFile.clear();
}

void TADODatabase::GetTables(QStringList &aList) {
    TCommandLock lock(*this);
    aList.clear();
    // An empty current catalogue means no catalogue filter, passed as a null string.
    const QString catalog = Connection().CurrentCatalog();
    TOdbcStatement statement(Connection());
    ReadingAccess(fAccessFile, [&] {
        statement.Tables(catalog.isEmpty() ? QString() : catalog, QStringLiteral("TABLE,VIEW"));
    });
    // Drivers differ in what they honour: system tables and other catalogues
    // are left out here whatever the driver returned.
    QString cat, name, type;
    while (statement.Fetch()) {
        // Columns of the ODBC table list: 1 is TABLE_CAT, 3 TABLE_NAME, 4 TABLE_TYPE.
        statement.GetText(4, type);
        if (type.compare(QLatin1String("TABLE"), Qt::CaseInsensitive) != 0 &&
            type.compare(QLatin1String("VIEW"), Qt::CaseInsensitive) != 0)
            continue;
        statement.GetText(1, cat);
        if (!catalog.isEmpty() && cat != catalog)
            continue;
        statement.GetText(3, name);
        aList << name;
    }
}

void TADODatabase::GetFieldnames(const QString &aTable, QStringList &aList) {
    TCommandLock lock(*this);
    const QString catalog = Connection().CurrentCatalog();
    TOdbcStatement statement(Connection());
    // The table name is escaped with the driver's search-pattern escape so "_" and "%" match
    // literally; CatalogueColumn then keeps only rows whose TABLE_NAME (column 3) equals aTable
    // exactly and reads COLUMN_NAME (column 4). aList is replaced.
    statement.Columns(catalog.isEmpty() ? QString() : catalog,
                      EscapeOdbcPattern(aTable, Connection().InfoText(SQL_SEARCH_PATTERN_ESCAPE)));
    aList = CatalogueColumn(statement, 4, 3, aTable);
}

void TADODatabase::GetPrimarykey(const QString &aTable, QStringList &aFields) {
    TCommandLock lock(*this);
    const QString catalog = Connection().CurrentCatalog();
    TOdbcStatement statement(Connection());
    statement.PrimaryKeys(catalog.isEmpty() ? QString() : catalog, aTable);
    // Unlike GetFieldnames, the table name goes in unescaped and the names are appended to
    // aFields, which is not cleared.
    aFields << CatalogueColumn(statement, 4, 3, aTable);
}

void TADODatabase::StartTransaction() {
    // A transaction is autocommit turned off; Commit and Rollback end it and turn autocommit back
    // on.
    Connection().SetAutoCommit(false);
}

void TADODatabase::Commit() {
    Connection().EndTransaction(true);
    Connection().SetAutoCommit(true);
}

void TADODatabase::Rollback() {
    Connection().EndTransaction(false);
    Connection().SetAutoCommit(true);
}

int TADODatabase::Execute(const QString &aSQL, const TADEIdleNotify &aIdleEvent, void *aOwner, void *aData) {
    TCommandLock lock(*this);
    // Reset first, so a failed statement leaves an execution time of 0.
    fExecutionTime = 0;
    QElapsedTimer clock;
    clock.start();
    try {
        TOdbcStatement statement(Connection());
        const SQLRETURN result = RunStatement(statement, aSQL, Poller(aIdleEvent, aOwner, false, aData));
        fExecutionTime = int(clock.elapsed());
        // SQL_NO_DATA, as for an UPDATE that matched no rows, counts as 0 affected rows.
        return result == SQL_NO_DATA ? 0 : int(statement.AffectedRows());
    } catch (const std::exception &e) {
        // An ADE error keeps its own message text; any other std::exception contributes what().
        const auto *ade = dynamic_cast<const EADEError *>(&e);
        throw EADEDatabaseError((ade ? ade->Message() : QString::fromUtf8(e.what())) +
                                QStringLiteral("\r\n") + aSQL);
    }
}

std::unique_ptr<TADEDataset> TADODatabase::FetchQuery(const QString &aSQL, bool,
                                                      const TADEIdleNotify &aIdleEvent, void *, void *aData) {
    // Rows always go into memory; the callback gets this database as sender and the running poll
    // count.
    return Fetch(aSQL, Poller(aIdleEvent, this, true, aData), 0);
}

std::unique_ptr<TADEDataset> TADODatabase::FetchFirst(const QString &aSQL, int aMaxRows) {
    // A limit below 1 becomes 1, so FetchFirst never reads every row; without a callback the wait
    // dialog watches the statement.
    return Fetch(aSQL, {}, std::max(aMaxRows, 1));
}

std::unique_ptr<TADEDataset> TADODatabase::Fetch(const QString &aSQL, const std::function<bool(int)> &aStop,
                                                 int aMaxRows) {
    TCommandLock lock(*this);
    QElapsedTimer clock;
    clock.start();
    TOdbcStatement statement(Connection());
    // The loop condition below applies the same limit to the rows actually read.
    if (aMaxRows > 0)
        statement.LimitRows(aMaxRows);
    auto dataset = std::make_unique<TADEBufferedDataset>();
    ReadingAccess(fAccessFile, [&] {
        RunStatement(statement, aSQL, aStop);
        std::vector<TADEColumn> columns;
        ReadColumns(statement, columns);
        for (const TADEColumn &column : columns)
            dataset->AddColumn(column);
        while ((aMaxRows <= 0 || dataset->RowCount() < aMaxRows) && statement.Fetch()) {
            std::vector<QString> row;
            ReadRow(statement, columns, row);
            dataset->AppendRow(std::move(row));
        }
    });
    // The dataset stands on its first row when it is returned.
    dataset->First();
    // The time covers both running the statement and reading every row.
    fExecutionTime = int(clock.elapsed());
    return dataset;
}

std::unique_ptr<TADEDataset> TADODatabase::FetchForward(const QString &aSQL, const TADEIdleNotify &aIdleEvent,
                                                        void *, void *aData) {
    std::unique_ptr<TForwardDataset> dataset;
    {
        // The lock is held only while the statement runs and the dataset is built; later fetches
        // run outside it.
        TCommandLock lock(*this);
        QElapsedTimer clock;
        clock.start();
        auto statement = std::make_unique<TOdbcStatement>(Connection());
        ReadingAccess(fAccessFile, [&] {
            RunStatement(*statement, aSQL, Poller(aIdleEvent, this, true, aData));
            // The statement moves into the dataset, whose constructor reads columns and the first
            // row while still inside the Access error conversion.
            dataset = std::make_unique<TForwardDataset>(*this, std::move(statement));
        });
        fExecutionTime = int(clock.elapsed());
    }
    // SetForward gets the dataset after the lock is released; Disconnect and the destructor call
    // DetachForward before the connection goes.
    SetForward(dataset.get());
    return dataset;
}

namespace {

class TADOSQLParamSQL : public TADEBoundParamSQL {
public:
    explicit TADOSQLParamSQL(TADODatabase *aDatabase) : TADEBoundParamSQL(aDatabase), fDatabase(aDatabase) {}
    // The parsed segments are joined with "?", so each ":name" parameter becomes an ODBC marker,
    // and MarkerValues supplies the values in marker order to ExecuteBound.
    int Execute() override { return fDatabase->ExecuteBound(Parsed().Segments.join(u'?'), MarkerValues()); }

private:
    // The derived type is kept because ExecuteBound is a TADODatabase member.
    TADODatabase *fDatabase;
};

} // namespace

std::unique_ptr<TADEParamSQL> TADODatabase::CreateParamSQL() {
    return std::make_unique<TADOSQLParamSQL>(this);
}

int TADODatabase::ExecuteBound(const QString &aSQL, const std::vector<QVariant> &aValues) {
    TCommandLock lock(*this);
    TOdbcStatement statement(Connection());
    // Values are bound before the statement runs; with no callback the wait dialog, if installed,
    // watches it.
    statement.BindParameters(aValues);
    const SQLRETURN result = RunStatement(statement, aSQL, {});
    return result == SQL_NO_DATA ? 0 : int(statement.AffectedRows());
}

std::unique_ptr<TADEDatabase> TADODatabase::Clone(bool aAutoConnect) {
    auto clone = std::make_unique<TADODatabase>();
    // The clone connects with the stored string and may show the login prompt; without
    // aAutoConnect it stays unconnected.
    if (aAutoConnect)
        clone->Connect(fConnectionString, true);
    return clone;
}

QString TADODatabase::QuoteName(const QString &aName) const {
    return QuoteOdbcName(aName, fQuoteChar);
}

QString AccessConnectionString(const QString &aFilename) {
    // The path is written unquoted, so a ";" would end the DBQ value early.
    if (aFilename.contains(u';'))
        throw EADEDatabaseError(QStringLiteral("Die Access-Datei \"%1\" kann nicht geöffnet werden: der Pfad "
                                               "darf kein Semikolon enthalten.")
                                    .arg(aFilename));
    return QStringLiteral("Driver=MDBTools;DBQ=") + aFilename;
}

std::unique_ptr<TADODatabase> CreateADODatabase(const QString &aConnectionString, bool aShowLoginDialog) {
    auto database = std::make_unique<TADODatabase>();
    database->Connect(aConnectionString, aShowLoginDialog);
    if (!database->Connected())
        return nullptr;
    return database;
}

QStringList InstalledOdbcDrivers() {
    QStringList drivers;
    SQLHENV env = SQL_NULL_HENV;
    // Without an ODBC environment the list stays empty.
    if (!SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env)))
        return drivers;
    SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
    SQLCHAR name[256];
    SQLCHAR attributes[1024];
    SQLSMALLINT nameLength = 0, attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    // SQL_FETCH_FIRST starts the list and SQL_FETCH_NEXT continues it; the loop ends on
    // SQL_NO_DATA or any error.
    while (SQL_SUCCEEDED(SQLDriversA(env, direction, name, sizeof name, &nameLength, attributes,
                                     sizeof attributes, &attributesLength))) {
        drivers << QString::fromUtf8(reinterpret_cast<const char *>(name));
        direction = SQL_FETCH_NEXT;
    }
    SQLFreeHandle(SQL_HANDLE_ENV, env);
    return drivers;
}
