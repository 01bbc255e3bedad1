/*
 * Checks the manual corrections to duplicate groups: releasing a member, swapping a member with
 * its head, rejecting invalid or stale pairs, removing every pair of one similarity after a
 * question, and repairing members whose head row is gone. Fresh rebuilds the project file for
 * every case so cases can't leak into each other, and gives row 2 pass 2 so the swap test can see
 * that value travel. Marks reads the six mark columns of one row through kMarks, and NetList
 * exports the net list to a CSV file and reads back the internal ids, so each case checks the
 * marks and the export together.
 */
#include "results_project.h"

#include "streams/ade_base.h"
#include "streams/descriptor_parser.h"
#include "streams/export_format.h"
#include "streams/import_format.h"
#include "streams/import_stream.h"

#include <QFile>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

// The fixture's groups: head 1 with members 2 (95), 3 (100), 9 (95); head 4
// (pool A) with member 10 (88, pool B); head 11 (pool B) with member 5 (91).
// Rows 6, 7, 8 (pool A) and 12 (pool B) belong to no group.
namespace {

// One line per row as "id:flag,head,similarity,mode,matrix,pass", with "-" for NULL, ordered by
// id.
const QString kMarks = QStringLiteral("SELECT _VT_ID_ || ':' || IFNULL(_VT_HASDUPLICATES_, '-') || ',' || "
                                      "IFNULL(_VT_DUBHEADID_, '-') || ',' || "
                                      "IFNULL(_VT_SIMVALUE_, '-') || ',' || IFNULL(_VT_ADDRESSMODE_, '-') || "
                                      "',' || IFNULL(_VT_USEDMATRIX_, '-') "
                                      "|| ',' || IFNULL(_VT_DUBBYINDEX_, '-') FROM TABLE01 ORDER BY _VT_ID_");

class DuplicateCorrectionsTest : public ResultsProjectTest {
protected:
    void SetUp() override {
        ResultsProjectTest::SetUp();
        Fresh();
    }

    // The fixture anew, for each case of a table.
    void Fresh() {
        // The project is closed before its file is removed so the file can be deleted and built
        // again.
        fProject.Close();
        QFile::remove(ProjectFile());
        CreateResultsProject();
        fProject.Execute(QStringLiteral("UPDATE TABLE01 SET _VT_DUBBYINDEX_ = 2 WHERE _VT_ID_ = 2"));
    }

    // The marks of one row: head flag, head id, similarity, mode, matrix, pass.
    QString Marks(int aID) const {
        // Returns the text after "id:" of the row with that id, or an empty string when no row has
        // it.
        const QStringList rows = Rows(kMarks);
        const QString prefix = QString::number(aID) + u':';
        for (const QString &row : rows)
            if (row.startsWith(prefix))
                return row.mid(prefix.size());
        return QString();
    }

