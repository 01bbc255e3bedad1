/*
 * Checks the duplicate views and counts that a results project offers over its marked address
 * table, on the fixture that CreateResultsProject builds anew for each test. The tests cover the
 * pair view with its filters and its switch for exact pairs, the columns and labels it takes from
 * the FIELDS table, the phone shown as written, the statistics by similarity and by priorities,
 * clearing all marks, the index on the head id, resetting the search states and a view stopped
 * through the progress callback. Values walks any returned dataset from its first row to its end
 * and joins the chosen fields, so each expectation is a plain list of strings, and Figures gathers
 * the three project counts into one array.
 */
#include "results_project.h"

#include "datasets/sqlite_mem_dataset.h"
#include "project/vt_state_manager.h"

#include <QVariant>

#include <array>

#include <gtest/gtest.h>

using SQLite3Datasets::TField;

namespace {

// The values of the named fields of every row, joined with "|" (NULL as "-").
QStringList Values(TSQLiteMemDataset &aData, const QStringList &aFields) {
    // One string per row, in the dataset's own order; an empty dataset gives an empty list.
    QStringList rows;
    // Starting at First means a dataset already walked once can be read again, and the cursor is
    // left at Eof afterwards.
    for (aData.First(); !aData.Eof(); aData.Next()) {
        QStringList values;
        for (const QString &name : aFields) {
            const TField &field = aData.FieldByName(name);
            // A NULL is shown as "-" so it can't be confused with an empty text, which stays
            // empty.
            values << (field.IsNull() ? QStringLiteral("-") : field.AsString());
        }
        rows << values.join(u'|');
    }
    return rows;
}

// Head id, member id and the member's similarity: enough to name a pair and its strength in each
// expectation.
const QStringList kPair{QStringLiteral("K__VT_ID_"), QStringLiteral("D__VT_ID_"),
                        QStringLiteral("D__VT_SIMVALUE_")};

class DuplicateViewsTest : public ResultsProjectTest {
protected:
    void SetUp() override {
        ResultsProjectTest::SetUp();
        CreateResultsProject();
    }
    // Packs the addresses, heads and members counts in that order, so a test compares all three in
    // one expectation.
    std::array<qint64, 3> Figures() {
        const TDedupDatabase::TProjectFigures figures = fProject.CountProjectFigures();
        return {figures.Addresses, figures.Heads, figures.Members};
    }
};

TEST_F(DuplicateViewsTest, PairViewHidesExactPairsUnlessAskedAndFiltersByBoundValues) {
    struct Case {
        const char *name;
        bool showAll;
        TDubViewFilter filter;
        QStringList expected; // head id | member id | similarity, in view order
    };
    // Each filter sets only the values it tests; the fields left unset restrict nothing.
    TDubViewFilter prio1;
    prio1.DubPrio = 1;
    TDubViewFilter sim95;
    sim95.SimValue = 95;
    TDubViewFilter drillDown; // the report's drill-down: value and both priorities
    drillDown.SimValue = 95;
    drillDown.HeadPrio = 1;
    drillDown.DubPrio = 3;
    // The pool filter goes by the member's pool: head 11 is in pool B, yet only 4|10|88 is listed,
    // because member 10 is the only pool-B member of a pair.
    TDubViewFilter poolB;
    poolB.Pool = QStringLiteral("B");
    TDubViewFilter import1;
    import1.ImportID = 1;
    TDubViewFilter injected; // a value is a value, never SQL
    injected.Pool = QStringLiteral("A') OR ('1'='1");
    // With showAll false the exact pair 1|3|100 is left out; member 3 is the only member of
    // priority 1, and the drill-down's three values together leave just 1|9|95 out of the two
    // pairs at 95.
    const Case cases[] = {
        {"default", false, {}, {"1|2|95", "1|9|95", "4|10|88", "11|5|91"}},
        {"all", true, {}, {"1|3|100", "1|2|95", "1|9|95", "4|10|88", "11|5|91"}},
        {"all of member priority 1", true, prio1, {"1|3|100"}},
        {"similarity 95", true, sim95, {"1|2|95", "1|9|95"}},
        {"drill-down", true, drillDown, {"1|9|95"}},
        {"pool B", true, poolB, {"4|10|88"}},
        {"import 1 without exact pairs", false, import1, {"1|2|95", "1|9|95", "11|5|91"}},
        {"injected text", true, injected, {}},
    };
    // SCOPED_TRACE puts the case name into any failure message, since all cases share one test.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The empty third argument asks for the plain pair view with no extra columns.
        auto view = fProject.GetDuplicates(c.showAll, c.filter, {});
        ASSERT_TRUE(view);
        EXPECT_EQ(Values(*view, kPair), c.expected);
    }
}

