// ctest-labels: threads
// The whole job on one project, as the window runs it: a new project, a CSV
// and an Excel list imported, the search with the middle precision, one pair
// released in the review, the net list and the duplicates exported, the
// protocol written, the project reopened. Checked against the truth of the
// planted duplicates and against the project file itself.

#include "../../exchange/pdf_probe.h"
#include "export_readback.h"
#include "pdf_font_cache.h"
#include "planted_address_list.h"
#include "project_test_support.h"
#include "window_import.h"

#include "project/dedup_database.h"
#include "project/vt_state_manager.h"
#include "settings/vetak_thresholds.h"
#include "streams/ade_base.h"
#include "streams/descriptor_parser.h"
#include "streams/export_format.h"
#include "streams/export_stream.h"
#include "streams/import_format.h"
#include "streams/import_stream.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <set>

#include <gtest/gtest.h>

namespace {

class WholeJobTest : public ProjectFileTest {
protected:
    void Import(const QString &aFile, const QString &aDescriptor, TImportMode aMode) {
        ASSERT_NO_THROW(ImportAsTheWindowDoes(fProject, aFile, aDescriptor, PlantedListMapping(), aMode));
    }

    void Export(const QString &aFile, TExportMode aMode) {
        std::unique_ptr<TExportStream> stream = CreateExportStream(aFile);
        stream->Open(SemicolonCsvDescriptor(aFile));
        int counter = 0;
        ASSERT_TRUE(fProject.ExportData(stream.get(), -1, counter, aMode,
                                        uDedubDatabase::TExportField::efInternalID, -1, {}, 617));
        stream->Close();
    }

