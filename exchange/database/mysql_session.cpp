/*
 * Wraps one MariaDB Connector/C connection in non-blocking mode, so that long calls can keep a
 * wait dialog alive and can be cancelled. Run drives each library call: the _start function begins
 * it, and while it reports a wait status, WaitFor polls the socket in short slices and hands the
 * ready events to the _cont function. A cancel request from the dialog sends KILL QUERY over a
 * second connection and sets fCancelled, which Query, StoreResult and FetchRow turn into
 * ECancelException. ReadColumns and ReadRow translate server fields into TADEColumn metadata and
 * QString values.
 */
#include "database/mysql_session.h"

#include "database/ade_types.h"
#include "database/connection_string.h"
#include "database/database_prompts.h"

#include <QStringDecoder>

#include <cerrno>
#include <chrono>
#include <poll.h>

namespace {

// How long one poll waits before the wait dialog gets its turn.
constexpr int kSliceMs = 20;
// charsetnr of binary strings and blobs.
constexpr unsigned kBinaryCharset = 63;

// Converts the C-string keys for ConnectionValue; the first item in the description that matches
// any listed key wins.
QString Value(const std::vector<TConnectionItem> &aItems, std::initializer_list<const char *> aKeys) {
    QStringList keys;
    for (const char *key : aKeys)
        keys << QLatin1String(key);
    return ConnectionValue(aItems, keys);
}

// The blob types and the default case count as binary only when the column's character set number
// is the binary one.
TFieldType FieldTypeOf(const MYSQL_FIELD &aField) {
    const bool binary = aField.charsetnr == kBinaryCharset;
    switch (aField.type) {
    case MYSQL_TYPE_TINY:
        return ftShortint;
    case MYSQL_TYPE_SHORT:
    case MYSQL_TYPE_YEAR:
        return ftSmallint;
    case MYSQL_TYPE_LONG:
    case MYSQL_TYPE_INT24:
        return ftInteger;
    case MYSQL_TYPE_LONGLONG:
        return ftLargeint;
    case MYSQL_TYPE_FLOAT:
        return ftSingle;
    case MYSQL_TYPE_DOUBLE:
        return ftFloat;
    case MYSQL_TYPE_DECIMAL:
    case MYSQL_TYPE_NEWDECIMAL:
        return ftFMTBcd;
    case MYSQL_TYPE_DATE:
    case MYSQL_TYPE_NEWDATE:
        return ftDate;
    case MYSQL_TYPE_TIME:
        return ftTime;
    case MYSQL_TYPE_DATETIME:
    case MYSQL_TYPE_TIMESTAMP:
        return ftDateTime;
    case MYSQL_TYPE_BIT:
        return ftVarBytes;
    case MYSQL_TYPE_TINY_BLOB:
    case MYSQL_TYPE_MEDIUM_BLOB:
    case MYSQL_TYPE_LONG_BLOB:
    case MYSQL_TYPE_BLOB:
    case MYSQL_TYPE_GEOMETRY:
        // A blob type with a text character set, such as a TEXT column, becomes a wide memo.
        return binary ? ftBlob : ftWideMemo;
    case MYSQL_TYPE_JSON:
        return ftWideMemo;
    default:
        // Every other type, the string types among them, becomes bytes or a wide string depending
        // on its character set.
        return binary ? ftVarBytes : ftWideString;
    }
}

bool IsBinary(const MYSQL_FIELD &aField) {
    const TFieldType type = FieldTypeOf(aField);
    return type == ftBlob || type == ftVarBytes;
}

} // namespace

// Each field accepts several key spellings. A host of "db:3307" with no Port item gives host "db"
// and port 3307. A host with more than one colon, or one that starts with a colon, is kept whole.
// A missing or non-numeric port is 0.
TMySQLParams ParseMySQLDescription(const QString &aDescription) {
    const std::vector<TConnectionItem> items = SplitConnectionString(aDescription);
    TMySQLParams params;
    params.Host = Value(items, {"Source", "Data Source", "Server", "Host"});
    params.User = Value(items, {"ID", "User ID", "User_Name", "UID", "User"});
    params.Password = Value(items, {"Password", "PWD"});
    params.Database = Value(items, {"Catalog", "Initial Catalog", "Database", "DB"});
    params.Port = Value(items, {"Port"}).toUInt();
    const qsizetype colon = params.Host.lastIndexOf(u':');
    if (colon > 0 && params.Port == 0 && params.Host.count(u':') == 1) {
        params.Port = params.Host.mid(colon + 1).toUInt();
        params.Host.truncate(colon);
    }
    return params;
}