TEST_F(DuplicateViewsTest, PairViewColumnsFollowTheOptionsAndTakeTheirLabelsFromTheFieldMap) {
    auto view = fProject.GetDuplicates(false, {}, {});
    ASSERT_TRUE(view);
    // Each visible field as "name=label", so order and labels are checked in one comparison.
    QStringList visible;
    for (const TField *field : view->VisibleFields())
        visible << field->FieldName() + u'=' + field->DisplayLabel();
    // Table order; priority always; pool, phone and e-mail only on request; the
    // street hidden by its empty FIELDS label; the mark columns hidden.
    const QStringList expected{"K__VT_ID_=Import ID",         "K__VT_PRIO_=Prio",
                               "K__VT_SIMVALUE_=Ähnlichkeit", "K__VT_IMPORTKEY_=Fremdschlüssel",
                               "K__VT_COMPANY1_=Firma 1",     "K__VT_COMPANY2_=Firma 2",
                               "K__VT_COMPANY3_=Firma 3",     "K__VT_SEXCODE_=Anrede",
                               "K__VT_FIRSTNAME_=Vorname",    "K__VT_LASTNAME_=Nachname",
                               "K__VT_HNO_=Hausnr.",          "K__VT_ZIPCODE_=Postleitzahl",
                               "K__VT_LOCATION1_=Wohnort",    "K__VT_COUNTRY_=Land",
                               "D__VT_ID_=Import ID",         "D__VT_PRIO_=Prio",
                               "D__VT_SIMVALUE_=Ähnlichkeit", "D__VT_IMPORTKEY_=Fremdschlüssel",
                               "D__VT_COMPANY1_=Firma 1",     "D__VT_COMPANY2_=Firma 2",
                               "D__VT_COMPANY3_=Firma 3",     "D__VT_SEXCODE_=Anrede",
                               "D__VT_FIRSTNAME_=Vorname",    "D__VT_LASTNAME_=Nachname",
                               "D__VT_HNO_=Hausnr.",          "D__VT_ZIPCODE_=Postleitzahl",
                               "D__VT_LOCATION1_=Wohnort",    "D__VT_COUNTRY_=Land"};
    EXPECT_EQ(visible, expected);
    // These columns are still in the view, only hidden, which the non-null check below tells apart
    // from being absent.
    for (const char *hidden :
         {"K__VT_STREET1_", "D__VT_STREET1_", "_VT_ADDRESSMODE_", "_VT_USEDMATRIX_", "_VT_DUBBYINDEX_"}) {
        ASSERT_NE(view->FindField(QLatin1String(hidden)), nullptr) << hidden;
        EXPECT_FALSE(view->FindField(QLatin1String(hidden))->Visible()) << hidden;
    }
    // The table id and phone columns exist only when their options are passed, as the wide view
    // below shows.
    EXPECT_EQ(view->FindField(QStringLiteral("K__VT_TABLEID_")), nullptr);
    EXPECT_EQ(view->FindField(QStringLiteral("D__VT_INTPHONE_")), nullptr);
    // Text columns show their plain text through a handler; numbers have none.
    EXPECT_TRUE(view->FieldByName(QStringLiteral("K__VT_LASTNAME_")).OnGetText());
    EXPECT_FALSE(view->FieldByName(QStringLiteral("K__VT_ID_")).OnGetText());

    // Table, phone and e-mail options together add their columns on both the head and member side.
    auto wide = fProject.GetDuplicates(
        true, {}, TDubViewOption::dvoTable | TDubViewOption::dvoPhone | TDubViewOption::dvoEMail);
    ASSERT_TRUE(wide);
    EXPECT_EQ(wide->FieldByName(QStringLiteral("D__VT_TABLEID_")).DisplayLabel(), QStringLiteral("Tab."));
    EXPECT_TRUE(wide->FieldByName(QStringLiteral("D__VT_TABLEID_")).OnGetText());
    EXPECT_EQ(wide->FieldByName(QStringLiteral("K__VT_INTPHONE_")).DisplayLabel(), QStringLiteral("Telefon"));
    EXPECT_EQ(wide->FieldByName(QStringLiteral("K__VT_INTEMAIL_")).DisplayLabel(), QStringLiteral("EMail"));
    // Moves to the first row before reading values; both phone columns hold the same number in
    // this fixture.
    wide->First();
    EXPECT_EQ(wide->FieldByName(QStringLiteral("K__VT_INTPHONE_")).AsString(), QStringLiteral("+49301234"));
    EXPECT_EQ(wide->FieldByName(QStringLiteral("D__VT_INTPHONE_")).AsString(), QStringLiteral("+49301234"));
}