    QStringList SortedRows(const QString &aSQL) const {
        QStringList rows = Rows(aSQL);
        rows.sort();
        return rows;
    }
};

TEST_F(WholeJobTest, ImportSearchReviewExportProtocolAndReopen) {
    const std::vector<PlantedAddress> rows = PlantedAddressList(2400, 20, 2026);
    const std::size_t split = rows.size() * 3 / 4;
    const std::vector<PlantedAddress> first(rows.begin(), rows.begin() + std::ptrdiff_t(split)),
        second(rows.begin() + std::ptrdiff_t(split), rows.end());
    const std::vector<AddressPair> truth = TruePairs(rows);

    // A new project, the CSV, then the second list as a workbook.
    OpenProject();
    const QString csv = fDir.filePath(QStringLiteral("kunden.csv"));
    WritePlantedCsv(csv, first);
    Import(csv, SemicolonCsvDescriptor(csv), imOverride);
    const QString xls = fDir.filePath(QStringLiteral("altbestand.xls"));
    WritePlantedXls(xls, second);
    Import(xls, QStringLiteral("FILE=%1/HEADER=Y").arg(TDescriptorParser::EscapeValue(xls)), imAppend);
    ASSERT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM TABLE01")).toULongLong(), rows.size());
    EXPECT_EQ(Rows(QStringLiteral("SELECT IMPRECORDCOUNT FROM IMPORTS ORDER BY IMPID")),
              (QStringList{QString::number(first.size()), QString::number(second.size())}));

    // The search with the middle precision.
    fProject.SetSimLibraryFile(QStringLiteral(VETAK_SIM_LIBRARY));
    TvetakThresholds matrices;
    ASSERT_TRUE(fProject.RunDedup(*matrices.ThresholdsByID(-2), {}));
    const TruthFigures figures = CompareWithTruth(MarkedPairs(ProjectFile()), truth);
    std::printf("middle precision on %zu addresses: %zu pairs marked, %zu of %zu true pairs found; "
                "precision %.3f, recall %.3f\n",
                rows.size(), figures.found, figures.right, figures.truth, figures.precision, figures.recall);
    EXPECT_GE(figures.precision, 0.95);
    EXPECT_GE(figures.recall, 0.95);

    // The review releases the first member from its head.
    const QStringList member = Rows(QStringLiteral("SELECT _VT_ID_, _VT_DUBHEADID_ FROM TABLE01 "
                                                   "WHERE _VT_DUBHEADID_ > 0 ORDER BY _VT_ID_ LIMIT 1"))
                                   .value(0)
                                   .split(u'|');
    ASSERT_EQ(member.size(), 2);
    const std::set<AddressPair> beforeRelease = MarkedPairs(ProjectFile());
    fProject.ReleaseDuplicate(member[0].toLongLong(), member[1].toLongLong());
    EXPECT_EQ(
        Scalar(QStringLiteral("SELECT IFNULL(_VT_HASDUPLICATES_, '') || IFNULL(_VT_DUBHEADID_, '') FROM "
                              "TABLE01 WHERE _VT_ID_ = ") +
               member[0]),
        QString());
    const std::set<AddressPair> afterRelease = MarkedPairs(ProjectFile());
    EXPECT_LT(afterRelease.size(), beforeRelease.size());
    EXPECT_TRUE(
        std::includes(beforeRelease.begin(), beforeRelease.end(), afterRelease.begin(), afterRelease.end()));

    // The net list: every head and every single address (one pool), so the
    // released member is in it.
    const QString net = fDir.filePath(QStringLiteral("nettoliste.xlsx"));
    Export(net, TExportMode::emAllWithoutDublicates);
    const QStringList netRows = WorkbookRows(net);
    ASSERT_FALSE(netRows.isEmpty());
    // Its columns: the internal id and the mapped columns once each, under the
    // names of the source although both imports mapped them.
    EXPECT_EQ(netRows[0].split(u'\t'), QStringList{QStringLiteral("Interne_ID")} + PlantedListHeader());
    QStringList netIDs, netRow;
    for (const QString &row : netRows.mid(1)) {
        const QStringList cells = row.split(u'\t');
        netIDs << cells[0];
        if (cells[0] == member[0])
            netRow = cells;
    }
    netIDs.sort();
    EXPECT_EQ(netIDs,
              SortedRows(QStringLiteral("SELECT _VT_ID_ FROM TABLE01 WHERE IFNULL(_VT_DUBHEADID_, 0) = 0")));
    // The released member is in it with its own values.
    EXPECT_EQ(netRow.value(11),
              Scalar(QStringLiteral("SELECT _VT_IMPORTKEY_ FROM TABLE01 WHERE _VT_ID_ = ") + member[0]));

    // The duplicates with their heads: exactly the marked rows.
    const QString groups = fDir.filePath(QStringLiteral("dubletten.csv"));
    Export(groups, TExportMode::emDubAndHeadOnly);
    QStringList groupIDs = CsvColumn(groups, QStringLiteral("Interne_ID"));
    groupIDs.sort();
    EXPECT_EQ(groupIDs, SortedRows(QStringLiteral("SELECT _VT_ID_ FROM TABLE01 WHERE _VT_HASDUPLICATES_ = 1 "
                                                  "OR _VT_DUBHEADID_ > 0")));
    EXPECT_EQ(netIDs.size() + groupIDs.size() -
                  Scalar(QStringLiteral("SELECT COUNT(*) FROM TABLE01 WHERE _VT_HASDUPLICATES_ = 1")).toInt(),
              qsizetype(rows.size()));

    // The protocol's counts are those of the project after the review.
    const QString pdf = fDir.filePath(QStringLiteral("protokoll.pdf"));
    ASSERT_TRUE(fProject.WritePDFProtocol(pdf));
    const QString text =
        RunPdfTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    auto protocolValue = [&](const QString &aCaption) {
        const QRegularExpression line(QRegularExpression::escape(aCaption) + QStringLiteral("\\s+([0-9.]+)"));
        return line.match(text).captured(1).remove(u'.');
    };
    const QString heads = Scalar(QStringLiteral("SELECT COUNT(*) FROM TABLE01 WHERE _VT_HASDUPLICATES_ = 1"));
    const QString members = Scalar(QStringLiteral("SELECT COUNT(*) FROM TABLE01 WHERE _VT_DUBHEADID_ > 0"));
    EXPECT_EQ(protocolValue(QStringLiteral("Anzahl Adressen")), QString::number(rows.size()))
        << text.toStdString();
    EXPECT_EQ(protocolValue(QStringLiteral("Anzahl Kopfdubletten")), heads) << text.toStdString();
    EXPECT_EQ(protocolValue(QStringLiteral("Anzahl Folgedubletten")), members) << text.toStdString();

    // Closed and opened again, the project holds the same marks and state.
    const QString markQuery =
        QStringLiteral("SELECT _VT_ID_, _VT_HASDUPLICATES_, _VT_DUBHEADID_, _VT_SIMVALUE_ FROM TABLE01 WHERE "
                       "_VT_HASDUPLICATES_ IS NOT NULL OR _VT_DUBHEADID_ IS NOT NULL");
    const QStringList marks = SortedRows(markQuery);
    CloseProject();
    OpenProject();
    EXPECT_EQ(FileScalar(ProjectFile(), QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(SortedRows(markQuery), marks);
    EXPECT_TRUE(fProject.HasDublicates());
    EXPECT_EQ(fProject.State()->GetValueAsString(sidSearchStatus), QStringLiteral("durchgeführt"));
    EXPECT_EQ(fProject.State()->GetValueAsString(sidProtocolFile), pdf);
    EXPECT_EQ(fProject.CountDublicates(), members.toInt());
}

} // namespace