// The options are set before any connect. Run depends on non-blocking mode, ReadRow decodes
// utf8mb4, and connecting gives up after 10 seconds.
TMySQLSession::TMySQLSession() : fMysql(mysql_init(nullptr)) {
    if (!fMysql)
        throw EADEDatabaseError(QStringLiteral("Der MySQL-Client konnte nicht gestartet werden."));
    const unsigned connectTimeout = 10;
    mysql_options(fMysql, MYSQL_OPT_NONBLOCK, nullptr);
    mysql_options(fMysql, MYSQL_SET_CHARSET_NAME, "utf8mb4");
    mysql_options(fMysql, MYSQL_OPT_CONNECT_TIMEOUT, &connectTimeout);
}

TMySQLSession::~TMySQLSession() {
    mysql_close(fMysql);
}

// The library's message may contain the password, so it is masked before it is thrown.
void TMySQLSession::Raise() {
    throw EADEDatabaseError(HideSecret(QString::fromUtf8(mysql_error(fMysql)), fParams.Password));
}

// Returns the status for the next _cont call. When the library asked for a timeout, each slice is
// cut to the time left: with 7 ms left, poll waits 7 ms, and if nothing arrives, the deadline
// check returns MYSQL_WAIT_TIMEOUT.
int TMySQLSession::WaitFor(int aStatus, IADEWaitSession *aWait) {
    pollfd fd{mysql_get_socket(fMysql), 0, 0};
    if (aStatus & MYSQL_WAIT_READ)
        fd.events |= POLLIN;
    if (aStatus & MYSQL_WAIT_WRITE)
        fd.events |= POLLOUT;
    if (aStatus & MYSQL_WAIT_EXCEPT)
        fd.events |= POLLPRI;
    using Clock = std::chrono::steady_clock;
    const bool timed = aStatus & MYSQL_WAIT_TIMEOUT;
    const Clock::time_point deadline =
        Clock::now() + std::chrono::milliseconds(mysql_get_timeout_value_ms(fMysql));
    for (;;) {
        int slice = kSliceMs;
        if (timed) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
            slice = int(std::clamp<long long>(left, 0, kSliceMs));
        }
        fd.revents = 0;
        const int ready = poll(&fd, 1, slice);
        if (ready > 0) {
            int status = 0;
            if (fd.revents & POLLIN)
                status |= MYSQL_WAIT_READ;
            if (fd.revents & POLLOUT)
                status |= MYSQL_WAIT_WRITE;
            if (fd.revents & POLLPRI)
                status |= MYSQL_WAIT_EXCEPT;
            // A closed or broken socket: let the library find out by reading.
            return status ? status : aStatus & (MYSQL_WAIT_READ | MYSQL_WAIT_WRITE);
        }
        // A poll error other than an interrupted call hands back the requested events, so the
        // library's own read or write reports the failure.
        if (ready < 0 && errno != EINTR)
            return aStatus & (MYSQL_WAIT_READ | MYSQL_WAIT_WRITE);
        // The library's own timeout counts only when it asked for one and it ran out.
        if (timed && Clock::now() >= deadline)
            return MYSQL_WAIT_TIMEOUT;
        // Idle runs after each empty slice. A cancel is acted on only once per call, and only
        // after connecting, since KillQuery names the connection's server thread.
        if (aWait && aWait->Idle() && fCancellable && !fCancelled) {
            fCancelled = true;
            KillQuery();
        }
    }
}