// The pair view and the texts of a left-out column show the phone as the
// person wrote it; the key the phone pass compared comes along hidden.
TEST_F(DuplicateViewsTest, PhoneShowsAsWrittenWithItsKeyHidden) {
    // Row 1 gets its number as one written text, while row 3 below gets it as country code, area
    // code and number parts; both get the same comparison key.
    fProject.Execute(QStringLiteral(
        "UPDATE TABLE01 SET _VT_IMPPHONENUMBER_ = '08336 98748', _VT_INTPHONE_ = '0833698748 0049' "
        "WHERE _VT_ID_ = 1"));
    fProject.Execute(
        QStringLiteral("UPDATE TABLE01 SET _VT_IMPCOUNTRYCODE_ = '+49', _VT_IMPAREACODE_ = '8336', "
                       "_VT_IMPPHONENUMBER_ = '98748', _VT_INTPHONE_ = '0833698748 0049' WHERE _VT_ID_ = 3"));
    // showAll is true so the pair 1|3 is listed even though it is the exact pair of the fixture.
    auto view = fProject.GetDuplicates(true, {}, TDubViewOption::dvoPhone);
    ASSERT_TRUE(view);
    const QStringList phones =
        Values(*view, {QStringLiteral("K__VT_ID_"), QStringLiteral("D__VT_ID_"),
                       QStringLiteral("K__VT_INTPHONE_"), QStringLiteral("D__VT_INTPHONE_"),
                       QStringLiteral("K_PHONEKEY"), QStringLiteral("D_PHONEKEY")});
    // Row 1 shows its text as written, row 3 its three parts joined by spaces, and the hidden key
    // columns carry the shared key unchanged.
    EXPECT_TRUE(
        phones.contains(QStringLiteral("1|3|08336 98748|+49 8336 98748|0833698748 0049|0833698748 0049")))
        << phones.join(u' ').toStdString();
    EXPECT_FALSE(view->FieldByName(QStringLiteral("K_PHONEKEY")).Visible());
    EXPECT_TRUE(view->FieldByName(QStringLiteral("K__VT_INTPHONE_")).Visible());

    // With no written number left, the text for row 1 comes from the key: "0833698748 0049" shows
    // as its first part, "0833698748".
    fProject.Execute(QStringLiteral("UPDATE TABLE01 SET _VT_IMPPHONENUMBER_ = NULL WHERE _VT_ID_ = 1"));
    EXPECT_EQ(fProject.AddressTexts(1, {QStringLiteral("_VT_INTPHONE_"), QStringLiteral("_VT_LASTNAME_")}),
              (QStringList{QStringLiteral("0833698748"), QStringLiteral("Müller")}));
}

// With no field map left, every pair column is hidden while the rows remain: the four pairs of the
// default view.
TEST_F(DuplicateViewsTest, AnEmptyFieldMapHidesEveryPairColumn) {
    RunFileScript(ProjectFile(), QStringLiteral("DELETE FROM FIELDS"));
    auto view = fProject.GetDuplicates(false, {}, TDubViewOption::dvoTable);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->RecordCount(), 4);
    EXPECT_TRUE(view->VisibleFields().isEmpty());
}

