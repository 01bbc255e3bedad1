// A dBase table imported into a project gives the same address rows as the
// CSV file of the same data: memo and logical columns included, the deleted
// row left out.
#include "child_process.h"
#include "import/vetap_import_info.h"
#include "import/vt_import_fields.h"
#include "messages/ade_message_server.h"
#include "project/dedup_database.h"
#include "project_test_support.h"
#include "streams/descriptor_parser.h"
#include "streams/import_format.h"
#include "streams/import_stream.h"

#include <QFile>
#include <QtEndian>

#include <gtest/gtest.h>

namespace {

// Names of two additional target columns outside the _VT_ fields; the note and the active flag are
// imported into them.
const QString kNote = QStringLiteral("IMP202612121700000000001");
const QString kActive = QStringLiteral("IMP202612121700000000002");

class DBaseImportTest : public ProjectFileTest {
protected:
    void SetUp() override {
        ProjectFileTest::SetUp();
        // The fixture script writes the address data as adressen.csv and as adressen.dbf with its
        // memo file adressen.dbt into fDir, before the project is opened.
        const ChildRun python = RunChild(
            QStringLiteral("/usr/bin/python3"),
            {QStringLiteral(VETAK_TEST_SOURCE_DIR "/fixtures/dbase_addresses.py"), fDir.path()}, 60000);
        ASSERT_TRUE(python.Succeeded()) << python.errors.toStdString();
        OpenProject();
    }

