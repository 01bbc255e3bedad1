// ctest-labels: threads
// The duplicate search end to end with the real similarity library: planted
// duplicate groups in a German address list, the marks, the states of the run,
// the temporary sort database, cancelling and the pair log.

#include "project/dedup_database.h"
#include "project/vt_state_manager.h"
#include "project_test_support.h"
#include "settings/threshold_matrix.h"
#include "settings/vetak_thresholds.h"

#include "connection/sqlite3_database.h"
#include "import/vt_import_fields.h"
#include "messages/ade_message_data.h"
#include "statements/sqlite3_resultset.h"
#include "streams/ade_base.h"
#include "streams/descriptor_parser.h"
#include "streams/import_format.h"
#include "streams/import_stream.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <gtest/gtest.h>

#include <iterator>
#include <vector>

namespace {

// Planted groups, each two rows that a user would call the same address: the
// first by umlaut and abbreviation, the second by a typing error, the third
// by a house-number suffix written apart; the fourth share only the phone
// number, the fifth only the e-mail address in other casing. The last two rows
// differ in the case of an umlaut in the e-mail only, which is no match.
const char *const cPlanted = R"SQL(
INSERT INTO TABLE01(_VT_ID_, _VT_TABLEID_, _VT_PRIO_, _VT_SEXCODE_, _VT_FIRSTNAME_, _VT_LASTNAME_, _VT_COMPANY_,
  _VT_STREET1_, _VT_HNO_, _VT_ZIPCODE_, _VT_LOCATION1_, _VT_COUNTRY_, _VT_INTPHONE_, _VT_INTEMAIL_) VALUES
 (101, 'A', 2, 'Herr', 'Hans', 'Müller', '', 'Hauptstraße', '12', '10115', 'Berlin', 'DEU', '', ''),
 (102, 'A', 2, 'Herr', 'Hans', 'Mueller', '', 'Hauptstr.', '12', '10115', 'Berlin', 'DEU', '', ''),
 (201, 'A', 2, 'Frau', 'Sabine', 'Schneider', '', 'Gartenweg', '5', '80331', 'München', 'DEU', '', ''),
 (202, 'A', 2, 'Frau', 'Sabine', 'Schnieder', '', 'Gartenweg', '5', '80331', 'München', 'DEU', '', ''),
 (301, 'A', 2, 'Herr', 'Peter', 'Becker', '', 'Lindenallee', '7a', '50667', 'Köln', 'DEU', '', ''),
 (302, 'A', 3, 'Herr', 'Peter', 'Becker', '', 'Lindenallee', '7 a', '50667', 'Köln', 'DEU', '', ''),
 (401, 'A', 2, 'Frau', 'Anna', 'Wagner', '', 'Bergstraße', '3', '20095', 'Hamburg', 'DEU', '+494012345', ''),
 (402, 'A', 2, 'Frau', 'Gisela', 'Brandt', '', 'Am Hang', '1', '22111', 'Hamburg', 'DEU', '+494012345', ''),
 (501, 'A', 2, 'Herr', 'Klaus', 'Weber', '', 'Rosenweg', '9', '90402', 'Nürnberg', 'DEU', '', 'klaus.weber@beispiel.de'),
 (502, 'A', 2, 'Herr', 'Karl', 'Wolf', '', 'Schillerplatz', '44', '01067', 'Dresden', 'DEU', '', 'Klaus.Weber@Beispiel.DE '),
 (601, 'A', 2, 'Herr', 'Jörg', 'Krüger', '', 'Mühlenweg', '2', '37073', 'Göttingen', 'DEU', '', 'jörg@beispiel.de'),
 (602, 'A', 2, 'Frau', 'Ute', 'Fuchs', '', 'Kirchgasse', '17', '66111', 'Saarbrücken', 'DEU', '', 'JÖRG@beispiel.de');
)SQL";

// Forty addresses that resemble nothing else: different names, streets and places.
QString FillerRows() {
    const QStringList first = {"Ulrich", "Beate", "Dieter", "Helga", "Rainer", "Inge", "Volker", "Karin"};
    const QStringList last = {"Albrecht", "Engel", "Friedrich", "Graf",  "Horn",
                              "Jansen",   "Kuhn",  "Lorenz",    "Nagel", "Otto"};
    const QStringList streets = {"Ahornring", "Birkenhof", "Eichendorffplatz", "Fliederbogen", "Tulpenpfad"};
    const QStringList cities = {"Kiel", "Passau", "Erfurt", "Trier", "Görlitz", "Aachen", "Rostock", "Ulm"};
    QStringList values;
    for (int i = 0; i < 40; ++i)
        values << QStringLiteral(
                      "(%1, 'A', 2, 'Herr', '%2', '%3', '', '%4', '%5', '%6', '%7', 'DEU', '+49%8', "
                      "'filler%1@example.org')")
                      .arg(1000 + i)
                      .arg(first[i % first.size()], last[i % last.size()], streets[i % streets.size()])
                      .arg(10 + 3 * i)
                      .arg(QString::number(24000 + 1531 * i).rightJustified(5, u'0'))
                      .arg(cities[(i / 5) % cities.size()])
                      .arg(700000 + 97 * i);
    return QStringLiteral(
               "INSERT INTO TABLE01(_VT_ID_, _VT_TABLEID_, _VT_PRIO_, _VT_SEXCODE_, _VT_FIRSTNAME_, "
               "_VT_LASTNAME_, _VT_COMPANY_, _VT_STREET1_, _VT_HNO_, _VT_ZIPCODE_, _VT_LOCATION1_, "
               "_VT_COUNTRY_, _VT_INTPHONE_, _VT_INTEMAIL_) VALUES ") +
           values.join(u',');
}

