// The match protocol: a PDF report of the last duplicate search.

#include "project/dedup_database.h"

#include "connection/sqlite3_exception.h"
#include "datasets/sqlite_mem_dataset.h"
#include "project/storage_failure.h"
#include "project/vt_state_manager.h"
#include "report/pdf_render.h"
#include "report/sr_image.h"
#include "report/sr_report.h"
#include "results/exchange_dataset_adapter.h"
#include "results/maker_web_site.h"
#include "results/protocol_counts.h"
#include "text/german_number.h"

#include <QDateTime>
#include <QSysInfo>

#include <algorithm>
#include <array>

using SQLite3Datasets::TField;
using SQLite3Datasets::TMemDataset;

namespace {

const QString cProtocolTitle = QStringLiteral("veTAK Abgleichsprotokoll");

// Millimetres of the report model.
constexpr double cPageWidth = 210.0;
constexpr double cPageHeight = 297.0;
constexpr double cTitleFontHeight = 8.0;
constexpr double cTextFontHeight = 4.0;
constexpr double cSpacerHeight = 10.0;
constexpr double cTitleSideWidth = 35.0;
constexpr double cTitleWidth = 120.0;
// The logo fills the left title cell at most, keeping its proportions.
constexpr double cLogoMaxHeight = 20.0;

// The heads are counted from the index on the head id, in its order, instead
// of through a temporary B-tree of every member's head id; the members then
// take the one scan of the table that their duplicate flag needs.
const QString cCountQuery = QStringLiteral(
    "SELECT (SELECT COUNT(*) FROM (SELECT DISTINCT _VT_DUBHEADID_ AS HEADID FROM TABLE01) "
    "WHERE (IFNULL(HEADID, IFNULL(HEADID, 0)) > 0)) AS HEADCOUNT, "
    "(SELECT SUM(CASE WHEN (IFNULL(_VT_HASDUPLICATES_, 0) = 0) AND (IFNULL(_VT_DUBHEADID_, 0) <> 0) "
    "THEN 1 ELSE 0 END) FROM TABLE01 WHERE (IFNULL(_VT_DUBHEADID_, IFNULL(_VT_DUBHEADID_, 0)) > 0)) "
    "AS DUBCOUNT");

const QString cImportsQuery = QStringLiteral(
    "SELECT IMPTABLEID, IMPRECORDCOUNT, IMPPRIO, IMPFILENAME, WSDSTEPSDETAILS FROM IMPORTS LEFT JOIN "
    "WORKINGSTEPSDONE ON (WSDTYPE = 'IMPORTOVERVIEW') AND (IMPID = WSDRECORDID)ORDER BY IMPPRIO, IMPTABLEID");

// Per pair of pools the heads and the members of their groups. The members
// are counted per head and pool first: a head's pool is then looked up once
// per group, not once per member, and each row of the first step is a head
// of its own (a million members joined one by one and counted distinct took
// three times as long).
const QString cPoolPairQuery = QStringLiteral(
    "SELECT A._VT_TABLEID_ AS TABLEA, B.TABLEID AS TABLEB, COUNT(*) AS HEADDUP, SUM(B.MEMBERS) AS FOUNDDUP "
    "FROM (SELECT _VT_DUBHEADID_ AS HEADID, _VT_TABLEID_ AS TABLEID, COUNT(*) AS MEMBERS FROM TABLE01 "
    "WHERE (IFNULL(_VT_DUBHEADID_, 0) <> 0) GROUP BY _VT_DUBHEADID_, _VT_TABLEID_) AS B "
    "INNER JOIN TABLE01 AS A ON (B.HEADID = A._VT_ID_) GROUP BY A._VT_TABLEID_, B.TABLEID "
    "ORDER BY A._VT_TABLEID_, B.TABLEID");

struct TProtocolColumn {
    const char *Name;
    const char *Label;
    int Width;
};

constexpr std::array<TProtocolColumn, 4> cImportColumns{{{"IMPTABLEID", "Adresstyp", 25},
                                                         {"IMPRECORDCOUNT", "Anzahl", 20},
                                                         {"IMPPRIO", "Prio", 10},
                                                         {"IMPFILENAME", "Dateiname", 120}}};

constexpr std::array<TProtocolColumn, 4> cPoolPairColumns{{{"TABLEA", "Kopftabelle", 30},
                                                           {"TABLEB", "Folgetabelle", 30},
                                                           {"HEADDUP", "Kopfdubletten", 30},
                                                           {"FOUNDDUP", "Folgedubletten", 30}}};

void AddSpacer(TSRPage &aPage) {
    aPage.CreateBand({cPageWidth})->SetMinHeight(cSpacerHeight);
}

// A count of the count query as the user reads counts; a sum over no rows is 0.
QString CountText(const TMemDataset &aCounts, const QString &aField) {
    return FormatGroupedInteger(aCounts.FieldByName(aField).AsInteger());
}

std::unique_ptr<TMemDataset> CreateSummaryTable() {
    auto summary = std::make_unique<TMemDataset>();
    summary->AddField(QStringLiteral("LABEL"), SQLite3Datasets::ftString, 50).SetDisplayWidth(50);
    summary->AddField(QStringLiteral("VALUE"), SQLite3Datasets::ftString, 50).SetDisplayWidth(150);
    summary->Open();
    return summary;
}

void AddSummaryLine(TMemDataset &aSummary, const QString &aLabel, const QString &aValue) {
    aSummary.Append();
    aSummary.FieldByName(QStringLiteral("LABEL")).SetAsString(aLabel);
    aSummary.FieldByName(QStringLiteral("VALUE")).SetAsString(aValue);
    aSummary.Post();
}

// "Protokoll erstellt von veTAK V2 (<web>) am <date> um <time>  von <computer>".
QString ProtocolFooter() {
    const QString now = QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy 'um' HH:mm:ss "));
    return QStringLiteral("Protokoll erstellt von veTAK V2 (") + QString::fromLatin1(cMakerWebSite) +
           QStringLiteral(") am %1 von %2").arg(now, QSysInfo::machineHostName());
}

// The title band: the title centred between two side cells; a logo, when
// there is one, in the left cell at the height that keeps its proportions.
void AddTitle(TSRPage &aPage, const TSRImage *aLogo) {
    const QString title = QStringLiteral("Abgleichsprotokoll veTAK");
    if (aLogo == nullptr || aLogo->Width() <= 0 || aLogo->Height() <= 0) {
        aPage.CreateBand({cTitleSideWidth, cTitleWidth, cTitleSideWidth})->SetText(1, title, tfCenter);
        return;
    }
    const double aspect = double(aLogo->Height()) / aLogo->Width();
    const double logoHeight = std::min(cTitleSideWidth * aspect, cLogoMaxHeight);
    const double logoWidth = logoHeight / aspect;
    // The title keeps its place whatever the logo's width.
    TSRBand *band = aPage.CreateBand({logoWidth, cTitleSideWidth - logoWidth, cTitleWidth, cTitleSideWidth});
    band->Cells().front()->SetImage(aLogo);
    band->SetMinHeight(logoHeight);
    band->SetText(2, title, tfCenter);
}

// One section of result columns: caption, header band and one band per row.
// Writes nothing without a row.
void AddResultSection(TSRReport &aReport, TSRPage &aPage, TMemDataset &aResult, const QString &aCaption,
                      const std::array<TProtocolColumn, 4> &aColumns) {
    if (aResult.IsEmpty())
        return;
    aReport.SetFontStyles(fsBold);
    aPage.CreateBand({cPageWidth})->SetText(aCaption, TTextFormat());
    aReport.SetFontStyles(TFontStyles());
    for (int i = 0; i < aResult.FieldCount(); ++i)
        aResult.Fields(i).SetVisible(false);
    for (const TProtocolColumn &column : aColumns) {
        TField *field = aResult.FindField(QLatin1String(column.Name));
        if (field == nullptr)
            continue;
        field->SetDisplayLabel(QString::fromUtf8(column.Label));
        field->SetDisplayWidth(column.Width);
        field->SetOnGetText(&TDedupDatabase::DisplayGetText);
        field->SetVisible(true);
    }
    aResult.First();
    TExchangeDatasetAdapter rows(aResult);
    aPage.WriteDataset(&rows, rtoHeader);
    AddSpacer(aPage);
}

// The pool pairs with the fields and kinds the pool-pair query gives them.
std::unique_ptr<TMemDataset> PoolPairTable(const std::vector<TProtocolPoolPair> &aPairs) {
    auto table = std::make_unique<TMemDataset>();
    table->AddField(QStringLiteral("TABLEA"), SQLite3Datasets::ftWideString, 255);
    table->AddField(QStringLiteral("TABLEB"), SQLite3Datasets::ftWideString, 255);
    table->AddField(QStringLiteral("HEADDUP"), SQLite3Datasets::ftLargeint);
    table->AddField(QStringLiteral("FOUNDDUP"), SQLite3Datasets::ftLargeint);
    table->Open();
    for (const TProtocolPoolPair &pair : aPairs) {
        table->Append();
        if (pair.headPool)
            table->FieldByName(QStringLiteral("TABLEA")).SetAsString(*pair.headPool);
        if (pair.memberPool)
            table->FieldByName(QStringLiteral("TABLEB")).SetAsString(*pair.memberPool);
        table->FieldByName(QStringLiteral("HEADDUP")).SetAsInteger(pair.heads);
        table->FieldByName(QStringLiteral("FOUNDDUP")).SetAsInteger(pair.members);
        table->Post();
    }
    return table;
}

} // namespace