// fCancelled is reset for each call. The wait dialog is created only when the call must actually
// wait, and it is destroyed, which closes it, when Run returns or throws.
template <class TStart, class TCont>
void TMySQLSession::Run(TStart aStart, TCont aCont) {
    fCancelled = false;
    int status = aStart();
    if (!status)
        return;
    std::unique_ptr<IADEWaitSession> wait;
    if (const TWaitDialogFactory &factory = WaitDialogFactory())
        wait = factory();
    while (status)
        status = aCont(WaitFor(status, wait.get()));
}

// Reuses the stored login. If the helper connection fails, nothing is sent and the statement keeps
// running.
void TMySQLSession::KillQuery() {
    // A short blocking connection of its own; the first one stays usable.
    MYSQL *killer = mysql_init(nullptr);
    if (!killer)
        return;
    const unsigned timeout = 5;
    mysql_options(killer, MYSQL_OPT_CONNECT_TIMEOUT, &timeout);
    const QByteArray host = fParams.Host.toUtf8(), user = fParams.User.toUtf8(),
                     password = fParams.Password.toUtf8();
    if (mysql_real_connect(killer, host.constData(), user.constData(), password.constData(), nullptr,
                           fParams.Port, nullptr, 0)) {
        // Ends only the statement running on the main connection, which is found by its thread id;
        // the connection itself stays open.
        const QByteArray kill = "KILL QUERY " + QByteArray::number(qulonglong(mysql_thread_id(fMysql)));
        mysql_real_query(killer, kill.constData(), kill.size());
    }
    mysql_close(killer);
}

// fParams is kept for KillQuery and for masking the password in error messages. An empty database
// name is passed as nullptr, so no default database is selected.
void TMySQLSession::Connect(const TMySQLParams &aParams) {
    fParams = aParams;
    const QByteArray host = aParams.Host.toUtf8(), user = aParams.User.toUtf8(),
                     password = aParams.Password.toUtf8(), database = aParams.Database.toUtf8();
    MYSQL *connected = nullptr;
    fCancellable = false;
    Run(
        [&] {
            return mysql_real_connect_start(
                &connected, fMysql, host.constData(), user.constData(), password.constData(),
                database.isEmpty() ? nullptr : database.constData(), aParams.Port, nullptr, 0);
        },
        [&](int aReady) { return mysql_real_connect_cont(&connected, fMysql, aReady); });
    // connected stays nullptr when the connect failed.
    if (!connected)
        Raise();
    // A server may set another character set for each new connection
    // (init_connect) while the client library still reckons with UTF-8:
    // values would arrive in it and be read wrongly. Set it once more.
    int error = 0;
    Run([&] { return mysql_set_character_set_start(&error, fMysql, "utf8mb4"); },
        [&](int aReady) { return mysql_set_character_set_cont(&error, fMysql, aReady); });
    if (error)
        Raise();
    fCancellable = true;
}

void TMySQLSession::Query(const QString &aSQL) {
    const QByteArray sql = aSQL.toUtf8();
    int error = 0;
    Run([&] { return mysql_real_query_start(&error, fMysql, sql.constData(), sql.size()); },
        [&](int aReady) { return mysql_real_query_cont(&error, fMysql, aReady); });
    // After a cancel, the caller always gets ECancelException, even if the server had already
    // finished.
    if (fCancelled) {
        // A statement the server ended early may still have sent a result.
        if (!error && mysql_field_count(fMysql) > 0)
            mysql_free_result(mysql_store_result(fMysql));
        throw ECancelException();
    }
    if (error)
        Raise();
}

// Returns nullptr without an error for a statement that has no columns. A nullptr for a statement
// that does have columns raises an error.
MYSQL_RES *TMySQLSession::StoreResult() {
    MYSQL_RES *result = nullptr;
    Run([&] { return mysql_store_result_start(&result, fMysql); },
        [&](int aReady) { return mysql_store_result_cont(&result, fMysql, aReady); });
    if (fCancelled) {
        mysql_free_result(result);
        throw ECancelException();
    }
    if (!result && mysql_field_count(fMysql) > 0)
        Raise();
    return result;
}

// Not run through Run: this only prepares row-by-row reading, and the rows come later through
// FetchRow.
MYSQL_RES *TMySQLSession::UseResult() {
    MYSQL_RES *result = mysql_use_result(fMysql);
    if (!result && mysql_field_count(fMysql) > 0)
        Raise();
    return result;
}