struct Call {
    TDedupAction action;
    int pos, max, dups;
    bool line; // the pass's progress line came with the report
};

class DedupSearchTest : public ProjectFileTest {
protected:
    void CreateProject(const QString &aRows) {
        OpenProject();
        CloseProject();
        CreateTable01(ProjectFile());
        if (!aRows.isEmpty())
            RunFileScript(ProjectFile(), aRows);
        OpenProject();
        fProject.SetSimLibraryFile(QStringLiteral(VETAK_SIM_LIBRARY));
        fProject.SetAddressMode(TAddressDeDUBMode::admCustomer);
        fProject.SetUsePhone(true);
        fProject.SetUseEMail(true);
        fProject.SetSearchEnv(10);
        fProject.SetWindowCount(4);
    }
    void CreatePlantedProject() { CreateProject(QString::fromUtf8(cPlanted) + FillerRows()); }

    bool Run(const std::function<bool(const Call &)> &aReact = {}) {
        fCalls.clear();
        return fProject.RunDedup(*fMatrices.ThresholdsByID(-2), [&](TDedupAction aAction, int aPos, int aMax,
                                                                    int aDups, TADEMessageData *aLine) {
            fCalls.push_back({aAction, aPos, aMax, aDups, aLine != nullptr});
            if (aLine)
                fLines << aLine->Caption();
            return aReact ? aReact(fCalls.back()) : true;
        });
    }
    // A run cancelled at the second report within the writing of the marks,
    // which comes after two runs of them were written; false when it completed.
    bool RunCancelledWhileMarking() {
        int reports = 0;
        const bool completed = Run([&](const Call &c) {
            if (c.action == TDedupAction::daMarking && c.pos > 0 && ++reports == 2)
                fProject.SetCanceled(true);
            return true;
        });
        return completed || reports != 2;
    }

