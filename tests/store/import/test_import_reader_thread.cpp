// The CSV stream is read and its records prepared on a thread of their own,
// a batch ahead of the writer. Every import here runs twice, once that way and
// once through a stream that must be read row by row on the calling thread,
// and both must leave the same project behind: every stored value with its
// type, the ids, the counters, the callbacks with what they saw, the errors.
#include "csv/cvs_text_stream.h"
#include "import/vt_import_fields.h"
#include "project/dedup_database.h"
#include "sqlite_test_support.h"
#include "statements/sqlite3_resultset.h"
#include "streams/ade_base.h"
#include "streams/descriptor_parser.h"

#include <QFile>
#include <QTemporaryDir>

#include <thread>

#include <gtest/gtest.h>

namespace {

// The same file, read only on the thread that opened it.
class RowByRowCsvStream : public TCVSTextStream {
public:
    bool ReadsOnAnyThread() const override { return false; }
};

const char *const kHeader =
    "Kundennr;Firma1;Firma2;Firma3;Anrede;Vorname;Nachname;Strasse;Hausnr;PLZ;Ort;Land;LVW;"
    "Vorwahl;Telefon;EMail;Prio;Bemerkung";

// One quirk per line; %1 makes each key unique.
const char *const kQuirks[] = {
    // Street with number, country and phone parts in fields of their own.
    "K%1;Müller GmbH;Zweigwerk;;Herr;Hans;Müller;Hauptstraße 12a;;10115;Berlin;Deutschland;49;30;1234567;"
    "Hans. Mueller @ Example.DE;3;- Stammkunde",
    // Markers of missing values, a street named after a date, the prefix inside the number.
    "K%1;K.A.;;;Frau;. n/a;Schmidt;Straße des 17. Juni 12;;10623;Berlin;;;;+49 30 7654321;@example.de;0;",
    // Number first, "0033" prefix, a rejected e-mail, a priority that is no number.
    "K%1;;;;M.;Jean;Dupont;12, rue de la Paix;;75002;Paris;France;;;0033 1 23456789;a@b.cd;abc;",
    // An empty line.
    ";;;;;;;;;;;;;;;;;",
    // Quotes around delimiters and doubled quotes, umlauts and ß.
    "K%1;\"Meier; Söhne \"\"KG\"\"\";;;;Jürgen;Ößwald;\"Am Ring 3\";;50667;Köln;D;;0221;98765;"
    "\"info@meier-soehne.de\";;\"Bemerkung; mit Semikolon\"",
    // Blanks and tabs around values, a mapped house number, a negative priority.
    "K%1;  Lindner  ;;  ;;\tOtto\t;Lindner;Lindenallee 7;9;20095;Hamburg;A;;1;23;kontakt@x.de.;-5;",
    // Countries without a split.
    "K%1;;;;;;Smith;10 Downing Street;;SW1A 2AA;London;GBR;;;;;2;",
    "K%1;;;;;Urs;Meier;Bahnhofstrasse 5;;8001;Zürich;Schweiz;;;;;;",
    // Only the additional column: a record, not an empty line.
    ";;;;;;;;;;;;;;;;;nur Bemerkung",
    // A record shorter than the header.
    "K%1;Kurz AG",
    // A value longer than a column's declared size.
    "K%1;;;;;;%2;Weg 1;;;;;;;;;;",
    // Junk only, and the other markers.
    "K%1;-;n / a;keine Angabe;?;_;k. a.;'.;;;;;;;;;7;",
};

const QString kExtra = QStringLiteral("IMP_BEMERKUNG");

TvtImportFields Mapping() {
    TvtImportFields fields;
    const char *const targets[] = {
        "_VT_IMPORTKEY_", "_VT_COMPANY1_", "_VT_COMPANY2_",       "_VT_COMPANY3_",    "_VT_SEXCODE_",
        "_VT_FIRSTNAME_", "_VT_LASTNAME_", "_VT_STREET1_",        "_VT_HNO_",         "_VT_ZIPCODE_",
        "_VT_LOCATION1_", "_VT_COUNTRY_",  "_VT_IMPCOUNTRYCODE_", "_VT_IMPAREACODE_", "_VT_IMPPHONENUMBER_",
        "_VT_IMPEMAIL_",  "_vt_prio_"};
    for (int i = 0; i < 17; ++i)
        fields.AddField(i + 1, QLatin1String(targets[i]), QString(), QString());
    fields.AddField(18, kExtra, QStringLiteral("Bemerkung"), QStringLiteral("Bemerkung"));
    return fields;
}

// Enough lines for several batches of the reading thread, with the quirks in
// every position relative to a batch's end.
QString WriteCsv(const QTemporaryDir &aDir, int aLines) {
    const QString path = aDir.filePath(QStringLiteral("adressen.csv"));
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    QString text = QString::fromUtf8(kHeader) + QStringLiteral("\r\n");
    const QString longName(300, u'x');
    for (int i = 0; i < aLines; ++i)
        text += QString::fromUtf8(kQuirks[i % std::size(kQuirks)])
                    .replace(QStringLiteral("%1"), QString::number(i))
                    .replace(QStringLiteral("%2"), longName) +
                QStringLiteral("\r\n");
    file.write(text.toUtf8());
    return path;
}

// Everything an import leaves behind or lets the caller see.
struct Outcome {
    QString error;
    bool result = false;
    int counter = 0;
    int recordsImported = 0;
    bool canceled = false;
    QString info;
    QStringList callbacks;
    bool callbacksOnCallingThread = true;
    QStringList table, imports, steps, sequence;
};

QStringList OwnRows(TDedupDatabase &aProject, const QString &aSQL) {
    QStringList rows;
    auto result = aProject.Connection().RunQuery(aSQL);
    for (; result && !result->Eof(); result->Next()) {
        QStringList values;
        for (int i = 0; i < result->FieldCount(); ++i)
            values << result->GetField(i).AsString();
        rows << values.join(u'|');
    }
    return rows;
}

// Every column of TABLE01 quoted, so a number, a text and NULL stay apart.
QStringList TableRows(TDedupDatabase &aProject) {
    const QStringList names =
        OwnRows(aProject, QStringLiteral("SELECT name FROM pragma_table_info('TABLE01')"));
    QStringList quoted;
    for (const QString &name : names)
        quoted << QStringLiteral("quote(\"%1\")").arg(name);
    return OwnRows(aProject,
                   QStringLiteral("SELECT %1 FROM TABLE01 ORDER BY _VT_ID_").arg(quoted.join(u',')));
}

enum class Stop { None, ByCallback, ByFlag, ByWriteError };

struct Case {
    const char *name;
    Stop stop;
    int at; // the callback position, or the line whose row the database refuses
};

class ImportReaderThreadTest : public ::testing::TestWithParam<Case> {
protected:
    Outcome Run(bool aOnThread) {
        const Case &c = GetParam();
        Outcome out;
        TDedupDatabase project;
        project.OpenDatabase(
            fDir.filePath(aOnThread ? QStringLiteral("faden.sdb") : QStringLiteral("zeile.sdb")));
        std::unique_ptr<TImportStream> stream =
            aOnThread ? TImportStream::Create<TCVSTextStream>() : TImportStream::Create<RowByRowCsvStream>();
        EXPECT_EQ(stream->ReadsOnAnyThread(), aOnThread);
        stream->Open(QStringLiteral("FILE=%1/HEADER=Y/FIELDCHAR=#59/TEXTQUALIFIER=#34/CHARSET=UTF8")
                         .arg(TDescriptorParser::EscapeValue(fCsv)));
        TImportMode mode = imOverride;
        if (c.stop == Stop::ByWriteError) {
            // A table with its trigger first; the import appends to it.
            TvtImportFields key;
            key.AddField(1, QStringLiteral("_VT_IMPORTKEY_"), QString(), QString());
            int id = 0, count = 0;
            project.StartTransaction();
            project.ImportData(QStringLiteral("Alt"), QStringLiteral("alt"), id, key, *stream, imOverride, 1,
                               QStringLiteral("B"), count, {}, 25);
            project.Execute(
                QStringLiteral("CREATE TRIGGER boom BEFORE INSERT ON TABLE01 WHEN NEW._VT_IMPORTKEY_ "
                               "= 'K%1' BEGIN SELECT RAISE(ABORT, 'Zeile abgelehnt'); END;")
                    .arg(c.at));
            project.Commit();
            stream->Open(stream->Descriptor());
            mode = imAppend;
        }
        const std::thread::id caller = std::this_thread::get_id();
        const TADEIdleNotify idle = [&](void *, int aPos, int, void *) {
            out.callbacksOnCallingThread =
                out.callbacksOnCallingThread && std::this_thread::get_id() == caller;
            out.callbacks << QStringLiteral("%1 %2 %3")
                                 .arg(aPos)
                                 .arg(project.RecordsImported())
                                 .arg(project.ImportInfo() ? project.ImportInfo()->AsJSON() : QString());
            if (c.stop == Stop::ByFlag && aPos == c.at)
                project.SetCanceled(true);
            return !(c.stop == Stop::ByCallback && aPos == c.at);
        };
        project.StartTransaction();
        int importID = 0;
        try {
            // An interval of 25 is never fitted to the speed: both runs call back alike.
            out.result =
                project.ImportData(QStringLiteral("Kunden"), QStringLiteral("FILE: adressen.csv"), importID,
                                   Mapping(), *stream, mode, 4, QStringLiteral("A"), out.counter, idle, 25);
        } catch (const std::exception &e) {
            out.error = ExceptionMessage(e);
        }
        out.recordsImported = project.RecordsImported();
        out.canceled = project.Canceled();
        out.info = project.ImportInfo() ? project.ImportInfo()->AsJSON() : QStringLiteral("<none>");
        out.table = TableRows(project);
        out.imports =
            OwnRows(project, QStringLiteral("SELECT IMPID, IMPPROJECTID, IMPTABLENAME, IMPIMPORTNAME, "
                                            "IMPFILENAME, IMPPRIO, IMPTABLEID, IMPRECORDCOUNT, "
                                            "IMPCANCELED FROM IMPORTS ORDER BY IMPID"));
        out.steps =
            OwnRows(project, QStringLiteral("SELECT WSDTYPE, WSDNAME, WSDSTEP, WSDRECORDID, WSDCOUNT, "
                                            "WSDSTEPSDETAILS FROM WORKINGSTEPSDONE ORDER BY 1, 4"));
        out.sequence =
            OwnRows(project, QStringLiteral("SELECT name, seq FROM sqlite_sequence ORDER BY name"));
        project.Rollback();
        return out;
    }

