// ctest-labels: threads
// A number column keeps what a later import appends to it: a dBase table with
// number columns, then a CSV file appended into the same columns, exported in
// every format through both forms, with the rows read by ranges and row by
// row. Each value comes back as it went in; a text the column could keep only
// as a number is told in the import's notes and the message log.

#include "debian_python.h"
#include "export_readback.h"
#include "project_test_support.h"
#include "window_import.h"

#include "import/vetap_import_info.h"
#include "import/vt_import_fields.h"
#include "messages/ade_message_server.h"
#include "project/dedup_database.h"
#include "streams/descriptor_parser.h"
#include "streams/export_format.h"
#include "streams/export_stream.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Key, then ZAHL and BETRAG as a CSV file gives them back and as a workbook
// cell ("n:" a number, "s:" a text). The dBase rows come first; the table
// gives its numbers as German texts, which the REAL column keeps when they
// have a decimal comma.
struct Expected {
    const char *key;
    const char *zahl, *zahlCell, *betrag, *betragCell;
};
const Expected kExpected[] = {
    {"A1", "42", "n:42", "12,5", "s:12,5"},
    {"A2", "7", "n:7", "0,25", "s:0,25"},
    {"C1", "K-7", "s:K-7", "1,5", "s:1,5"},
    // Stored as the numbers 123 and 2.5: told when imported.
    {"C2", "123", "n:123", "2,5", "n:2.5"},
    {"C3", "12 b", "s:12 b", "n/a", "s:n/a"},
    {"C4", "123", "n:123", "7", "n:7"},
    // Stored as the number 1.5, which the export writes "1,5": told too.
    {"C5", "8", "n:8", "1,5", "n:1.5"},
};

TvtImportFields Mapping(const QStringList &aSourceNames) {
    const char *const targets[] = {"_VT_IMPORTKEY_", "_VT_FIRSTNAME_", "ZAHL", "BETRAG"};
    TvtImportFields fields;
    for (int i = 0; i < 4; ++i)
        fields.AddField(i + 1, QLatin1String(targets[i]), aSourceNames[i], QString());
    return fields;
}

// Each workbook's rows, every cell typed.
std::map<QString, QList<QStringList>> ReadWorkbooks(const QStringList &aFiles) {
    static const char *const script = R"PY(
import json, sys, openpyxl, xlrd
def cell(v):
    if v is None or v == "": return ""
    if isinstance(v, str): return "s:" + v
    v = float(v)
    return "n:" + (str(int(v)) if v.is_integer() else repr(v))
out = {}
for f in sys.argv[1:]:
    if f.endswith(".xlsx"):
        rows = [[cell(v) for v in r] for r in openpyxl.load_workbook(f).worksheets[0].iter_rows(values_only=True)]
    else:
        s = xlrd.open_workbook(f).sheet_by_index(0)
        rows = [[cell(v) for v in s.row_values(i)] for i in range(s.nrows)]
    out[f] = rows
print(json.dumps(out))
)PY";
    const QJsonObject all = QJsonDocument::fromJson(RunDebianPython(script, aFiles)).object();
    std::map<QString, QList<QStringList>> books;
    for (const QString &file : aFiles)
        for (const QJsonValue &row : all.value(file).toArray()) {
            QStringList cells;
            for (const QJsonValue &value : row.toArray())
                cells << value.toString();
            books[file] << cells;
        }
    return books;
}

class StoredValuesRoundTrip : public ProjectFileTest {};