    // Imports the file (replacing what was there) with the source's own
    // column names, and returns the address rows it gave.
    QStringList ImportRows(const QString &aFile, const QStringList &aSourceNames, const QString &aOptions) {
        // The nine source names are mapped in order: the first seven to fixed address fields, the
        // last two to kNote and kActive.
        const char *const targets[] = {"_VT_IMPORTKEY_", "_VT_COMPANY1_", "_VT_FIRSTNAME_", "_VT_LASTNAME_",
                                       "_VT_STREET1_",   "_VT_ZIPCODE_",  "_VT_LOCATION1_"};
        TvtImportFields fields;
        for (int i = 0; i < 7; ++i)
            fields.AddField(i + 1, QString::fromLatin1(targets[i]), aSourceNames[i], QString());
        // Unlike the fixed fields, the two extra columns also get the source name as their label.
        fields.AddField(8, kNote, aSourceNames[7], aSourceNames[7]);
        fields.AddField(9, kActive, aSourceNames[8], aSourceNames[8]);

        const QString path = fDir.filePath(aFile);
        auto stream = CreateImportStream(path);
        // The options are appended after the escaped FILE= part, so one helper serves both the CSV
        // and the dBase descriptor.
        stream->Open(QStringLiteral("FILE=") + TDescriptorParser::EscapeValue(path) + aOptions);
        int id = 0;
        int counter = 0;
        // imOverride makes each call replace the previous import, so each result below holds only
        // the rows of its own file.
        EXPECT_TRUE(fProject.ImportData(QStringLiteral("Kunden"), aFile, id, fields, *stream, imOverride, 2,
                                        QStringLiteral("A"), counter, {}, 100));
        // Each row holds the stored and derived values, such as the joined company and the split
        // street, followed by the declared types of the two extra columns, so both values and
        // types are compared.
        return Rows(QStringLiteral("SELECT _VT_IMPORTKEY_, _VT_COMPANY_, _VT_COMPANY1_, _VT_FIRSTNAME_, "
                                   "_VT_LASTNAME_, _VT_STREET1_, _VT_HNO_, _VT_IMPSTREET1_, _VT_ZIPCODE_, "
                                   "_VT_LOCATION1_, %1, %2, (SELECT group_concat(type) FROM "
                                   "pragma_table_info('TABLE01') WHERE name IN ('%1', '%2')) "
                                   "FROM TABLE01 ORDER BY _VT_ID_")
                        .arg(kNote, kActive));
    }
};

TEST_F(DBaseImportTest, SameRowsAsTheCsvOfTheSameData) {
    const QStringList csv =
        ImportRows(QStringLiteral("adressen.csv"),
                   {"Kundennr", "Firma", "Vorname", "Nachname", "Strasse", "PLZ", "Ort", "Notiz", "Aktiv"},
                   QStringLiteral("/HEADER=Y/FIELDCHAR=#59/TEXTQUALIFIER=#34/CHARSET=UTF8"));
    const QStringList table =
        ImportRows(QStringLiteral("adressen.dbf"),
                   {"KUNDENNR", "FIRMA", "VORNAME", "NACHNAME", "STRASSE", "PLZ", "ORT", "NOTIZ", "AKTIV"},
                   QStringLiteral("/CHARSET=MS-DOS"));
    // 40 address rows come from the CSV; the dBase table must match them row for row, which also
    // shows that its deleted row was skipped.
    ASSERT_EQ(csv.size(), 40);
    EXPECT_EQ(table, csv);
    // A memo with its line break and umlaut, the logical value as text.
    EXPECT_TRUE(table[0].contains(QStringLiteral("|Kunde seit 1990\r\nRückruf erbeten|Ja|")));
    // The memo and logical columns are both created as NVARCHAR(255).
    EXPECT_TRUE(table[0].endsWith(QStringLiteral("|NVARCHAR(255),NVARCHAR(255)")));
}

TEST_F(DBaseImportTest, CutOffTableImportsItsRowsAndSaysSo) {
    QFile whole(fDir.filePath(QStringLiteral("adressen.dbf")));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    // The record count and the lengths of header and record, from the file's head.
    char head[12] = {};
    ASSERT_EQ(whole.read(head, sizeof head), qint64(sizeof head));
    const int expected = qFromLittleEndian<qint32>(head + 4);
    ASSERT_TRUE(whole.seek(0));
    QByteArray bytes = whole.readAll();
    // Keeps the header and exactly ten records, for example 300 + 10 × 80 bytes for a 300-byte
    // header and 80-byte records, while the head still names the full record count.
    bytes.truncate(qFromLittleEndian<quint16>(head + 8) + 10 * qFromLittleEndian<quint16>(head + 10));
    QFile cut(fDir.filePath(QStringLiteral("kurz.dbf")));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly) && cut.write(bytes) == bytes.size());
    cut.close();
    // The memo file is copied whole under the cut table's name, so that the kept records' memo
    // references still resolve.
    ASSERT_TRUE(QFile::copy(fDir.filePath(QStringLiteral("adressen.dbt")),
                            fDir.filePath(QStringLiteral("kurz.dbt"))));

    const QStringList rows =
        ImportRows(QStringLiteral("kurz.dbf"),
                   {"KUNDENNR", "FIRMA", "VORNAME", "NACHNAME", "STRASSE", "PLZ", "ORT", "NOTIZ", "AKTIV"},
                   QStringLiteral("/CHARSET=MS-DOS"));
    EXPECT_EQ(rows.size(), 9); // the sixth row is deleted
    // The expected warning names the count from the head and the ten records the file actually
    // holds.
    const QString warning =
        QStringLiteral("Die dBase-Tabelle \"%1\" ist unvollständig: Der Tabellenkopf nennt %2 "
                       "Datensätze, die Datei enthält 10.")
            .arg(fDir.filePath(QStringLiteral("kurz.dbf")))
            .arg(expected);
    ASSERT_TRUE(fProject.ImportInfo());
    // The warning must be kept in the import info and must also reach the message log.
    EXPECT_EQ(fProject.ImportInfo()->Warnings(), QStringList{warning});
    bool logged = false;
    for (int i = 0; i < GetMessageServer()->Count(); ++i)
        logged = logged || GetMessageServer()->GetItem(i)->Caption() == warning;
    EXPECT_TRUE(logged);
}

} // namespace