    // Imports the lines as a UTF-8 CSV file with a header, its columns in the
    // order of cCsvTargets.
    void ImportCsv(const QStringList &aLines) {
        const QString path = fDir.filePath(QStringLiteral("adressen.csv"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write((aLines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        file.close();
        std::unique_ptr<TImportStream> stream = CreateImportStream(path);
        stream->Open(QStringLiteral("FILE=%1/HEADER=Y/FIELDCHAR=#59/TEXTQUALIFIER=#34/CHARSET=UTF8")
                         .arg(TDescriptorParser::EscapeValue(path)));
        const char *const targets[] = {
            "_VT_IMPORTKEY_", "_VT_SEXCODE_",   "_VT_FIRSTNAME_", "_VT_LASTNAME_",       "_VT_STREET1_",
            "_VT_ZIPCODE_",   "_VT_LOCATION1_", "_VT_COUNTRY_",   "_VT_IMPPHONENUMBER_", "_VT_IMPEMAIL_"};
        TvtImportFields fields;
        for (int i = 0; i < 10; ++i)
            fields.AddField(i + 1, QLatin1String(targets[i]), QString(), QString());
        int importID = 0, counter = 0;
        fProject.StartTransaction();
        ASSERT_TRUE(fProject.ImportData(QStringLiteral("Kunden"), QStringLiteral("FILE: adressen.csv"),
                                        importID, fields, *stream, imOverride, 2, QStringLiteral("A"),
                                        counter, {}, 617));
        fProject.Commit();
    }
    // Each marked row's import key with the key of its head ("-" for a head itself).
    QStringList MarkedKeys() const {
        return Rows(QStringLiteral(
            "SELECT d._VT_IMPORTKEY_, COALESCE(h._VT_IMPORTKEY_, '-') FROM TABLE01 d LEFT JOIN TABLE01 h "
            "ON h._VT_ID_ = d._VT_DUBHEADID_ WHERE d._VT_DUBHEADID_ IS NOT NULL ORDER BY d._VT_IMPORTKEY_"));
    }

    QString State(int aID) const { return fProject.State()->GetValueAsString(aID); }
    QString Marked() const {
        return Rows(QStringLiteral(
                        "SELECT _VT_ID_, _VT_HASDUPLICATES_, _VT_DUBHEADID_, _VT_SIMVALUE_, "
                        "_VT_ADDRESSMODE_ FROM TABLE01 WHERE _VT_DUBHEADID_ IS NOT NULL ORDER BY _VT_ID_"))
            .join(u' ');
    }
    bool SortDatabaseGone() const {
        return !QFile::exists(fDir.filePath(QStringLiteral("projekt.tmp"))) &&
               !fProject.Connection().IsAttached(QStringLiteral("SORTDB"));
    }

    TvetakThresholds fMatrices;
    std::vector<Call> fCalls;
    QStringList fLines;
};

TEST_F(DedupSearchTest, FindsThePlantedGroupsAndWritesTheirMarks) {
    CreatePlantedProject();
    ASSERT_TRUE(Run());

    // Head: has duplicates, head id 0; member: head id, similarity, mode 1.
    const QStringList marked = Marked().split(u' ');
    auto row = [&](int aID) {
        for (const QString &r : marked)
            if (r.startsWith(QString::number(aID) + u'|'))
                return r;
        return QString();
    };
    struct Group {
        int first, second;
        bool exact;
    };
    for (const Group g : {Group{101, 102, false}, Group{201, 202, false}, Group{301, 302, false},
                          Group{401, 402, true}, Group{501, 502, true}}) {
        SCOPED_TRACE(Marked().toStdString());
        // On equal priority the earlier row in sort order heads the group.
        const bool firstHeads = row(g.first).endsWith(QStringLiteral("|1|0|0|0"));
        const int head = firstHeads ? g.first : g.second;
        EXPECT_EQ(row(head), QStringLiteral("%1|1|0|0|0").arg(head));
        const QStringList member = row(firstHeads ? g.second : g.first).split(u'|');
        ASSERT_EQ(member.size(), 5);
        EXPECT_EQ(member[1], QStringLiteral("<null>"));
        EXPECT_EQ(member[2].toInt(), head);
        EXPECT_EQ(member[4], QStringLiteral("1"));
        if (g.exact)
            EXPECT_EQ(member[3], QStringLiteral("100"));
        else
            EXPECT_GT(member[3].toInt(), 50);
    }
    // The better priority heads: 302 has priority 3.
    EXPECT_TRUE(row(301).endsWith(QStringLiteral("|1|0|0|0")));
    // Nothing else is marked: not the umlaut-case e-mails, not the fillers.
    EXPECT_EQ(marked.size(), 10) << marked.join(u' ').toStdString();

    EXPECT_EQ(State(sidSearchStatus), QStringLiteral("durchgeführt"));
    EXPECT_EQ(State(sidAddressCount), QStringLiteral("52"));
    EXPECT_EQ(State(sidHeadCount), QStringLiteral("5"));
    EXPECT_EQ(State(sidDupCount), QStringLiteral("5"));
    EXPECT_EQ(State(sidDupsPhone), QStringLiteral("1"));
    EXPECT_EQ(State(sidDupsEMail), QStringLiteral("1"));
    EXPECT_GE(State(sidDupsIndex1).toInt() + State(sidDupsIndex2).toInt() + State(sidDupsIndex3).toInt(), 3);
    EXPECT_FALSE(State(sidStartedAt).isEmpty());
    EXPECT_FALSE(State(sidEndedAt).isEmpty());
    EXPECT_FALSE(State(sidDuration).isEmpty());
    // The figures reach the file together at the end of the run.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT PSTVALUE FROM PROJECTSTATE WHERE PSTVALUEID = 359")),
              QStringLiteral("durchgeführt"));

    EXPECT_TRUE(SortDatabaseGone());
    ASSERT_FALSE(fCalls.empty());
    EXPECT_EQ(fCalls.front().action, TDedupAction::daReset);
    EXPECT_EQ(fCalls.back().action, TDedupAction::daReload);
    EXPECT_TRUE(fLines.contains(QStringLiteral("Erstelle neue Sortierung")));
    EXPECT_TRUE(fLines.contains(QStringLiteral("Index 5 bearbeitet, 1 Dubletten gefunden")) ||
                fLines.contains(QStringLiteral("Bearbeite Index 5")));
    EXPECT_FALSE(fProject.Canceled());

    // Every sorted pass ends with the final report of addresses + 1.
    for (const TDedupAction pass : {TDedupAction::daIndex1, TDedupAction::daIndex2, TDedupAction::daIndex3}) {
        bool ended = false;
        for (const Call &c : fCalls)
            ended = ended || (c.action == pass && c.pos == 53 && c.max == 52);
        EXPECT_TRUE(ended) << int(pass);
    }
    // The last report with a pass's progress line, which the window words as
    // "n Adressen bearbeitet", counts every address the pass went through.
    for (const TDedupAction pass : {TDedupAction::daIndex1, TDedupAction::daIndex2, TDedupAction::daIndex3,
                                    TDedupAction::daPhone, TDedupAction::daEMail}) {
        int last = -1;
        for (const Call &c : fCalls)
            if (c.action == pass && c.line)
                last = c.pos;
        EXPECT_EQ(last, 52) << int(pass);
    }
}

// A quote counts as no character: names written with quotes are marked as
// the same names without them, in groups, heads and similarities. The quotes
// stand where they change no sort order.
TEST_F(DedupSearchTest, QuotesInNamesChangeNoMark) {
    CreatePlantedProject();
    ASSERT_TRUE(Run());
    const QString plain = Marked();
    ASSERT_EQ(plain.count(u' '), 9) << plain.toStdString();
    fProject.Execute(QStringLiteral(
        "UPDATE TABLE01 SET _VT_HASDUPLICATES_ = NULL, _VT_DUBHEADID_ = NULL, _VT_SIMVALUE_ = NULL, "
        "_VT_ADDRESSMODE_ = NULL;"
        "UPDATE TABLE01 SET _VT_FIRSTNAME_ = '\"Hans\"' WHERE _VT_ID_ = 101;"
        "UPDATE TABLE01 SET _VT_LASTNAME_ = 'Muel\"ler' WHERE _VT_ID_ = 102;"
        "UPDATE TABLE01 SET _VT_FIRSTNAME_ = 'Sa\"bine' WHERE _VT_ID_ = 201;"
        "UPDATE TABLE01 SET _VT_LASTNAME_ = 'Schnied\"er' WHERE _VT_ID_ = 202;"
        "UPDATE TABLE01 SET _VT_STREET1_ = 'Lindenallee\"' WHERE _VT_ID_ = 302;"));
    ASSERT_TRUE(Run());
    EXPECT_EQ(Marked(), plain);
}

TEST_F(DedupSearchTest, CancelInTheSecondPassWritesNothing) {
    CreatePlantedProject();
    EXPECT_FALSE(Run([&](const Call &c) {
        if (c.action == TDedupAction::daIndex2)
            fProject.SetCanceled(true);
        return true;
    }));
    EXPECT_TRUE(Marked().isEmpty());
    EXPECT_EQ(State(sidSearchStatus), QStringLiteral("abgebrochen"));
    EXPECT_GE(State(sidDupsIndex1).toInt(), 1);
    EXPECT_EQ(State(sidDupsIndex3), QString());
    EXPECT_EQ(State(sidDupsPhone), QString());
    for (const Call &c : fCalls)
        EXPECT_NE(c.action, TDedupAction::daIndex3);
    EXPECT_TRUE(fLines.contains(QStringLiteral("Deduplizierung vom Anwender abgebrochen!")));
    EXPECT_TRUE(SortDatabaseGone());
    EXPECT_FALSE(fProject.Canceled());
}

TEST_F(DedupSearchTest, CancelWhileWritingTheMarksRollsBack) {
    CreatePlantedProject();
    EXPECT_FALSE(Run([&](const Call &c) {
        if (c.action == TDedupAction::daMarking)
            fProject.SetCanceled(true);
        return true;
    }));
    EXPECT_TRUE(Marked().isEmpty());
    EXPECT_EQ(State(sidSearchStatus), QStringLiteral("abgebrochen"));
    EXPECT_EQ(State(sidHeadCount), QStringLiteral("0"));
    EXPECT_FALSE(fProject.Connection().InTransaction());
}

// A second program reading the file keeps the commit of the marks from
// getting its lock: the state rows written in that transaction are gone from
// the file, so the store must not keep them either.
TEST_F(DedupSearchTest, AFailedCommitOfTheMarksLeavesTheStateStoreAsTheFile) {
    CreatePlantedProject();
    fProject.State()->SetValueAsString(sidExportFile, QStringLiteral("vorher.csv"));
    TSQLite3Database reader;
    EXPECT_THROW(Run([&](const Call &c) {
                     if (c.action == TDedupAction::daMarking && !reader.Connected()) {
                         reader.OpenDatabase(ProjectFile());
                         reader.Execute(QStringLiteral("BEGIN"));
                         reader.RunQuery(QStringLiteral("SELECT COUNT(*) FROM PROJECTSTATE"));
                     }
                     return true;
                 }),
                 std::exception);
    reader.Close();
    EXPECT_TRUE(Marked().isEmpty());
    EXPECT_EQ(State(sidSearchStatus), QStringLiteral("abgebrochen"));
    fProject.State()->SetValueAsString(sidExportFile, QStringLiteral("nachher.csv"));
    EXPECT_NO_THROW(CloseProject());
    EXPECT_EQ(
        Rows(QStringLiteral("SELECT PSTVALUEID, PSTVALUE FROM PROJECTSTATE WHERE PSTVALUEID IN (%1, %2) "
                            "ORDER BY PSTVALUEID")
                 .arg(int(sidSearchStatus))
                 .arg(int(sidExportFile))),
        (QStringList{QStringLiteral("359|abgebrochen"), QStringLiteral("503|nachher.csv")}));
}

// Rows 1 to 900: 1 and 2, 4 and 5, ... share an e-mail address and nothing
// else, every third row is alone and carries a similarity of an earlier run.
// The marks of 600 rows are then written in several runs of ids, with rows
// between them that are not to be touched.
QString PairsByEMail() {
    QStringList values;
    for (int id = 1; id <= 900; ++id) {
        const bool alone = id % 3 == 0;
        const int pair = id - (id % 3 == 2 ? 1 : 0);
        values << QStringLiteral("(%1, 'A', 2, %2, '%3')")
                      .arg(id)
                      .arg(alone ? QStringLiteral("77") : QStringLiteral("NULL"))
                      .arg(alone ? QStringLiteral("alone%1@example.org").arg(id)
                                 : QStringLiteral("pair%1@example.org").arg(pair));
    }
    return QStringLiteral("INSERT INTO TABLE01(_VT_ID_, _VT_TABLEID_, _VT_PRIO_, _VT_SIMVALUE_, "
                          "_VT_INTEMAIL_) VALUES ") +
           values.join(u',');
}

TEST_F(DedupSearchTest, MarksOfManyGroupsReachExactlyTheirRows) {
    CreateProject(PairsByEMail());
    ASSERT_TRUE(Run());
    const QStringList marked = Marked().split(u' ');
    ASSERT_EQ(marked.size(), 600);
    for (const QString &row : marked) {
        const int id = row.section(u'|', 0, 0).toInt();
        SCOPED_TRACE(row.toStdString());
        ASSERT_NE(id % 3, 0);
        if (id % 3 == 1)
            EXPECT_EQ(row, QStringLiteral("%1|1|0|0|0").arg(id));
        else
            EXPECT_EQ(row, QStringLiteral("%1|<null>|%2|100|%3")
                               .arg(id)
                               .arg(id - 1)
                               .arg(int(TAddressDeDUBMode::admCustomer)));
    }
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM TABLE01 WHERE _VT_ID_ % 3 = 0 AND _VT_SIMVALUE_ = 77 "
                                  "AND _VT_HASDUPLICATES_ IS NULL AND _VT_ADDRESSMODE_ IS NULL")),
              QStringList{QStringLiteral("300")});
    EXPECT_EQ(State(sidHeadCount), QStringLiteral("300"));
    EXPECT_EQ(State(sidDupCount), QStringLiteral("300"));
    // The last report with the marking line, which the window words as
    // "n Kopf- und Nebendubletten verarbeitet", counts every row marked, not
    // the last round step of the reports.
    int lastMarked = -1;
    for (const Call &c : fCalls)
        if (c.action == TDedupAction::daMarking && c.line)
            lastMarked = c.pos;
    EXPECT_EQ(lastMarked, 600);
}

