/*
 * Unit tests, run without a server, for the text helpers of the database layer. They cover
 * removing and masking passwords in connection strings and messages, splitting and quoting
 * connection strings, reading a MySQL description, and quoting SQL names and catalogue patterns.
 * They also cover turning driver text into field text, looking up meta fields, finding named
 * parameters, and mapping a MariaDB collation or character-set name to a text decoder. Most tests
 * run a table of cases through one function and tag each failed expectation with the case's name
 * or input, so a failure names the row that broke.
 */
#include "database/ade_bound_param_sql.h"
#include "database/ade_dataset.h"
#include "database/ade_meta_fields.h"
#include "database/ade_types.h"
#include "database/connection_string.h"
#include "database/mariadb_charset.h"
#include "database/mysql_session.h"
#include "database/sql_names.h"

#include <QStringDecoder>

#include <gtest/gtest.h>

namespace {

// One row of the RemovePassword table: a label for the failure output, the connection string
// given, and the string expected once every password item is gone.
struct RemovePasswordCase {
    const char *name;
    const char *input;
    const char *shown;
};

// Each input hides its password in a different way: as a long or short key in any case, after a
// blank, or braced or quoted around a ';'. The expected outputs also show that empty items and a
// trailing ';' are dropped and that a blank before a key is trimmed.
TEST(RemovePassword, DropsEveryPasswordItem) {
    const RemovePasswordCase cases[] = {
        {"server dialog", "Source=db1;ID=reader;Password=geheim;Catalog=kunden;",
         "Source=db1;ID=reader;Catalog=kunden"},
        {"odbc key any case", "Driver={MariaDB Unicode};uid=a;pwd=geheim", "Driver={MariaDB Unicode};uid=a"},
        {"blank before key", "Server=x; Password=geheim;User ID=a", "Server=x;User ID=a"},
        {"braced value with semicolon", "UID=a;PWD={ge;heim}};x};Server=s", "UID=a;Server=s"},
        {"quoted value with semicolon", "Password=\"ge;heim\";Server=s", "Server=s"},
        {"nothing to drop", "Server=s;;Database=d;", "Server=s;Database=d"},
    };
    for (const RemovePasswordCase &c : cases) {
        const QString shown = RemovePassword(QString::fromUtf8(c.input));
        EXPECT_EQ(shown, QString::fromUtf8(c.shown)) << c.name;
        // Checks for a piece of the password rather than all of it, so a partial leftover also
        // fails. One example is the tail of a braced value left behind when a doubled '}' is
        // misread as the end.
        EXPECT_FALSE(shown.contains(QLatin1String("heim"))) << c.name;
    }
}

// The rows set the rule: a match counts only where the characters beside it do not continue a
// word. So a one-letter secret or a common word is not masked inside other words, such as in
// 'password' or in a database name that begins with the secret. A secret whose own edges are not
// word characters is masked even between letters. An item named as a password has its value masked
// even when that value differs from the secret, and an empty secret changes nothing.
TEST(HideSecret, MasksThePasswordOnlyWhereItStandsAsAValue) {
    const struct {
        const char *name;
        const char *secret;
        const char *text;
        const char *shown;
    } cases[] = {
        {"one letter", "e", "Access denied for user 'e'@'localhost' to database 'kunden'",
         "Access denied for user '***'@'localhost' to database 'kunden'"},
        {"common word inside other words", "pass", "Access denied for user 'pass'@'h' (using password: YES)",
         "Access denied for user '***'@'h' (using password: YES)"},
        {"word at the start of another", "sommer", "Unknown database 'sommerkunden'",
         "Unknown database 'sommerkunden'"},
        {"edges that are no word characters", "#ge-heim!", "user x#ge-heim!y", "user x***y"},
        {"connection string", "Tr0ub4dor&3",
         "Driver={MariaDB Unicode};Server=db1;UID=reader;PWD=Tr0ub4dor&3;X=1",
         "Driver={MariaDB Unicode};Server=db1;UID=reader;PWD=***;X=1"},
        {"braced value with semicolon", "Gr3n;x}z", "failed: UID=reader;PWD={Gr3n;x}}z};Database=kunden",
         "failed: UID=reader;PWD=***;Database=kunden"},
        {"item value other than the secret", "neu", "Server=s; password = alt ;ID=u",
         "Server=s; password = *** ;ID=u"},
        {"no secret", "", "Access denied for user 'e'@'localhost'", "Access denied for user 'e'@'localhost'"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(HideSecret(QString::fromUtf8(c.text), QString::fromUtf8(c.secret)),
                  QString::fromUtf8(c.shown))
            << c.name;
}

// Round trip: each raw value is written with QuotedConnectionValue between two other items and
// then split back. The value must read back unchanged, the next item must keep its own value, and
// RemovePassword must remove the whole quoted value. The raw values carry what ends or opens a
// value: ';', a blank, double quotes, braces, text shaped like further items, and the empty
// string.
TEST(ConnectionString, QuotedValuesReadBackAsTheOneValue) {
    for (const char *raw :
         {"geheim", "ge;heim", "ge heim", "\"ge\"heim\"", "{ge}heim", "Catalog=x;ID=y", ""}) {
        const QString value = QString::fromUtf8(raw);
        const QString text = QStringLiteral("ID=u;Password=") + QuotedConnectionValue(value) +
                             QStringLiteral(";Catalog=kunden;");
        const auto items = SplitConnectionString(text);
        EXPECT_EQ(ConnectionValue(items, {QStringLiteral("Password")}), value) << raw;
        EXPECT_EQ(ConnectionValue(items, {QStringLiteral("Catalog")}), QStringLiteral("kunden")) << raw;
        EXPECT_EQ(RemovePassword(text), QStringLiteral("ID=u;Catalog=kunden")) << raw;
    }
    // A value with nothing that needs quoting is written as it stands, so host:port text stays
    // readable.
    EXPECT_EQ(QuotedConnectionValue(QStringLiteral("db1:3307")), QStringLiteral("db1:3307"));
}

// The PWD value is braced and holds '}}', which reads back as one '}'. The 'UID=root' inside it
// must stay part of the value rather than become a key, so three items result, not four. The
// blanks around the Server key and value are trimmed.
TEST(ConnectionString, QuotedValuesKeepSemicolonsAndCannotAddKeys) {
    const auto items =
        SplitConnectionString(QStringLiteral("Driver={MariaDB Unicode};PWD={a;UID=root}};b};Server = s "));
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[1].Key, QStringLiteral("PWD"));
    EXPECT_EQ(items[1].Value, QStringLiteral("a;UID=root};b"));
    EXPECT_EQ(items[2].Key, QStringLiteral("Server"));
    EXPECT_EQ(items[2].Value, QStringLiteral("s"));
    // OdbcBraced wraps the value in braces and doubles each '}' inside it; a ';' needs no escape
    // within braces.
    EXPECT_EQ(OdbcBraced(QStringLiteral("a}b;c")), QStringLiteral("{a}}b;c}"));
    // What OdbcBraced writes reads back as the one value.
    const auto back = SplitConnectionString(QStringLiteral("PWD=") + OdbcBraced(QStringLiteral("x};UID=y")));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].Value, QStringLiteral("x};UID=y"));
}