    // The internal ids the net-list export writes, sorted.
    QList<int> NetList() {
        // Writes a semicolon-separated UTF-8 file with a header, then parses it back with the same
        // descriptor.
        const QString file = fDir.filePath(QStringLiteral("netto.csv"));
        TDescriptorParser parser;
        parser.SetFilename(file);
        parser.SetFieldDelimiter(u';');
        parser.SetTextQualifier(u'"');
        parser.SetHasHeader(true);
        parser.SetCharset(QStringLiteral("UTF8"));
        {
            std::unique_ptr<TExportStream> out = CreateExportStream(file);
            out->Open(parser.Descriptor());
            int counter = 0;
            fProject.ExportData(out.get(), -1, counter, TExportMode::emAllWithoutDublicates,
                                uDedubDatabase::TExportField::efInternalID, -1, {}, 100);
            out->Close();
        }
        std::unique_ptr<TImportStream> in = CreateImportStream(file);
        in->Open(parser.Descriptor());
        // The id column is found by its header name; if it is missing, the expectation fails and
        // the loop reads nothing, so the result is empty.
        int idColumn = -1;
        for (int i = 0; i < in->FieldCount(); ++i)
            if (in->GetField(i)->Fieldname() == QStringLiteral("Interne_ID"))
                idColumn = i;
        EXPECT_GE(idColumn, 0);
        QList<int> ids;
        for (; idColumn >= 0 && !in->Eof(); in->Next())
            ids << in->GetField(idColumn)->AsString().toInt();
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

TEST_F(DuplicateCorrectionsTest, ReleaseClearsTheMemberAndUnmarksAHeadLeftWithoutMembers) {
    struct Case {
        const char *name;
        qint64 member, head;
        QString memberMarks, headMarks;
        QList<int> netList;
    };
    // On the fixture the net list holds 1, 6, 7 and 8; a released member is added to it, and head
    // 4 is added once it has no member left.
    const Case cases[] = {
        // Head 1 keeps members 3 and 9.
        {"not the last member", 2, 1, "0,-,-,-,-,-", "1,0,-,1,-,0", {1, 2, 6, 7, 8}},
        // Head 4 had only member 10: it becomes a single address of pool A.
        {"the last member", 10, 4, "0,-,-,-,-,-", "0,-,-,-,-,-", {1, 4, 6, 7, 8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        // Takes the member id first and then its head id.
        fProject.ReleaseDuplicate(c.member, c.head);
        EXPECT_EQ(Marks(int(c.member)), c.memberMarks);
        EXPECT_EQ(Marks(int(c.head)), c.headMarks);
        EXPECT_EQ(NetList(), c.netList);
    }
}

TEST_F(DuplicateCorrectionsTest, SwapMakesTheMemberHeadAndTheOldHeadAMemberWithThePairsValues) {
    // Swaps head 1 with its member 2: the new head 2 gets flag 1, head id 0, similarity 0, mode 0
    // and pass 0.
    fProject.SwapHeadAndDuplicate(1, 2);
    EXPECT_EQ(Marks(2), QStringLiteral("1,0,0,0,-,0"));
    // The pair's similarity, mode, matrix and pass, never similarity 0.
    EXPECT_EQ(Marks(1), QStringLiteral("0,2,95,1,2,2"));
    // Members 3 and 9 now point at head 2 and keep their own similarities, 100 and 95.
    EXPECT_EQ(Marks(3), QStringLiteral("0,2,100,1,2,0"));
    EXPECT_EQ(Marks(9), QStringLiteral("0,2,95,1,2,0"));
    // The new head 2 takes the place of old head 1 in the net list.
    EXPECT_EQ(NetList(), (QList<int>{2, 6, 7, 8}));
}

TEST_F(DuplicateCorrectionsTest, AStaleOrInvalidPairIsRejectedAndTheFileStaysAsItWas) {
    struct Case {
        const char *name;
        std::function<void(TDedupDatabase &)> action;
        const char *message;
    };
    // Each case must throw EADEError with its exact text, leave every mark as it was and leave no
    // transaction open.
    const Case cases[] = {
        {"release from another head", [](TDedupDatabase &p) { p.ReleaseDuplicate(10, 1); },
         TDedupDatabase::cCorrectionFailedText},
        {"release of a head", [](TDedupDatabase &p) { p.ReleaseDuplicate(1, 0); },
         TDedupDatabase::cCorrectionFailedText},
        {"swap with a member of another head", [](TDedupDatabase &p) { p.SwapHeadAndDuplicate(4, 2); },
         TDedupDatabase::cSwapFailedText},
        {"swap with a row of no group", [](TDedupDatabase &p) { p.SwapHeadAndDuplicate(1, 6); },
         TDedupDatabase::cSwapFailedText},
        {"swap of a member with its head reversed", [](TDedupDatabase &p) { p.SwapHeadAndDuplicate(2, 1); },
         TDedupDatabase::cSwapFailedText},
        {"swap after a release",
         [](TDedupDatabase &p) {
             // This release succeeds, so row 9 is no longer a member of head 1 when the swap below
             // is tried.
             p.ReleaseDuplicate(9, 1);
             p.SwapHeadAndDuplicate(1, 9);
         },
         TDedupDatabase::cSwapFailedText},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        QStringList before = Rows(kMarks);
        try {
            c.action(fProject);
            ADD_FAILURE() << "no error";
        } catch (const EADEError &error) {
            EXPECT_EQ(QString::fromUtf8(error.what()), QString::fromUtf8(c.message));
        }
        // Rows are ordered by id from 1 to 12, so index 8 is row 9, which the successful release
        // has already cleared.
        if (QString::fromUtf8(c.name) == QStringLiteral("swap after a release"))
            before[8] = QStringLiteral("9:0,-,-,-,-,-");
        EXPECT_EQ(Rows(kMarks), before);
        // A failed correction must not leave the connection inside a transaction.
        EXPECT_FALSE(fProject.Connection().InTransaction());
    }
}

TEST_F(DuplicateCorrectionsTest, RemovalBySimilarityAsksAndUndoesOnNo) {
    struct Case {
        const char *name;
        int value;
        bool answer;
        int asked; // the count the question showed, -1 when not asked
        int released;
        QList<int> netList;
    };
    // Only pairs of exactly the given similarity count: 95 releases members 2 and 9 but neither 3
    // at 100 nor 10 at 88, and 87 matches no pair, so no question is asked.
    const Case cases[] = {
        {"95 declined", 95, false, 2, 0, {1, 6, 7, 8}},
        // Head 1 keeps member 3 (100).
        {"95 confirmed", 95, true, 2, 2, {1, 2, 6, 7, 8, 9}},
        // Head 11 (pool B) loses its only member.
        {"91 confirmed", 91, true, 1, 1, {1, 5, 6, 7, 8}},
        {"87: nothing to ask", 87, true, -1, 0, {1, 6, 7, 8}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Fresh();
        const QStringList before = Rows(kMarks);
        int asked = -1;
        // The callback gets the number of pairs found and answers whether to go on; the return
        // value is the number released.
        const int released = fProject.RemoveDuplicatesBySimilarity(c.value, [&](int aCount) {
            asked = aCount;
            return c.answer;
        });
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(released, c.released);
        // A declined or empty removal leaves every mark as it was.
        if (c.released == 0) {
            EXPECT_EQ(Rows(kMarks), before);
        }
        // No row may stay flagged as a head without any member pointing at it, as head 11 would
        // after losing member 5.
        EXPECT_EQ(
            Scalar(QStringLiteral("SELECT COUNT(*) FROM TABLE01 H WHERE _VT_HASDUPLICATES_ = 1 AND NOT "
                                  "EXISTS (SELECT 1 FROM TABLE01 M WHERE M._VT_DUBHEADID_ = H._VT_ID_)")),
            QStringLiteral("0"));
        EXPECT_EQ(NetList(), c.netList);
    }
}

TEST_F(DuplicateCorrectionsTest, RepairReleasesMembersOfAMissingHead) {
    // Deleting head 4 leaves member 10 pointing at a row that no longer exists.
    fProject.Execute(QStringLiteral("DELETE FROM TABLE01 WHERE _VT_ID_ = 4"));
    // The repair here runs inside a transaction that the test opens and commits.
    fProject.StartTransaction();
    EXPECT_EQ(fProject.RepairGroupMarks(), 1);
    fProject.Commit();
    EXPECT_EQ(Marks(10), QStringLiteral("0,-,-,-,-,-"));
}

} // namespace