TEST_F(StoredValuesRoundTrip, TextsAppendedToNumberColumnsComeBack) {
    const QString table = fDir.filePath(QStringLiteral("kunden.dbf"));
    RunDebianPython(R"PY(
import sys, dbf
t = dbf.Table(sys.argv[1], "NR C(5); VORNAME C(20); ZAHL N(10,0); BETRAG N(10,2)", dbf_type="db3")
t.open(dbf.READ_WRITE)
t.append(("A1", "Jan", 42, 12.5))
t.append(("A2", "Kai", 7, 0.25))
t.close()
)PY",
                    {table});
    const QString csv = fDir.filePath(QStringLiteral("nachtrag.csv"));
    QFile file(csv);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Nr;Vorname;Zahl;Betrag\r\nC1;Eva;K-7;1,5\r\nC2;Udo;00123;2.50\r\nC3;Ina;12 b;n/a\r\n"
               "C4;Ole;123;7\r\nC5;Pia;8;1.5\r\n");
    file.close();

    OpenProject();
    ImportAsTheWindowDoes(fProject, table, QStringLiteral("FILE=") + TDescriptorParser::EscapeValue(table),
                          Mapping({"NR", "VORNAME", "ZAHL", "BETRAG"}), imOverride);
    ASSERT_EQ(Rows(QStringLiteral("SELECT type FROM pragma_table_info('TABLE01') WHERE name IN "
                                  "('ZAHL', 'BETRAG') ORDER BY name")),
              (QStringList{"REAL", "INTEGER"}));
    ImportAsTheWindowDoes(fProject, csv, SemicolonCsvDescriptor(csv),
                          Mapping({"Nr", "Vorname", "Zahl", "Betrag"}), imAppend);
    const QStringList notes = fProject.ImportInfo()->ValueNotes();
    ASSERT_EQ(notes.size(), 2) << notes.join(u'\n').toStdString();
    EXPECT_TRUE(notes[0].startsWith(
        QStringLiteral("In der Spalte \"ZAHL\" wurde 1 Wert als Zahl gespeichert, der anders geschrieben "
                       "war (zuerst \"00123\")")))
        << notes[0].toStdString();
    EXPECT_TRUE(notes[1].contains(QStringLiteral("\"BETRAG\" wurden 2 Werte"))) << notes[1].toStdString();
    EXPECT_TRUE(notes[1].contains(QStringLiteral("(zuerst \"2.50\")"))) << notes[1].toStdString();
    const TADEMessageServer *log = GetMessageServer();
    ASSERT_NE(log, nullptr);
    int logged = 0;
    for (int i = 0; i < log->Count(); ++i)
        logged += notes.contains(log->GetItem(i)->Caption()) ? 1 : 0;
    EXPECT_EQ(logged, 2);

    const TvtImportFields mapping = Mapping({"Nr", "Vorname", "Zahl", "Betrag"});
    QStringList csvFiles, books;
    for (const bool byRanges : {true, false})
        for (const bool fieldMap : {true, false})
            for (const char *format : {"csv", "xlsx", "xls"}) {
                const QString out = fDir.filePath(
                    QStringLiteral("export_%1_%2.%3")
                        .arg(byRanges ? "bereiche" : "zeilen", fieldMap ? "feldliste" : "zuordnung", format));
                std::unique_ptr<TExportStream> stream = CreateExportStream(out);
                stream->Open(SemicolonCsvDescriptor(out));
                // Inside a transaction the rows are read row by row on this connection.
                if (!byRanges)
                    fProject.StartTransaction();
                int counter = 0;
                const bool done = fieldMap ? fProject.ExportData(stream.get(), -1, counter,
                                                                 TExportMode::emAll, {}, -1, {}, 617)
                                           : fProject.ExportData(mapping, stream.get(), counter, {},
                                                                 TExportMode::emAll, {}, 617);
                stream->Close();
                if (!byRanges)
                    fProject.Rollback();
                ASSERT_TRUE(done) << out.toStdString();
                ASSERT_EQ(counter, int(std::size(kExpected))) << out.toStdString();
                (out.endsWith(QStringLiteral(".csv")) ? csvFiles : books) << out;
            }

    // Columns by their names, whatever the form calls them.
    auto column = [](const QStringList &aHeader, const char *aName, const QString &aWhere) {
        for (qsizetype i = 0; i < aHeader.size(); ++i)
            if (aHeader[i].endsWith(QLatin1String(aName), Qt::CaseInsensitive))
                return int(i);
        ADD_FAILURE() << aWhere.toStdString() << ": no column " << aName << " in "
                      << aHeader.join(u'|').toStdString();
        return 0;
    };
    for (const QString &out : csvFiles) {
        QStringList header;
        {
            QFile read(out);
            ASSERT_TRUE(read.open(QIODevice::ReadOnly));
            header =
                QString::fromUtf8(read.readLine()).trimmed().remove(QChar(0xFEFF)).remove(u'"').split(u';');
        }
        const QStringList keys = CsvColumn(out, header[column(header, "NR", out)]);
        const QStringList zahl = CsvColumn(out, header[column(header, "ZAHL", out)]);
        const QStringList betrag = CsvColumn(out, header[column(header, "BETRAG", out)]);
        ASSERT_EQ(keys.size(), qsizetype(std::size(kExpected))) << out.toStdString();
        for (qsizetype r = 0; r < keys.size(); ++r) {
            const Expected &e = kExpected[r];
            SCOPED_TRACE(out.toStdString() + " " + e.key);
            EXPECT_EQ(keys[r], QLatin1String(e.key));
            EXPECT_EQ(zahl[r], QString::fromUtf8(e.zahl));
            EXPECT_EQ(betrag[r], QString::fromUtf8(e.betrag));
        }
    }
    for (const auto &[out, rows] : ReadWorkbooks(books)) {
        ASSERT_EQ(rows.size(), qsizetype(std::size(kExpected)) + 1) << out.toStdString();
        QStringList header = rows[0];
        for (QString &name : header)
            name.remove(0, 2);
        const int key = column(header, "NR", out), zahl = column(header, "ZAHL", out),
                  betrag = column(header, "BETRAG", out);
        for (qsizetype r = 1; r < rows.size(); ++r) {
            const Expected &e = kExpected[r - 1];
            SCOPED_TRACE(out.toStdString() + " " + e.key);
            EXPECT_EQ(rows[r].value(key), QStringLiteral("s:") + QLatin1String(e.key));
            EXPECT_EQ(rows[r].value(zahl), QString::fromUtf8(e.zahlCell));
            EXPECT_EQ(rows[r].value(betrag), QString::fromUtf8(e.betragCell));
        }
    }
}

} // namespace