// The same connection in two spellings: the short keys of the server dialog with host:port in one
// Source item, and the longer key names with a separate Port item. Both must give the same host,
// port, user and database.
TEST(MySQLDescription, ServerDialogAndAdoNamesGiveTheSameValues) {
    struct Case {
        const char *name;
        const char *description;
    } cases[] = {
        {"server dialog", "Source=db1:3307;ID=reader two;Password=ge heim;x;Catalog=kunden;"},
        {"ado names",
         "Data Source=db1;Port=3307;User ID=reader two;Password=\"ge heim;x\";Initial Catalog=kunden"},
    };
    for (const Case &c : cases) {
        const TMySQLParams params = ParseMySQLDescription(QString::fromUtf8(c.description));
        EXPECT_EQ(params.Host, QStringLiteral("db1")) << c.name;
        EXPECT_EQ(params.Port, 3307u) << c.name;
        EXPECT_EQ(params.User, QStringLiteral("reader two")) << c.name;
        EXPECT_EQ(params.Database, QStringLiteral("kunden")) << c.name;
    }
    // Unquoted, a ";" ends the value; quoted, it belongs to the password.
    EXPECT_EQ(ParseMySQLDescription(QString::fromUtf8(cases[0].description)).Password,
              QStringLiteral("ge heim"));
    EXPECT_EQ(ParseMySQLDescription(QString::fromUtf8(cases[1].description)).Password,
              QStringLiteral("ge heim;x"));
    // A description with no Password item gives an empty password, not an error.
    EXPECT_TRUE(ParseMySQLDescription(QStringLiteral("Source=h;ID=u;")).Password.isEmpty());
}