    void SetUp() override { fCsv = WriteCsv(fDir, kLines); }

    static constexpr int kLines = 2 * 1024 + 377;
    QTemporaryDir fDir;
    QString fCsv;
};

TEST_P(ImportReaderThreadTest, StoresWhatRowByRowStores) {
    const Case &c = GetParam();
    const Outcome threaded = Run(true);
    const Outcome plain = Run(false);

    EXPECT_EQ(threaded.error, plain.error);
    EXPECT_EQ(threaded.result, plain.result);
    EXPECT_EQ(threaded.counter, plain.counter);
    EXPECT_EQ(threaded.recordsImported, plain.recordsImported);
    EXPECT_EQ(threaded.canceled, plain.canceled);
    EXPECT_EQ(threaded.info, plain.info);
    EXPECT_EQ(threaded.callbacks, plain.callbacks);
    EXPECT_TRUE(threaded.callbacksOnCallingThread);
    EXPECT_EQ(threaded.imports, plain.imports);
    EXPECT_EQ(threaded.steps, plain.steps);
    EXPECT_EQ(threaded.sequence, plain.sequence);
    ASSERT_EQ(threaded.table.size(), plain.table.size());
    for (qsizetype i = 0; i < plain.table.size(); ++i)
        ASSERT_EQ(threaded.table[i], plain.table[i]) << "row " << i;

    // The runs went where each case leads, so the comparison means something.
    switch (c.stop) {
    case Stop::None: {
        int emptyLines = 0; // the lines of the fourth quirk
        for (int i = 0; i < kLines; ++i)
            emptyLines += i % int(std::size(kQuirks)) == 3 ? 1 : 0;
        EXPECT_TRUE(plain.result);
        EXPECT_EQ(plain.counter, kLines);
        EXPECT_EQ(plain.recordsImported, kLines - emptyLines);
        break;
    }
    case Stop::ByCallback:
        EXPECT_EQ(plain.error, QStringLiteral("Abbruch durch Anwender!"));
        EXPECT_EQ(plain.counter, c.at);
        break;
    case Stop::ByFlag:
        EXPECT_FALSE(plain.result);
        EXPECT_TRUE(plain.error.isEmpty());
        EXPECT_EQ(plain.counter, c.at);
        break;
    case Stop::ByWriteError:
        EXPECT_TRUE(plain.error.contains(QStringLiteral("constraint failed"))) << plain.error.toStdString();
        EXPECT_EQ(plain.counter, c.at);
        break;
    }
    // Every 25 lines, and once more at the end.
    EXPECT_EQ(plain.callbacks.size(), plain.counter / 25 + 1);
}

INSTANTIATE_TEST_SUITE_P(Cases, ImportReaderThreadTest,
                         ::testing::Values(Case{"WholeFile", Stop::None, 0},
                                           Case{"CancelByCallbackInSecondBatch", Stop::ByCallback, 1525},
                                           Case{"CancelByCallbackAtFirstBatchEnd", Stop::ByCallback, 1025},
                                           Case{"CancelThroughTheFlag", Stop::ByFlag, 2050},
                                           Case{"WriteErrorInSecondBatch", Stop::ByWriteError, 1702}),
                         [](const ::testing::TestParamInfo<Case> &aInfo) {
                             return std::string(aInfo.param.name);
                         });

} // namespace