TEST_F(DuplicateViewsTest, StatisticsCountThePairsBySimilarityAndByPriorities) {
    // The report counts by similarity in descending order and, unlike the pair view with showAll
    // false, includes the exact pair at 100; the counts add up to the 5 members.
    auto bySimilarity = fProject.GetDuplicates(false, {}, TDubViewOption::dvoReportBySimilarity);
    ASSERT_TRUE(bySimilarity);
    EXPECT_EQ(Values(*bySimilarity, {QStringLiteral("_VT_SIMVALUE_"), QStringLiteral("ANZAHL")}),
              QStringList({"100|1", "95|2", "91|1", "88|1"}));

    // Adding dvoPrio splits the counts by head priority, member priority and similarity; here
    // every head has priority 1.
    auto byPrio =
        fProject.GetDuplicates(false, {}, TDubViewOption::dvoReportBySimilarity | TDubViewOption::dvoPrio);
    ASSERT_TRUE(byPrio);
    EXPECT_EQ(Values(*byPrio, {QStringLiteral("KOPFPRIO"), QStringLiteral("DUBPRIO"),
                               QStringLiteral("_VT_SIMVALUE_"), QStringLiteral("ANZAHL")}),
              QStringList({"1|1|100|1", "1|2|95|1", "1|2|91|1", "1|3|95|1", "1|3|88|1"}));

    TDubViewFilter poolA;
    poolA.Pool = QStringLiteral("A");
    // Pool A drops only 88, since member 10 of pair 4|10 is the one pool-B member.
    auto filtered = fProject.GetDuplicates(true, poolA, TDubViewOption::dvoReportBySimilarity);
    ASSERT_TRUE(filtered);
    EXPECT_EQ(Values(*filtered, {QStringLiteral("_VT_SIMVALUE_"), QStringLiteral("ANZAHL")}),
              QStringList({"100|1", "95|2", "91|1"}));

    // Heads 1, 4 and 11 hold members 2, 3, 9, 10 and 5.
    EXPECT_EQ(fProject.CountHeadRecords(), 3);
    EXPECT_EQ(fProject.CountDublicates(), 5);
    EXPECT_TRUE(fProject.HasDublicates());
    // Rows without a group (a head id of 0 or none) count as addresses only.
    EXPECT_EQ(Figures(), (std::array<qint64, 3>{12, 3, 5}));
}

TEST_F(DuplicateViewsTest, RemovingTheMarksClearsExactlyTheMarkColumnsOfMarkedRows) {
    // The fixture has 12 rows; rows 6, 7, 8 and 12 carry no group marks.
    const QString everything = QStringLiteral("SELECT * FROM TABLE01 ORDER BY _VT_ID_");
    const QString unmarked =
        QStringLiteral("SELECT * FROM TABLE01 WHERE _VT_ID_ IN (6, 7, 8, 12) ORDER BY _VT_ID_");
    const QString addressPart = QStringLiteral(
        "SELECT _VT_ID_, _VT_TABLEID_, _VT_PRIO_, _VT_IMPORTKEY_, _VT_LASTNAME_, KUNDENNR, _VT_INTPHONE_ "
        "FROM TABLE01 ORDER BY _VT_ID_");
    // Snapshots taken before the removal, compared after it to prove that unmarked rows and the
    // address columns stay as they were.
    const QStringList unmarkedBefore = Rows(unmarked);
    const QStringList addressesBefore = Rows(addressPart);

    fProject.RemoveDublicatReference();

    EXPECT_EQ(Rows(unmarked), unmarkedBefore);
    EXPECT_EQ(Rows(addressPart), addressesBefore);
    // Row 7 keeps its matrix value of 3 because it is unmarked, so only marked rows lose their
    // mark columns.
    EXPECT_EQ(Scalar(QStringLiteral("SELECT _VT_USEDMATRIX_ FROM TABLE01 WHERE _VT_ID_ = 7")),
              QStringLiteral("3"));
    // DISTINCT collapses all eight grouped rows into one line: flag 0 and every other mark NULL.
    EXPECT_EQ(Rows(QStringLiteral("SELECT DISTINCT _VT_HASDUPLICATES_, _VT_DUBHEADID_, _VT_SIMVALUE_, "
                                  "_VT_ADDRESSMODE_, _VT_USEDMATRIX_, _VT_DUBBYINDEX_ FROM TABLE01 "
                                  "WHERE _VT_ID_ IN (1, 2, 3, 4, 5, 9, 10, 11)")),
              QStringList({"0|<null>|<null>|<null>|<null>|<null>"}));
    // Removing the marks deletes no row.
    EXPECT_EQ(Rows(everything).size(), 12);

    // A project without marks: empty views, no counts.
    EXPECT_EQ(Figures(), (std::array<qint64, 3>{12, 0, 0}));
    EXPECT_FALSE(fProject.HasDublicates());
    EXPECT_EQ(fProject.CountHeadRecords(), 0);
    EXPECT_EQ(fProject.CountDublicates(), 0);
    // The plain pair view, the report by similarity and the report by priorities, each with
    // showAll true, all come back empty.
    for (TDubViewOptions mode : {TDubViewOptions(), TDubViewOptions(TDubViewOption::dvoReportBySimilarity),
                                 TDubViewOption::dvoReportBySimilarity | TDubViewOption::dvoPrio}) {
        auto view = fProject.GetDuplicates(true, {}, mode);
        ASSERT_TRUE(view);
        EXPECT_TRUE(view->IsEmpty());
    }
}

