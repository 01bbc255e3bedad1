/*
 * Tests the texts that describe an import source. RemovePassword strips password entries from a
 * connection string; DatabaseSourceDescription builds a "DB:" description from a connection string
 * and a table name; DatabaseSourceName turns such a description back into a readable name. Each
 * table case is checked in both directions, so the description and the name stay consistent.
 */
#include "database/connection_string.h"
#include "preview/source_texts.h"

#include <gtest/gtest.h>

namespace {

TEST(SourceTexts, PasswordsNeverShown) {
    struct Case {
        const char *input;
        const char *shown;
    };
    // Both Password and PWD are removed in any letter case; entries are trimmed and empty ones
    // dropped, no trailing semicolon is kept, and a key that only starts with Password stays.
    const Case cases[] = {
        {"Source=db;ID=anna;Password=geheim;Catalog=crm;", "Source=db;ID=anna;Catalog=crm"},
        {"DSN=x;PWD=geheim;UID=anna", "DSN=x;UID=anna"},
        {"DSN=x;pwd=geheim", "DSN=x"},
        // a blank before the name no longer lets the password through
        {"DSN=x; Password=geheim;UID=a", "DSN=x;UID=a"},
        {"  DSN=x;;UID=a ; ", "DSN=x;UID=a"},
        {"Passwordless=1;DSN=x", "Passwordless=1;DSN=x"},
        {"", ""},
    };
    for (const Case &c : cases)
        EXPECT_EQ(RemovePassword(QString::fromUtf8(c.input)), QString::fromUtf8(c.shown)) << c.input;
}

TEST(SourceTexts, DatabaseDescriptions) {
    struct Case {
        const char *connection;
        const char *description;
        const char *shown; // as the protocol names the source
    };
    // Server and catalog come from Data Source/Initial Catalog, Source/Catalog, Server/Database or
    // DBQ, with keys in any case. A Port is appended as :port unless the server already carries
    // one, and an empty catalog adds no dot. With only a DSN, the description ends after "aus "
    // and the name is the table alone.
    const Case cases[] = {
        {"Provider=SQLOLEDB;Data Source=srv;Initial Catalog=crm", "DB: \"Kunden\" aus srv.crm",
         "Kunden aus srv.crm"},
        {"data source=srv;initial catalog=", "DB: \"Kunden\" aus srv", "Kunden aus srv"},
        {"Driver=MDBTools;DBQ=/daten/a.mdb", "DB: \"Kunden\" aus /daten/a.mdb", "Kunden aus /daten/a.mdb"},
        {"DSN=nur", "DB: \"Kunden\" aus ", "Kunden"},
        // An ODBC source names its port as the MySQL source does.
        {"Driver={MariaDB Unicode};Server=db;Port=3306;Database=crm;UID=a", "DB: \"Kunden\" aus db:3306.crm",
         "Kunden aus db:3306.crm"},
        {"Driver={MariaDB Unicode};Server=127.0.0.1;Port=34517;Database=adressen",
         "DB: \"Kunden\" aus 127.0.0.1:34517.adressen", "Kunden aus 127.0.0.1:34517.adressen"},
        {"Server=db:3306;Port=3306;Database=crm", "DB: \"Kunden\" aus db:3306.crm", "Kunden aus db:3306.crm"},
        {"Source=127.0.0.1;ID=vetak;Password=x;Catalog=vetak_test;",
         "DB: \"Kunden\" aus 127.0.0.1.vetak_test", "Kunden aus 127.0.0.1.vetak_test"},
        // The port is part of the server, not the end of a drive name.
        {"Source=127.0.0.1:33417;ID=vetak;Catalog=kundendb;", "DB: \"Kunden\" aus 127.0.0.1:33417.kundendb",
         "Kunden aus 127.0.0.1:33417.kundendb"},
    };
    for (const Case &c : cases) {
        const QString description =
            DatabaseSourceDescription(QString::fromUtf8(c.connection), QStringLiteral("Kunden"));
        EXPECT_EQ(description, QString::fromUtf8(c.description)) << c.connection;
        EXPECT_EQ(DatabaseSourceName(description), QString::fromUtf8(c.shown)) << c.connection;
    }
    // A table whose name holds quotes and "aus" keeps them.
    EXPECT_EQ(DatabaseSourceName(DatabaseSourceDescription(QStringLiteral("Server=db;Database=crm"),
                                                           QStringLiteral("Alt \"aus\" 2020"))),
              QStringLiteral("Alt \"aus\" 2020 aus db.crm"));
    // Stored before the port was named.
    EXPECT_EQ(DatabaseSourceName(QStringLiteral("DB: \"Kunden\" aus db.crm")),
              QStringLiteral("Kunden aus db.crm"));
    // A file description yields a null name, even when its path contains "DB: ".
    EXPECT_TRUE(DatabaseSourceName(QStringLiteral("FILE: /daten/DB: Kunden.csv")).isNull());
    EXPECT_EQ(FileSourceDescription(QStringLiteral("/home/a/kunden.csv")),
              QStringLiteral("FILE: /home/a/kunden.csv"));
}

} // namespace