TEST_F(DedupSearchTest, PairLogThatCannotBeWrittenEndsTheSearchWithoutMarks) {
    // The pair log is written while the search hands the next addresses to
    // the library; its error must still end the search, and nothing is marked.
    CreateProject(PairsByEMail());
    const QString log = fDir.filePath(QStringLiteral("simlog.txt"));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), log));
    int argc = 2;
    char program[] = "vetak";
    char simlog[] = "/SIMLOG";
    char *argv[] = {program, simlog, nullptr};
    QCoreApplication app(argc, argv);
    EXPECT_THROW(Run(), std::runtime_error);
    EXPECT_TRUE(Marked().isEmpty());
    EXPECT_EQ(State(sidSearchStatus), QStringLiteral("abgebrochen"));
    EXPECT_FALSE(fProject.Connection().InTransaction());
    EXPECT_TRUE(SortDatabaseGone());
}

TEST_F(DedupSearchTest, CancelAfterSomeRunsOfMarksRollsBackAll) {
    CreateProject(PairsByEMail());
    const QStringList before = Rows(QStringLiteral("SELECT * FROM TABLE01 ORDER BY _VT_ID_"));
    EXPECT_FALSE(RunCancelledWhileMarking());
    EXPECT_EQ(Rows(QStringLiteral("SELECT * FROM TABLE01 ORDER BY _VT_ID_")), before);
    EXPECT_EQ(State(sidSearchStatus), QStringLiteral("abgebrochen"));
    EXPECT_FALSE(fProject.Connection().InTransaction());
}