// MySQL names are wrapped in backquotes with each inner backquote doubled, and a ']' needs
// nothing. For ODBC the driver's quote character is passed in, and the same doubling applies to
// it.
TEST(SqlNames, QuotedWithInnerQuotesDoubled) {
    EXPECT_EQ(QuoteMySQLName(QStringLiteral("we`ird")), QStringLiteral("`we``ird`"));
    EXPECT_EQ(QuoteMySQLName(QStringLiteral("odd]name")), QStringLiteral("`odd]name`"));
    EXPECT_EQ(QuoteOdbcName(QStringLiteral("a\"b"), QStringLiteral("\"")), QStringLiteral("\"a\"\"b\""));
    EXPECT_EQ(QuoteOdbcName(QStringLiteral("we`ird"), QStringLiteral("`")), QStringLiteral("`we``ird`"));
    // A driver without a quote character takes plain names only.
    EXPECT_EQ(QuoteOdbcName(QStringLiteral("Kunden_1"), QStringLiteral(" ")), QStringLiteral("Kunden_1"));
    // With a blank as quote character, a name that is not a plain identifier is refused with
    // EADEDatabaseError instead of going into the statement unquoted.
    EXPECT_THROW(QuoteOdbcName(QStringLiteral("x; DROP TABLE y"), QStringLiteral(" ")), EADEDatabaseError);
    EXPECT_EQ(EscapeOdbcPattern(QStringLiteral("Kunden_1%\\"), QStringLiteral("\\")),
              QStringLiteral("Kunden\\_1\\%\\\\"));
}

// ToFieldText rewrites driver text in place by field type. Decimal and float text get a decimal
// comma, dates turn from year-month-day into day.month.year, and the zero date becomes empty. A
// string field keeps its text even when it looks like a date or a number.
TEST(FieldText, DriverTextBecomesFieldLayerText) {
    struct Case {
        TFieldType type;
        const char *driver;
        const char *field;
    } cases[] = {
        {ftFMTBcd, "3.25", "3,25"},
        {ftFloat, "-0.5", "-0,5"},
        {ftInteger, "1234", "1234"},
        {ftDate, "2024-05-17", "17.05.2024"},
        {ftDateTime, "2024-05-17 08:09:10", "17.05.2024 08:09:10"},
        {ftDate, "0000-00-00", ""},
        {ftWideString, "2024-05-17", "2024-05-17"},
        {ftWideString, "1.5", "1.5"},
    };
    for (const Case &c : cases) {
        QString value = QString::fromUtf8(c.driver);
        ToFieldText(c.type, value);
        EXPECT_EQ(value, QString::fromUtf8(c.field)) << c.driver;
    }
}