TEST_F(DuplicateViewsTest, TheViewsCreateOneIndexOnTheHeadIdOnce) {
    // Counts indexes on TABLE01 whose first column is the head id, whatever the index is named.
    const QString indexes = QStringLiteral(
        "SELECT COUNT(*) FROM pragma_index_list('TABLE01') AS il JOIN pragma_index_info(il.name) AS ii "
        "WHERE ii.seqno = 0 AND ii.name = '_VT_DUBHEADID_'");
    EXPECT_EQ(Scalar(indexes), QStringLiteral("0"));
    // The connection's own settings again once the index is built.
    auto settings = [&] {
        return fProject.RunQuery(QStringLiteral("PRAGMA cache_size"))->Fields(0).AsString() + u'|' +
               fProject.RunQuery(QStringLiteral("PRAGMA threads"))->Fields(0).AsString();
    };
    const QString before = settings();
    fProject.GetDuplicates(false, {}, {});
    EXPECT_EQ(Scalar(indexes), QStringLiteral("1"));
    EXPECT_EQ(settings(), before);
    // A second view and an explicit EnsureDubHeadIndex must not add another index: the count stays
    // at 1.
    fProject.GetDuplicates(false, {}, TDubViewOption::dvoReportBySimilarity);
    fProject.EnsureDubHeadIndex();
    EXPECT_EQ(Scalar(indexes), QStringLiteral("1"));

    // An index made elsewhere (by the search) serves as well.
    CloseProject();
    // Drops the index the view created and puts a two-column index led by the head id in its
    // place.
    RunFileScript(ProjectFile(),
                  QStringLiteral("DROP INDEX IDX_TABLE01_DUBHEADID; "
                                 "CREATE INDEX SEARCH_HEADS ON TABLE01(_VT_DUBHEADID_, _VT_PRIO_)"));
    OpenProject();
    // The view finds the existing index by its first column and builds none of its own.
    fProject.GetDuplicates(false, {}, {});
    EXPECT_EQ(Scalar(indexes), QStringLiteral("1"));
}