// An index over a mark column, as the first export makes it: marks of most
// rows are written without it and it is made again within their transaction.
// A cancel leaves it as it was; a completed search leaves it whole, finding
// the marks just written.
TEST_F(DedupSearchTest, IndexOverTheMarksOutlastsTheirWriting) {
    CreateProject(PairsByEMail());
    fProject.Execute(
        QStringLiteral("CREATE INDEX IDX_TABLE01_DUBHEADID ON TABLE01([_VT_DUBHEADID_], [_VT_TABLEID_]);"
                       "UPDATE TABLE01 SET _VT_DUBHEADID_ = 5 WHERE _VT_ID_ = 3;"));
    const QString indexSQL =
        QStringLiteral("SELECT sql FROM sqlite_master WHERE name = 'IDX_TABLE01_DUBHEADID'");
    const QStringList index = Rows(indexSQL);
    ASSERT_EQ(index.size(), 1);
    const QStringList before = Rows(QStringLiteral("SELECT * FROM TABLE01 ORDER BY _VT_ID_"));
    EXPECT_FALSE(RunCancelledWhileMarking());
    EXPECT_EQ(Rows(indexSQL), index);
    EXPECT_EQ(Rows(QStringLiteral("SELECT * FROM TABLE01 ORDER BY _VT_ID_")), before);

    ASSERT_TRUE(Run());
    EXPECT_EQ(Rows(indexSQL), index);
    EXPECT_EQ(Rows(QStringLiteral("PRAGMA integrity_check")), QStringList{QStringLiteral("ok")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*), MIN(_VT_ID_), MAX(_VT_ID_) FROM TABLE01 "
                                  "INDEXED BY IDX_TABLE01_DUBHEADID WHERE _VT_DUBHEADID_ > 0")),
              QStringList{QStringLiteral("301|2|899")});
    EXPECT_EQ(Rows(QStringLiteral("SELECT _VT_ID_ FROM TABLE01 INDEXED BY IDX_TABLE01_DUBHEADID "
                                  "WHERE _VT_DUBHEADID_ = 5")),
              QStringList{QStringLiteral("3")});
}

TEST_F(DedupSearchTest, CallbackRefusingTheStartChangesNothing) {
    CreatePlantedProject();
    EXPECT_FALSE(Run([](const Call &) { return false; }));
    EXPECT_EQ(fCalls.size(), 1u);
    EXPECT_EQ(State(sidSearchStatus), QString());
    EXPECT_TRUE(Marked().isEmpty());
}

TEST_F(DedupSearchTest, CallbackStoppingAPassKeepsTheGroupsFoundSoFar) {
    CreatePlantedProject();
    // Pass 1 is stopped at its start; no later pass runs, but nothing was cancelled.
    EXPECT_TRUE(Run([](const Call &c) { return c.action != TDedupAction::daIndex1 || c.pos != 0; }));
    EXPECT_EQ(State(sidSearchStatus), QStringLiteral("durchgeführt"));
    for (const Call &c : fCalls)
        EXPECT_NE(c.action, TDedupAction::daIndex2);
    EXPECT_TRUE(SortDatabaseGone());
}

TEST_F(DedupSearchTest, ProjectsWithoutPairsSkipTheSortedPasses) {
    for (const char *rows : {"", "INSERT INTO TABLE01(_VT_ID_, _VT_TABLEID_, _VT_PRIO_, _VT_LASTNAME_) "
                                 "VALUES (1, 'A', 2, 'Meyer')"}) {
        SCOPED_TRACE(rows);
        CloseProject();
        QFile::remove(ProjectFile());
        CreateProject(QLatin1String(rows));
        EXPECT_TRUE(Run());
        EXPECT_EQ(State(sidSearchStatus), QStringLiteral("durchgeführt"));
        EXPECT_EQ(State(sidDupsIndex1), QStringLiteral("0"));
        EXPECT_TRUE(Marked().isEmpty());
        EXPECT_FALSE(fLines.contains(QStringLiteral("Erstelle neue Sortierung")));
    }
}