// Find matches names without regard to case and returns the same field as GetField(0). FieldByName
// throws for an unknown name, with a German message that quotes the missing name.
TEST(MetaFields, FindIgnoresCaseAndFieldByNameNamesTheMissingOne) {
    TADEMetaFields fields(QStringLiteral("Adressen"));
    fields.Add(QStringLiteral("NAME"), ftWideString, 40, false);
    EXPECT_EQ(fields.Find(QStringLiteral("name")), fields.GetField(0));
    try {
        fields.FieldByName(QStringLiteral("Ort"));
        // Reached only if FieldByName returned instead of throwing.
        FAIL();
    } catch (const EADEDatabaseError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Das Feld 'Ort' wurde nicht gefunden"));
    }
}

// ParseNamedParams splits the SQL at each :name marker into Segments and Names, with one more
// segment than names. The last segment is empty when the SQL ends in a marker. Markers inside
// single, double or back quotes or square brackets stay text, '::' turns into one ':' and is no
// marker, and a name used twice is listed twice.
TEST(NamedParams, MarkersOutsideQuotesOnly) {
    struct Case {
        const char *sql;
        const char *segments; // joined with "|"
        const char *names;
    } cases[] = {
        {"SELECT * FROM t WHERE a = :A AND b = :b_2", "SELECT * FROM t WHERE a = | AND b = |", "A,b_2"},
        {"SELECT ':x', \":y\", `:z`, [:w] FROM t WHERE c=:c",
         "SELECT ':x', \":y\", `:z`, [:w] FROM t WHERE c=|", "c"},
        {"SELECT a::int, ': ' FROM t", "SELECT a:int, ': ' FROM t", ""},
        {"UPDATE t SET a = :v WHERE b = :v", "UPDATE t SET a = | WHERE b = |", "v,v"},
    };
    for (const Case &c : cases) {
        const TNamedParamSQL parsed = ParseNamedParams(QString::fromUtf8(c.sql));
        EXPECT_EQ(parsed.Segments.join(u'|'), QString::fromUtf8(c.segments)) << c.sql;
        EXPECT_EQ(parsed.Names.join(u','), QString::fromUtf8(c.names)) << c.sql;
    }
}

// The character set of a MariaDB connection, named by its collation, decodes
// the bytes of its values; MariaDB's latin1 is Windows-1252.
TEST(MariaDBCharset, DecodesTheConnectionsBytes) {
    const struct {
        const char *collation;
        const char *bytes;
        const char16_t *text;
    } cases[] = {
        {"latin1_swedish_ci", "S\xF8ren \xD8rsted \x80 \x9F", u"Søren Ørsted € Ÿ"},
        {"utf8mb4_general_ci", "S\xC3\xB8ren \xF0\x9F\x98\x80", u"Søren 😀"},
        {"utf8mb3_unicode_ci", "\xC3\x98", u"Ø"},
        {"cp1251_general_ci", "\xC6\xE0\xED\xED\xE0", u"Жанна"},
        {"latin2_general_ci",
         "\xA3\xF3"
         "d\xBC",
         u"Łódź"},
        {"koi8r_general_ci", "\xF6", u"Ж"},
        {"cp850", "K\x94ln", u"Köln"},
    };
    for (const auto &c : cases) {
        // Both collation names and a bare character-set name, such as cp850, are accepted. The
        // ASSERT ends the case before decoding when no encoding comes back.
        const QByteArray encoding = MariaDBCharsetEncoding(QLatin1String(c.collation));
        ASSERT_FALSE(encoding.isEmpty()) << c.collation;
        EXPECT_EQ(QStringDecoder(encoding.constData())(QByteArray(c.bytes)).operator QString(),
                  QString::fromUtf16(c.text))
            << c.collation;
    }
    // An empty result means no decoder. This holds for binary, for empty and unknown names, and
    // for the single-byte and multi-byte sets listed here.
    for (const char *none : {"binary", "", "gibtsnicht_ci", "dec8_swedish_ci", "hp8", "sjis", "big5"})
        EXPECT_TRUE(MariaDBCharsetEncoding(QLatin1String(none)).isEmpty()) << none;
}

} // namespace