QString TDedupDatabase::ProtocolSearchKind() const {
    if (!fState)
        return {};
    // The four modes are one group of radio buttons, stored when the search
    // started; the first that reads true is the one searched with, as when the
    // options are restored. Companies without contact person run with or
    // without the last name joined to the company, two different searches.
    if (fState->GetValueAsBoolean(sidModePrivate))
        return QStringLiteral("Privatadresse");
    if (fState->GetValueAsBoolean(sidModeCompanyOnly))
        return fState->GetValueAsBoolean(sidConcatFields) ? QStringLiteral("Firma und Nachname in einem Feld")
                                                          : QStringLiteral("Firma ohne Ansprechpartner");
    if (fState->GetValueAsBoolean(sidModeCompanyCustomer))
        return QStringLiteral("Firma mit Ansprechpartner");
    if (fState->GetValueAsBoolean(sidModeHousehold))
        return QStringLiteral("Haushalt");
    return QStringLiteral("Privatadresse");
}

bool TDedupDatabase::WritePDFProtocol(const QString &aFilename, QString *aNotRecorded) {
    TWaitDialogScope wait(*this);
    // HasImport reads the file, so a list loaded before the last import or
    // removal cannot mislead it, and it makes sure there is an address table.
    if (aFilename.isEmpty() || !fState || !HasImport())
        return false;

    std::unique_ptr<TMemDataset> summary = CreateSummaryTable();
    AddSummaryLine(*summary, QStringLiteral("Projektname"), fState->GetValueAsString(sidProjectName));
    AddSummaryLine(*summary, QStringLiteral("Art des Abgleiches"), ProtocolSearchKind());
    AddSummaryLine(*summary, QStringLiteral("Anzahl Adressen"), fState->GetValueAsString(sidAddressCount));
    AddSummaryLine(*summary, QStringLiteral("Abgleichsdatum"), fState->GetValueAsString(sidEndedAt));
    AddSummaryLine(*summary, QStringLiteral("Abgleichsdauer"), fState->GetValueAsString(sidDuration));
    // One pass over the addresses where their marks allow it; the queries otherwise.
    const std::optional<TProtocolCounts> figures = ReadProtocolCounts(Connection());
    std::unique_ptr<TMemDataset> poolPairs;
    if (figures) {
        AddSummaryLine(*summary, QStringLiteral("Anzahl Kopfdubletten"),
                       FormatGroupedInteger(figures->headCount));
        AddSummaryLine(*summary, QStringLiteral("Anzahl Folgedubletten"),
                       FormatGroupedInteger(figures->dubCount));
        poolPairs = PoolPairTable(figures->poolPairs);
    } else {
        std::unique_ptr<TSQLiteMemDataset> counts = RunQuery(cCountQuery);
        if (!counts->IsEmpty()) {
            counts->First();
            AddSummaryLine(*summary, QStringLiteral("Anzahl Kopfdubletten"),
                           CountText(*counts, QStringLiteral("HEADCOUNT")));
            AddSummaryLine(*summary, QStringLiteral("Anzahl Folgedubletten"),
                           CountText(*counts, QStringLiteral("DUBCOUNT")));
        }
        poolPairs = RunQuery(cPoolPairQuery);
    }

    TSRReport report;
    TSRPage *page = report.addPage(cPageWidth, cPageHeight, false);
    page->SetFooter(ProtocolFooter());

    report.SetFontHeight(cTitleFontHeight);
    report.SetFontStyles(fsBold);
    AddTitle(*page, fLogoVETAK);
    AddSpacer(*page);

    report.SetFontHeight(cTextFontHeight);
    report.SetFontStyles(TFontStyles());
    summary->First();
    TExchangeDatasetAdapter summaryRows(*summary);
    page->WriteDataset(&summaryRows, TRenderTableOptions());
    AddSpacer(*page);

    AddResultSection(report, *page, *RunQuery(cImportsQuery), QStringLiteral("Importierte Dateien"),
                     cImportColumns);
    AddResultSection(report, *page, *poolPairs, QStringLiteral("Dubletten nach zugeordneter Tabelle"),
                     cPoolPairColumns);

    TPDFRender render;
    TPdfDocument &document = *render.PDF();
    document.SetAuthor(cProtocolTitle);
    document.SetCreationDate(QDateTime::currentDateTime());
    document.SetTitle(cProtocolTitle);
    document.SetSubject(QStringLiteral("veTAK"));
    render.RenderReport(report);
    document.SaveToFile(aFilename);

    // The file is in place: a project that cannot record its name now
    // (write-protected, full, in use) costs only the name.
    try {
        fState->SetValueAsString(sidProtocolFile, aFilename);
    } catch (const ESQLite3Error &error) {
        if (!aNotRecorded)
            throw;
        *aNotRecorded = UserErrorText(error, Filename());
    }
    return true;
}
