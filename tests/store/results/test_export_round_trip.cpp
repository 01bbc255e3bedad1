// ctest-labels: threads
// What goes in comes out: a list of awkward values is imported (with and
// without a mapped house number), searched and exported in every mode,
// through both forms of the export and in every format; each file is read
// back by the program's own import and by a plain reader, and every value is
// compared with its source row.

#include "debian_python.h"
#include "export_readback.h"
#include "project_test_support.h"
#include "window_import.h"

#include "import/vt_import_fields.h"
#include "project/dedup_database.h"
#include "settings/vetak_thresholds.h"
#include "streams/ade_base.h"
#include "streams/descriptor_parser.h"
#include "streams/export_format.h"
#include "streams/export_stream.h"
#include "streams/import_format.h"
#include "streams/import_stream.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

const QStringList kHeader{"Kundennr", "Firma", "Vorname", "Name",    "Strasse", "Hausnr",
                          "PLZ",      "Ort",   "EMail",   "Telefon", "Notiz"};

// Every row comes twice (the copy's key ends in "-2"), so that the search
// forms groups of them.
const QList<QStringList> kRows{
    {"0815", ".NET Solutions GmbH", "Jürgen", "Müller", "Aloisweg 140", "", "01067", "Dresden",
     "_info@firma.de", "-0721 5555", "Kunde; seit 1999"},
    {"0816", "k.A.", "-", "'t Hooft", "Hauptstr. 5a", "", "04109", "'s-Hertogenbosch", "n/a",
     "+49 (0)30 12345", "Zeile 1\nZeile 2"},
    {"0817", "Őrség Kft.", "Łukasz", "Wąsowski", "Am Markt 1-3", "", "09111", "Győr", "lukasz@example.pl",
     "0048 61 555", "😀 Emoji"},
    {"0818", "Bäckerei Groß", "Ännchen", "Öztürk", "Straße des 17. Juni 114", "", "10623", "Berlin",
     "a.b@c-d.de", "030 / 123 45-6", "Preis: 5 € netto"},
    {"0819", "Q-Bau AG", "Uwe", "Ziegler", "Q 7, 12", "", "68161", "Mannheim", ".info@q-bau.de", "0621-1234",
     "n/a"},
    {"0820", "Hof GmbH", "Eva", "Schneider", "Lindenallee", "12 b", "01099", "Dresden", "?eva@hof.de", "?",
     "-"},
    // Quotes inside values, at their ends and beside a delimiter.
    {"0821", "Gasthof \"Zur Post\"", "Sean", "O\"Neil", "Anger 3", "", "99084", "Erfurt", "post@gasthof.de",
     "0361 555", "5\" Diskette"},
    {"0822", "\"Zur Linde\" OHG", "Ida", "Krüger", "Lindenweg 2", "", "99085", "Erfurt", "ida@linde.de",
     "0361 666", "Maße 3\" x 5\"; \"neu\""},
    // Letters written decomposed (a letter and its combining mark, as Mac
    // programs write them), alone and beside composed ones in one value.
    {"0823", "Ba\u0308ckerei Groß", "A\u0308nnchen", "O\u0308ztu\u0308rk", "Platz des 18. Ma\u0308rz 12 a",
     "", "10623", "Berlin", "a\u0308nnchen@example.de", "030 555", "Café und Cafe\u0301"},
    {"0824", "Société Ge\u0301ne\u0301rale", "Zoë", "Ha\u0302\u0323u", "Mühlenweg", "7", "80331",
     "Mu\u0308nchen", "zoe@example.fr", "089 555", "Ёлкин Е\u0308лкин"},
};

QList<QStringList> SourceRows() {
    QList<QStringList> rows;
    for (const QStringList &row : kRows) {
        rows << row;
        QStringList copy = row;
        copy[0] += QStringLiteral("-2");
        rows << copy;
    }
    return rows;
}