TEST_F(DedupSearchTest, WindowsBeyondTheRingAreRefusedBeforeSorting) {
    CreateProject(
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 2100) "
                       "INSERT INTO TABLE01(_VT_ID_, _VT_TABLEID_, _VT_PRIO_, _VT_LASTNAME_) "
                       "SELECT i, 'A', 2, 'Name' || i FROM n"));
    fProject.SetSearchEnv(2000);
    fProject.SetWindowCount(48);
    EXPECT_THROW(Run(), EADEError);
    EXPECT_FALSE(fLines.contains(QStringLiteral("Erstelle neue Sortierung")));
    EXPECT_TRUE(SortDatabaseGone());
    EXPECT_EQ(State(sidSearchStatus), QStringLiteral("abgebrochen"));
    EXPECT_FALSE(State(sidEndedAt).isEmpty());
}

TEST_F(DedupSearchTest, SortDatabaseGoesToTheTemporaryFolderWhenItExists) {
    CreateProject({});
    EXPECT_EQ(fProject.SortDatabaseFile(), fDir.filePath(QStringLiteral("projekt.tmp")));
    fProject.SetTempDirectory(fDir.filePath(QStringLiteral("fehlt")));
    EXPECT_EQ(fProject.SortDatabaseFile(), fDir.filePath(QStringLiteral("projekt.tmp")));
    fProject.SetTempDirectory(QDir::tempPath());
    EXPECT_EQ(fProject.SortDatabaseFile(), QDir(QDir::tempPath()).filePath(QStringLiteral("projekt.tmp")));
}

TEST_F(DedupSearchTest, PairLogOnlyWithTheSwitch) {
    CreatePlantedProject();
    fProject.SetUsePhone(false);
    fProject.SetUseEMail(false);
    const QString log = fDir.filePath(QStringLiteral("simlog.txt"));
    ASSERT_TRUE(Run());
    EXPECT_FALSE(QFile::exists(log));

    int argc = 2;
    char program[] = "vetak";
    char simlog[] = "/SIMLOG";
    char *argv[] = {program, simlog, nullptr};
    QCoreApplication app(argc, argv);
    ASSERT_TRUE(Run());
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    file.close();
    ASSERT_GT(lines.size(), 3);
    EXPECT_TRUE(lines[0].startsWith("LID\tLFirma\tLAnrede"));
    EXPECT_TRUE(lines[1].startsWith(QByteArray(20, '\t')));
    const QList<QByteArray> row = lines[2].trimmed().split('\t');
    EXPECT_EQ(row.size(), 31);
    const qsizetype rows = lines.size();

    ASSERT_TRUE(Run());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> again = file.readAll().split('\n');
    EXPECT_EQ(again.size(), 2 * rows - 3); // the rows once more, no second header
    EXPECT_EQ(again.count(lines[0]), 1);
}

// The planted groups as a CSV file the user would import: street and house
// number in one field, phone numbers and e-mail addresses as typed.
const char *const cPlantedCsv[] = {
    "Kundennr;Anrede;Vorname;Nachname;Strasse;PLZ;Ort;Land;Telefon;EMail",
    "G1a;Herr;Hans;Müller;Hauptstraße 12;10115;Berlin;Deutschland;;",
    "G1b;Herr;Hans;Mueller;Hauptstr. 12;10115;Berlin;Deutschland;;",
    "G2a;Frau;Sabine;Schneider;Gartenweg 5;80331;München;;;",
    "G2b;Frau;Sabine;Schnieder;Gartenweg 5;80331;München;;;",
    "G3a;Herr;Peter;Becker;Lindenallee 7a;50667;Köln;;;",
    "G3b;Herr;Peter;Becker;Lindenallee 7 a;50667;Köln;;;",
    "G4a;Frau;Anna;Wagner;Bergstraße 3;20095;Hamburg;;040 12345;",
    "G4b;Frau;Gisela;Brandt;Am Hang 1;22111;Hamburg;;040/12345;",
    "G5a;Herr;Klaus;Weber;Rosenweg 9;90402;Nürnberg;;;klaus.weber@beispiel.de",
    "G5b;Herr;Karl;Wolf;Schillerplatz 44;01067;Dresden;;;Klaus.Weber@Beispiel.DE",
};

TEST_F(DedupSearchTest, FindsThePlantedGroupsOfAnImportedCsvFile) {
    CreateProject({});
    QStringList lines;
    for (const char *line : cPlantedCsv)
        lines << QString::fromUtf8(line);
    const QStringList first = {"Ulrich", "Beate", "Dieter", "Helga", "Rainer", "Inge", "Volker", "Karin"};
    const QStringList last = {"Albrecht", "Engel", "Friedrich", "Graf",  "Horn",
                              "Jansen",   "Kuhn",  "Lorenz",    "Nagel", "Otto"};
    const QStringList streets = {"Ahornring", "Birkenhof", "Eichendorffplatz", "Fliederbogen", "Tulpenpfad"};
    for (int i = 0; i < 40; ++i)
        lines << QStringLiteral("F%1;Herr;%2;%3;%4 %5;%6;Kiel;;0431 %7;f%1@example.org")
                     .arg(i)
                     .arg(first[i % first.size()], last[i % last.size()], streets[i % streets.size()])
                     .arg(10 + 3 * i)
                     .arg(24000 + 1531 * i)
                     .arg(700000 + 97 * i);
    ASSERT_NO_FATAL_FAILURE(ImportCsv(lines));

    ASSERT_TRUE(Run());
    const QStringList marked = MarkedKeys();
    // Mueller sorts before Müller and heads on equal priority.
    EXPECT_EQ(marked, (QStringList{"G1a|G1b", "G1b|-", "G2a|-", "G2b|G2a", "G3a|-", "G3b|G3a", "G4a|-",
                                   "G4b|G4a", "G5a|-", "G5b|G5a"}))
        << marked.join(u' ').toStdString();
    EXPECT_EQ(State(sidSearchStatus), QStringLiteral("durchgeführt"));
    EXPECT_TRUE(SortDatabaseGone());
}