// A nullptr row means the end of the rows, unless the call was cancelled or the connection reports
// an error.
MYSQL_ROW TMySQLSession::FetchRow(MYSQL_RES *aResult) {
    MYSQL_ROW row = nullptr;
    Run([&] { return mysql_fetch_row_start(&row, aResult); },
        [&](int aReady) { return mysql_fetch_row_cont(&row, aResult, aReady); });
    if (!row && fCancelled)
        throw ECancelException();
    if (!row && mysql_errno(fMysql))
        Raise();
    return row;
}

// Freeing an unbuffered result reads its remaining rows from the server, so the free also goes
// through Run and may show the wait dialog.
void TMySQLSession::FreeResult(MYSQL_RES *aResult) {
    if (!aResult)
        return;
    Run([&] { return mysql_free_result_start(aResult); },
        [&](int aReady) { return mysql_free_result_cont(aResult, aReady); });
}

// Escapes the text in the connection's character set and wraps it in single quotes. The buffer of
// 2n+1 bytes for n input bytes is the size the escape function requires.
QString TMySQLSession::Literal(const QString &aText) {
    const QByteArray text = aText.toUtf8();
    QByteArray escaped(text.size() * 2 + 1, Qt::Uninitialized);
    const unsigned long length =
        mysql_real_escape_string(fMysql, escaped.data(), text.constData(), text.size());
    escaped.truncate(qsizetype(length));
    return u'\'' + QString::fromUtf8(escaped) + u'\'';
}

// Appends to aColumns. Binary columns keep their byte length as size; text columns divide it by 4,
// the most bytes a utf8mb4 character takes, so a column reported as 200 bytes gets size 50.
void TMySQLSession::ReadColumns(MYSQL_RES *aResult, std::vector<TADEColumn> &aColumns) {
    const unsigned count = mysql_num_fields(aResult);
    const MYSQL_FIELD *fields = mysql_fetch_fields(aResult);
    for (unsigned i = 0; i < count; ++i) {
        TADEColumn column;
        column.Name = QString::fromUtf8(fields[i].name, qsizetype(fields[i].name_length));
        column.DataType = FieldTypeOf(fields[i]);
        if (!IsFixedSizeFieldType(column.DataType))
            column.Size = int(IsBinary(fields[i]) ? fields[i].length : fields[i].length / 4);
        column.Required = fields[i].flags & NOT_NULL_FLAG;
        aColumns.push_back(std::move(column));
    }
}

// aValues is resized to the column count and its strings are reused. A NULL becomes an empty
// string, so here it cannot be told apart from an empty value.
void TMySQLSession::ReadRow(MYSQL_RES *aResult, MYSQL_ROW aRow, const std::vector<TADEColumn> &aColumns,
                            std::vector<QString> &aValues) {
    const unsigned long *lengths = mysql_fetch_lengths(aResult);
    aValues.resize(aColumns.size());
    for (size_t i = 0; i < aColumns.size(); ++i) {
        QString &value = aValues[i];
        if (!aRow[i]) {
            value.truncate(0);
            continue;
        }
        const TFieldType type = aColumns[i].DataType;
        const QByteArrayView bytes(aRow[i], qsizetype(lengths[i]));
        // Decoded into the value's own buffer, which is reused from row to row.
        // Binary bytes map one to one onto characters instead of being read as UTF-8.
        value.resize(bytes.size());
        // Each byte becomes the character with the same number; for example, byte 0xff becomes
        // U+00FF.
        if (type == ftBlob || type == ftVarBytes) {
            for (qsizetype c = 0; c < bytes.size(); ++c)
                value[c] = QChar(uchar(bytes[c]));
        } else {
            // A fresh decoder for each value, so no state carries over. A buffer sized to the byte
            // count is enough, because UTF-8 never yields more UTF-16 units than bytes.
            QStringDecoder utf8(QStringDecoder::Utf8);
            value.truncate(utf8.appendToBuffer(value.data(), bytes) - value.constData());
        }
        ToFieldText(type, value);
    }
}