// Every value in quotes, quotes inside doubled, as a spreadsheet writes
// them; or, as people type them, only where a value would not read without.
QString Quoted(QString aValue, bool aAll) {
    if (!aAll && !aValue.startsWith(u'"') && !aValue.contains(u';') && !aValue.contains(u'\n'))
        return aValue;
    return u'"' + aValue.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

// The originals written as a spreadsheet writes them, their copies as typed.
void WriteSourceCsv(const QString &aFile) {
    QStringList lines{kHeader.join(u';')};
    for (const QStringList &row : SourceRows()) {
        QStringList cells;
        for (const QString &value : row)
            cells << Quoted(value, !row[0].endsWith(QStringLiteral("-2")));
        lines << cells.join(u';');
    }
    QFile file(aFile);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write((lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
}

// Source columns by number (from 1) to the address table; the house number
// only when asked. No display labels, so both forms write the source names.
TvtImportFields Mapping(bool aHouseNumber) {
    const char *targets[] = {"_VT_IMPORTKEY_",      "_VT_COMPANY1_",  "_VT_FIRSTNAME_",
                             "_VT_LASTNAME_",       "_VT_STREET1_",   "_VT_HNO_",
                             "_VT_ZIPCODE_",        "_VT_LOCATION1_", "_VT_IMPEMAIL_",
                             "_VT_IMPPHONENUMBER_", "NOTIZ"};
    TvtImportFields fields;
    for (int i = 0; i < kHeader.size(); ++i)
        if (aHouseNumber || kHeader[i] != u"Hausnr")
            fields.AddField(i + 1, QLatin1String(targets[i]), kHeader[i], QString());
    return fields;
}

// A file read back: the header and the rows.
struct Table {
    QStringList header;
    QList<QStringList> rows;
};

Table ReadOwn(const QString &aFile) {
    std::unique_ptr<TImportStream> stream = CreateImportStream(aFile);
    stream->Open(aFile.endsWith(QStringLiteral(".csv"))
                     ? SemicolonCsvDescriptor(aFile)
                     : QStringLiteral("FILE=%1/HEADER=Y").arg(TDescriptorParser::EscapeValue(aFile)));
    Table table;
    for (int i = 0; i < stream->FieldCount(); ++i)
        table.header << stream->GetField(i)->Fieldname();
    for (; !stream->Eof(); stream->Next()) {
        QStringList row;
        for (int i = 0; i < stream->FieldCount(); ++i)
            row << stream->GetField(i)->AsString();
        table.rows << row;
    }
    return table;
}

// Every file through Python's csv module, openpyxl or xlrd, in one run.
std::map<QString, Table> ReadPlain(const QStringList &aFiles) {
    static const char *const script = R"PY(
import csv, json, sys, openpyxl, xlrd
def text(v):
    if v is None: return ""
    if isinstance(v, float) and v.is_integer(): return str(int(v))
    return str(v)
out = {}
for f in sys.argv[1:]:
    if f.endswith(".csv"):
        with open(f, encoding="utf-8-sig", newline="") as h:
            rows = list(csv.reader(h, delimiter=";", quotechar='"'))
    elif f.endswith(".xlsx"):
        rows = [[text(v) for v in r] for r in openpyxl.load_workbook(f).worksheets[0].iter_rows(values_only=True)]
    else:
        s = xlrd.open_workbook(f).sheet_by_index(0)
        rows = [[text(v) for v in s.row_values(i)] for i in range(s.nrows)]
    out[f] = rows
print(json.dumps(out))
)PY";
    const QJsonObject all = QJsonDocument::fromJson(RunDebianPython(script, aFiles)).object();
    std::map<QString, Table> tables;
    for (const QString &file : aFiles) {
        Table &table = tables[file];
        const QJsonArray rows = all.value(file).toArray();
        for (qsizetype r = 0; r < rows.size(); ++r) {
            QStringList cells;
            for (const QJsonValue &cell : rows[r].toArray())
                cells << cell.toString();
            if (r == 0)
                table.header = cells;
            else
                table.rows << cells;
        }
    }
    return tables;
}

class ExportRoundTrip : public ProjectFileTest, public ::testing::WithParamInterface<bool> {};

TEST_P(ExportRoundTrip, EveryValueComesBackAsImported) {
    const bool houseNumber = GetParam();
    const QString source = fDir.filePath(QStringLiteral("quelle.csv"));
    WriteSourceCsv(source);
    OpenProject();
    const TvtImportFields mapping = Mapping(houseNumber);
    ImportAsTheWindowDoes(fProject, source, SemicolonCsvDescriptor(source), mapping, imOverride);
    fProject.SetSimLibraryFile(QStringLiteral(VETAK_SIM_LIBRARY));
    TvetakThresholds matrices;
    ASSERT_TRUE(fProject.RunDedup(*matrices.ThresholdsByID(-2), {}));
    ASSERT_GT(Scalar(QStringLiteral("SELECT COUNT(*) FROM TABLE01 WHERE _VT_DUBHEADID_ > 0")).toInt(), 0);

    std::map<QString, QStringList> byKey;
    for (const QStringList &row : SourceRows())
        byKey[row[0]] = row;

    struct Export {
        QString file;
        TExportMode mode;
        int counter;
    };
    std::vector<Export> exports;
    for (const TExportMode mode : {TExportMode::emAll, TExportMode::emAllWithoutDublicates,
                                   TExportMode::emDublicatesOnly, TExportMode::emDubAndHeadOnly})
        for (const bool fieldMap : {true, false})
            for (const char *format : {"csv", "xlsx", "xls"}) {
                const QString file = fDir.filePath(QStringLiteral("export_%1_%2.%3")
                                                       .arg(int(mode))
                                                       .arg(fieldMap ? "feldliste" : "zuordnung", format));
                std::unique_ptr<TExportStream> stream = CreateExportStream(file);
                stream->Open(SemicolonCsvDescriptor(file));
                int counter = 0;
                const bool done =
                    fieldMap ? fProject.ExportData(stream.get(), -1, counter, mode, {}, -1, {}, 617)
                             : fProject.ExportData(mapping, stream.get(), counter, {}, mode, {}, 617);
                stream->Close();
                ASSERT_TRUE(done) << file.toStdString();
                exports.push_back({file, mode, counter});
            }

    QStringList files;
    for (const Export &e : exports)
        files << e.file;
    const std::map<QString, Table> plain = ReadPlain(files);
    std::map<TExportMode, QStringList> keysOfMode;
    for (const Export &e : exports) {
        // The program reads no .xlsx.
        for (const bool own : {true, false}) {
            if (own && e.file.endsWith(QStringLiteral(".xlsx")))
                continue;
            const Table table = own ? ReadOwn(e.file) : plain.at(e.file);
            const std::string where = e.file.toStdString() + (own ? " (eigener Import)" : " (Python)");
            ASSERT_EQ(table.rows.size(), e.counter) << where;
            QStringList keys;
            for (const QStringList &row : table.rows) {
                const QString key = row.value(int(table.header.indexOf(QStringLiteral("Kundennr"))));
                ASSERT_TRUE(byKey.count(key)) << where << ": " << key.toStdString();
                keys << key;
                for (int c = 1; c < kHeader.size(); ++c) {
                    const qsizetype column = table.header.indexOf(kHeader[c]);
                    if (kHeader[c] == u"Hausnr" && !houseNumber) {
                        EXPECT_EQ(column, -1) << where;
                        continue;
                    }
                    ASSERT_GE(column, 0) << where << ": " << kHeader[c].toStdString();
                    EXPECT_EQ(row.value(int(column)), byKey[key][c])
                        << where << ", " << key.toStdString() << ", " << kHeader[c].toStdString();
                }
            }
            // Every form, format and reader gives the same rows of a mode.
            auto [known, first] = keysOfMode.try_emplace(e.mode, keys);
            if (!first) {
                EXPECT_EQ(keys, known->second) << where;
            }
        }
    }
    EXPECT_EQ(keysOfMode[TExportMode::emAll].size(), SourceRows().size());
    EXPECT_FALSE(keysOfMode[TExportMode::emDublicatesOnly].isEmpty());
}

INSTANTIATE_TEST_SUITE_P(HouseNumber, ExportRoundTrip, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool> &aInfo) {
                             return aInfo.param ? "Zugeordnet" : "NichtZugeordnet";
                         });

} // namespace