// Six last names of an "a" and a long run of marks below and above in turn,
// no writing of a letter: each pair of them at one address is found as a pair
// and joins no one else, in memory and through the sort database alike; a name
// of 65,535 marks is too long to be held in memory and takes the sort
// database either way.
TEST_F(DedupSearchTest, LongRunsOfMarksStayAsWrittenAndPairAtOneAddress) {
    const QString twins = QStringLiteral(
        "WITH p(no, first, street, zip, city) AS (VALUES (1, 'Ida', 'Ahornweg', '12345', 'Bonn'), "
        "(2, 'Udo', 'Birkenweg', '23456', 'Kiel'), (3, 'Eva', 'Buchenweg', '34567', 'Gera')), "
        "t(twin) AS (VALUES (0), (1)) "
        "INSERT INTO TABLE01(_VT_ID_, _VT_TABLEID_, _VT_PRIO_, _VT_SEXCODE_, _VT_FIRSTNAME_, _VT_LASTNAME_, "
        "_VT_COMPANY_, _VT_STREET1_, _VT_HNO_, _VT_ZIPCODE_, _VT_LOCATION1_, _VT_COUNTRY_, _VT_INTPHONE_, "
        "_VT_INTEMAIL_) SELECT 9000 + 2 * no - 1 + twin, 'A', 2, '', first, "
        "'a' || substr(replace(hex(zeroblob(%1)), '00', char(0x0323, 0x0301)), 1, %2), '', street, '7', zip, "
        "city, 'DEU', '', '' FROM p, t;");
    // Each twin's group (the head's id, or its own as head) and its size.
    const QString groupOf =
        QStringLiteral("CASE WHEN %1._VT_DUBHEADID_ > 0 THEN %1._VT_DUBHEADID_ ELSE %1._VT_ID_ END");
    const QString groups =
        QStringLiteral("SELECT d._VT_ID_, (SELECT MIN(o._VT_ID_) FROM TABLE01 o WHERE %1 = %2), "
                       "(SELECT COUNT(*) FROM TABLE01 o WHERE %1 = %2) FROM TABLE01 d WHERE d._VT_ID_ > 9000 "
                       "ORDER BY d._VT_ID_")
            .arg(groupOf.arg(QLatin1Char('o')), groupOf.arg(QLatin1Char('d')));
    const QStringList paired = {"9001|9001|2", "9002|9001|2", "9003|9003|2",
                                "9004|9003|2", "9005|9005|2", "9006|9005|2"};
    for (const int marks : {17, 65533, 65535}) {
        CreateProject(QString::fromUtf8(cPlanted) + FillerRows() + u';' +
                      twins.arg((marks + 1) / 2).arg(marks));
        ASSERT_EQ(
            Rows(QStringLiteral("SELECT DISTINCT length(_VT_LASTNAME_) FROM TABLE01 WHERE _VT_ID_ > 9000")),
            QStringList{QString::number(marks + 1)});
        for (const bool inDatabase : {false, true}) {
            SCOPED_TRACE(std::to_string(marks) + (inDatabase ? " through the sort database" : " in memory"));
            fProject.Execute(
                QStringLiteral("UPDATE TABLE01 SET _VT_HASDUPLICATES_ = NULL, _VT_DUBHEADID_ = NULL, "
                               "_VT_SIMVALUE_ = NULL, _VT_ADDRESSMODE_ = NULL"));
            fProject.SetSortInDatabase(inDatabase);
            ASSERT_TRUE(Run());
            EXPECT_EQ(Rows(groups), paired);
        }
        CloseProject();
        QFile::remove(ProjectFile());
    }
}