TEST_F(DuplicateViewsTest, ResetStatisEmptiesTheResultsOfTheLastSearchThenReportsTheReset) {
    // Each listed state id gets a non-empty value first so the reset can be seen.
    TvtStateManager &state = *fProject.State();
    for (int id : {350, 351, 352, 353, 354, 355, 356, 357, 358, 359, 360, 361, 504, 505, 506})
        state.SetValueAsString(id, QStringLiteral("x%1").arg(id));

    struct Call {
        TDedupAction action;
        int pos, max, count;
        TADEMessageData *message;
    };
    std::vector<Call> calls;
    // With a callback, the reset reports itself exactly once: action daReset, numbers that add up
    // to zero and no message.
    fProject.ResetStatis(
        [&](TDedupAction aAction, int aPos, int aMax, int aCount, TADEMessageData *aMessage) {
            calls.push_back({aAction, aPos, aMax, aCount, aMessage});
            return false; // the answer does not matter
        });
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].action, TDedupAction::daReset);
    EXPECT_EQ(calls[0].pos + calls[0].max + calls[0].count, 0);
    EXPECT_EQ(calls[0].message, nullptr);
    // Ids 350 to 361 and 504 are emptied in the PROJECTSTATE table, while 505 and 506 keep their
    // values.
    for (int id : {350, 351, 352, 353, 354, 355, 356, 357, 358, 359, 360, 361, 504})
        EXPECT_EQ(Scalar(QStringLiteral("SELECT PSTVALUE FROM PROJECTSTATE WHERE PSTVALUEID = %1").arg(id)),
                  QString())
            << id;
    EXPECT_EQ(state.GetValueAsString(505), QStringLiteral("x505"));
    EXPECT_EQ(state.GetValueAsString(506), QStringLiteral("x506"));

    state.SetValueAsString(353, QStringLiteral("7"));
    // Without a callback the states are reset all the same.
    fProject.ResetStatis(); // without a callback only the states
    EXPECT_EQ(state.GetValueAsString(353), QString());
}

TEST_F(DuplicateViewsTest, ALongViewStoppedFromTheCancelDialogRaisesAndClosesTheWaitDialog) {
    // The extra rows are written straight into the file while the project is closed.
    CloseProject();
    // Rows 101 to 20100 join head 1 at similarity 90: 20000 members, enough for the report query
    // to reach the progress callback.
    RunFileScript(
        ProjectFile(),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 101 UNION ALL SELECT i + 1 FROM n WHERE i < 20100) "
                       "INSERT INTO TABLE01(_VT_ID_, _VT_TABLEID_, _VT_PRIO_, _VT_DUBHEADID_, _VT_SIMVALUE_) "
                       "SELECT i, 'A', 2, 1, 90 FROM n"));
    OpenProject();
    int ends = 0;
    // Counts only the end calls that pass a null object.
    fProject.SetOnEndCmd([&](TSQLite3CustomObj *aObj) { ends += aObj == nullptr; });
    // A progress handler answering false stops the running query, which makes GetDuplicates throw.
    fProject.SetOnProgressCmd([](TSQLite3CustomObj *) { return false; });
    EXPECT_ANY_THROW(fProject.GetDuplicates(true, {}, TDubViewOption::dvoReportBySimilarity));
    EXPECT_EQ(ends, 1); // the wait dialog was disabled
    // After the failure the connection holds no progress handler.
    EXPECT_FALSE(fProject.Connection().OnProgressCmd());
    fProject.SetOnProgressCmd({});
    // With no handler the same report runs to its end; sorted by descending similarity 100, 95,
    // 91, 90, 88, the fourth line is the 90 of the 20000 added members.
    auto view = fProject.GetDuplicates(true, {}, TDubViewOption::dvoReportBySimilarity);
    ASSERT_TRUE(view);
    EXPECT_EQ(Values(*view, {QStringLiteral("_VT_SIMVALUE_"), QStringLiteral("ANZAHL")}).value(3),
              QStringLiteral("90|20000"));
}

// A default-built project without a connection: the views return null, the counts are zero and
// neither removing marks nor resetting states throws.
TEST(DuplicateViewsClosed, AProjectWithoutConnectionHasNoViewsAndNoMarks) {
    TDedupDatabase project;
    EXPECT_EQ(project.GetDuplicates(true, {}, {}), nullptr);
    EXPECT_FALSE(project.HasDublicates());
    EXPECT_EQ(project.CountHeadRecords(), 0);
    EXPECT_EQ(project.CountDublicates(), 0);
    EXPECT_EQ(project.CountProjectFigures().Addresses, 0);
    EXPECT_NO_THROW(project.RemoveDublicatReference());
    EXPECT_NO_THROW(project.ResetStatis());
}

} // namespace