// Forty addresses that Mac programs and PDF copies write decomposed (a letter
// and its combining mark) and Windows programs composed: German umlauts, the
// accents of French, Spanish, Polish, Czech, Turkish, Scandinavian and
// Vietnamese names, Greek and Cyrillic. Each is imported once each way and
// must be found as one pair at the preset precision.
const char *const cCanonicalPairs[] = {
    "Sören;Öztürk;Gartenweg 3;80331;München",
    "Jürgen;Müller;Hauptstraße 12;10115;Berlin",
    "Bärbel;Schäfer;Mühlenweg 7;50667;Köln",
    "Günther;Köhler;Lindenallee 5;20095;Hamburg",
    "Käthe;Brückner;Schloßallee 2;01067;Dresden",
    "Jörg;Krüger;Königstraße 44;70173;Stuttgart",
    "Hülya;Gündoğdu;Färberstraße 9;90402;Nürnberg",
    "Björn;Höß;Brühl 21;04109;Leipzig",
    "Ülkü;Çelik;Bürgerweg 14;30159;Hannover",
    "Ayşe;Yılmaz;Rosenhöhe 8;60311;Frankfurt am Main",
    "René;Lefèvre;Rue Émile 4;66111;Saarbrücken",
    "Zoë;Ménard;Gänsemarkt 6;20354;Hamburg",
    "François;Caillé;Place Vendôme 1;76131;Karlsruhe",
    "José;Muñoz;Plaça Sant Jaume 5;40213;Düsseldorf",
    "Ángel;Gómez Núñez;Calle Mayor 3;53111;Bonn",
    "Łukasz;Wójcik;Ogrodowa 12;02625;Bautzen",
    "Antonín;Dvořák;Vinohradská 7;01445;Radebeul",
    "Åsa;Ångström;Storgatan 2;24103;Kiel",
    "Søren;Kierkegård;Nørregade 10;24937;Flensburg",
    "Nguyễn;Văn Thắng;Phố Huế 18;12043;Berlin",
    "Phạm;Thị Hậu;Đường Láng 9;12047;Berlin",
    "Γιώργος;Παπαδόπουλος;Οδός Ερμού 5;80333;München",
    "Ελένη;Καραμανλή;Πλατεία Αγίας Σοφίας 2;80335;München",
    "Сергей;Соловьёв;Ул. Пушкина 7;10243;Berlin",
    "Йоганн;Зайцев;Проспект Мира 11;10245;Berlin",
    "Frédéric;Müller-Lüdenscheidt;Hölderlinweg 4;72070;Tübingen",
    "Mareike;Bäumler;Am Rübenacker 3;38100;Braunschweig",
    "Lütfiye;Öğüt;Kärntner Straße 12;81667;München",
    "Thomas;Gräßle;Wörthstraße 19;89073;Ulm",
    "Annegret;Schlüter;Jägerstieg 5;23552;Lübeck",
    "Dörte;Pöschl;Süderstraße 30;25813;Husum",
    "Márta;Szőke;Fő utca 6;93047;Regensburg",
    "Miloš;Novák;Náměstí Míru 2;02826;Görlitz",
    "Željko;Horvát;Ilica 15;86150;Augsburg",
    "Inês;Conceição;Rua Augusta 22;45127;Essen",
    "Noël;Bérubé;Rue Saint-Honoré 9;79098;Freiburg im Breisgau",
    "Grégoire;Lévêque;Avenue Foch 3;67655;Kaiserslautern",
    "Ümit;Erdoğan;Lößnitzgrundstraße 8;01445;Radebeul",
    "Heiðrún;Sigurðardóttir;Laugavegur 4;18055;Rostock",
    "Ignác;Kovács;Andrássy út 1;99084;Erfurt",
};

// People who share an address, written the other way each: neighbours,
// family members, one of a couple with a double surname. They stay apart.
const char *const cSharedAddresses[] = {
    "Ayşe;Öztürk;Gartenweg 3;80331;München",
    "Käthe;Müller;Hauptstraße 12;10115;Berlin",
    "Jörn;Schäfer;Mühlenweg 7;50667;Köln",
    "Luc;Ménard;Gänsemarkt 6;20354;Hamburg",
    "Ирина;Соловьёва;Ул. Пушкина 7;10243;Berlin",
    "Jürgen;Köhler;Lindenallee 5;20095;Hamburg",
    "Maria;Müller-Lüdenscheidt;Hölderlinweg 4;72070;Tübingen",
    "Vincent;Lévêque;Avenue Foch 3;67655;Kaiserslautern",
};

TEST_F(DedupSearchTest, DecomposedLettersFindTheSameAddressWrittenComposed) {
    CreateProject({});
    fProject.SetSearchEnv(25);
    QStringList lines = {QString::fromUtf8(cPlantedCsv[0])};
    auto add = [&](const QString &aKey, const char *aAddress, QString::NormalizationForm aForm) {
        const QStringList parts = QString::fromUtf8(aAddress).normalized(aForm).split(u';');
        lines << QStringLiteral("%1;;%2;%3;%4;%5;%6;;;")
                     .arg(aKey, parts[0], parts[1], parts[2], parts[3], parts[4]);
    };
    const int pairs = int(std::size(cCanonicalPairs));
    for (int i = 0; i < pairs; ++i) {
        ASSERT_NE(QString::fromUtf8(cCanonicalPairs[i]).normalized(QString::NormalizationForm_D),
                  QString::fromUtf8(cCanonicalPairs[i]))
            << i;
        add(QStringLiteral("P%1c").arg(i, 2, 10, QLatin1Char('0')), cCanonicalPairs[i],
            QString::NormalizationForm_C);
        add(QStringLiteral("P%1d").arg(i, 2, 10, QLatin1Char('0')), cCanonicalPairs[i],
            QString::NormalizationForm_D);
    }
    for (std::size_t i = 0; i < std::size(cSharedAddresses); ++i)
        add(QStringLiteral("S%1").arg(i), cSharedAddresses[i], QString::NormalizationForm_D);
    ASSERT_NO_FATAL_FAILURE(ImportCsv(lines));

    // Every precision finds the pairs; none pairs the neighbours.
    for (const int matrix : {-1, -2, -3}) {
        SCOPED_TRACE(matrix);
        ASSERT_TRUE(fProject.RunDedup(*fMatrices.ThresholdsByID(matrix), {}));
        int found = 0;
        QStringList wrong;
        for (const QString &row : MarkedKeys()) {
            const QStringList keys = row.split(u'|');
            if (keys[1] == u"-")
                continue;
            if (keys[0].startsWith(u'P') && keys[0].chopped(1) == keys[1].chopped(1))
                ++found;
            else
                wrong << row;
        }
        EXPECT_EQ(found, pairs);
        EXPECT_EQ(wrong, QStringList()) << wrong.join(u' ').toStdString();
    }
}

} // namespace
