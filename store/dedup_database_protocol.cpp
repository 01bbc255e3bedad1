// The match protocol: a PDF report of the last duplicate search with the
// project, the kind and figures of the search, the imports and the
// duplicates counted by pool pair.

#include "dedup_database.h"

#include "exchange_dataset_adapter.h"
#include "german_number.h"
#include "mem_dataset.h"
#include "pdf_render.h"
#include "project_columns.h"
#include "sqlite_mem_dataset.h"
#include "sr_report.h"
#include "vt_state_manager.h"

#include <QSysInfo>

using SQLite3Datasets::TField;
using SQLite3Datasets::TMemDataset;

namespace {

// The maker's web address in the footer of every page.
const QString kMakerAddress = QStringLiteral("www.vetak.de");
const QString kDocumentTitle = QStringLiteral("veTAK Abgleichsprotokoll");

constexpr double kPageWidth = 210.0;
constexpr double kPageHeight = 297.0;

// The kind of search from the mode the last search was started with. The
// company mode is told apart by whether last name and company were joined.
QString SearchKind(const TvtStateManager &aState) {
  if (aState.GetValueAsBoolean(101)) return QStringLiteral("Privatadresse");
  if (aState.GetValueAsBoolean(100))
    return aState.GetValueAsBoolean(103) ? QStringLiteral("Firma und Nachname in einem Feld")
                                         : QStringLiteral("Firma ohne Ansprechpartner");
  if (aState.GetValueAsBoolean(104)) return QStringLiteral("Firma mit Ansprechpartner");
  if (aState.GetValueAsBoolean(102)) return QStringLiteral("Haushalt");
  return QStringLiteral("Privatadresse");
}

QString CountText(const TField &aField) {
  return aField.IsNull() ? QString() : FormatGroupedInteger(aField.AsInteger());
}

// A band of one empty cell as wide as the page, at least 10 mm high.
void AddSpacer(TSRPage &aPage) { aPage.CreateBand({kPageWidth})->SetMinHeight(10.0); }

struct TShownColumn {
  const char *name;
  const char *label;
  int width;
};

// Writes one section (caption and table with header) when the query has rows.
void WriteSection(TSRReport &aReport, TSRPage &aPage, TSQLiteMemDataset &aRows, const QString &aCaption,
                  std::initializer_list<TShownColumn> aColumns) {
  if (aRows.IsEmpty()) return;
  aReport.SetFontStyles(fsBold);
  aPage.CreateBand({kPageWidth})->SetText(0, aCaption, TTextFormat());
  aReport.SetFontStyles({});
  HideAllFields(&aRows);
  for (const TShownColumn &column : aColumns) {
    TField *field = aRows.FindField(QLatin1String(column.name));
    if (!field) continue;
    field->SetDisplayLabel(QString::fromUtf8(column.label));
    field->SetDisplayWidth(column.width);
    field->SetOnGetText(&TDedupDatabase::DisplayGetText);
    field->SetVisible(true);
  }
  aRows.First();
  TExchangeDatasetAdapter rows(aRows);
  aPage.WriteDataset(&rows, rtoHeader);
  AddSpacer(aPage);
}

}  // namespace

bool TDedupDatabase::WritePDFProtocol(const QString &aFilename) {
  if (!Connected()) return false;
  TWaitDialogScope wait(*this);
  TSQLiteMemDataset *imports = Imports();
  // Without a search there is nothing to document: its status is written by
  // every search that started and emptied only before the next one.
  if (aFilename.isEmpty() || !imports || imports->IsEmpty() || !State() ||
      State()->GetValueAsString(359).isEmpty())
    return false;
  TvtStateManager &state = *State();

  TMemDataset summary;
  summary.AddField(QStringLiteral("LABEL"), SQLite3Datasets::ftWideString, 50).SetDisplayWidth(50);
  summary.AddField(QStringLiteral("VALUE"), SQLite3Datasets::ftWideString, 50).SetDisplayWidth(150);
  summary.Open();
  auto addLine = [&](const char *aLabel, const QString &aValue) {
    summary.Append();
    summary.Fields(0).SetAsString(QString::fromUtf8(aLabel));
    summary.Fields(1).SetAsString(aValue);
    summary.Post();
  };
  addLine("Projektname", state.GetValueAsString(50));
  addLine("Art des Abgleiches", SearchKind(state));
  addLine("Anzahl Adressen", state.GetValueAsString(358));
  addLine("Abgleichsdatum", state.GetValueAsString(357));
  addLine("Abgleichsdauer", state.GetValueAsString(355));
  if (HasTable(QStringLiteral("TABLE01"))) {
    auto counts = RunQuery(QStringLiteral(
        "SELECT COUNT(DISTINCT _VT_DUBHEADID_) AS HEADCOUNT, SUM(CASE WHEN (IFNULL(_VT_HASDUPLICATES_, 0) = 0) AND "
        "(IFNULL(_VT_DUBHEADID_, 0) <> 0) THEN 1 ELSE 0 END) AS DUBCOUNT FROM TABLE01 "
        "WHERE (IFNULL(_VT_DUBHEADID_, IFNULL(_VT_DUBHEADID_, 0)) > 0)"));
    if (!counts->IsEmpty()) {
      addLine("Anzahl Kopfdubletten", CountText(counts->FieldByName(QStringLiteral("HEADCOUNT"))));
      addLine("Anzahl Folgedubletten", CountText(counts->FieldByName(QStringLiteral("DUBCOUNT"))));
    }
  }

  TSRReport report;
  TSRPage *page = report.addPage(kPageWidth, kPageHeight, false);
  page->SetFooter(QStringLiteral("Protokoll erstellt von veTAK V2 (%1) am %2 von %3")
                      .arg(kMakerAddress,
                           QDateTime::currentDateTime().toString(QStringLiteral("dd.MM.yyyy 'um' HH:mm:ss ")),
                           QSysInfo::machineHostName()));

  report.SetFontHeight(8.0);
  report.SetFontStyles(fsBold);
  page->CreateBand({35.0, 120.0, 35.0})->SetText(1, QStringLiteral("Abgleichsprotokoll veTAK"), tfCenter);
  AddSpacer(*page);

  report.SetFontHeight(4.0);
  report.SetFontStyles({});
  summary.First();
  TExchangeDatasetAdapter summaryRows(summary);
  page->WriteDataset(&summaryRows, {});
  AddSpacer(*page);

  auto importRows = RunQuery(QStringLiteral(
      "SELECT IMPTABLEID, IMPRECORDCOUNT, IMPPRIO, IMPFILENAME, WSDSTEPSDETAILS FROM IMPORTS LEFT JOIN "
      "WORKINGSTEPSDONE ON (WSDTYPE = 'IMPORTOVERVIEW') AND (IMPID = WSDRECORDID) ORDER BY IMPPRIO, IMPTABLEID"));
  WriteSection(report, *page, *importRows, QStringLiteral("Importierte Dateien"),
               {{"IMPTABLEID", "Adresstyp", 25},
                {"IMPRECORDCOUNT", "Anzahl", 20},
                {"IMPPRIO", "Prio", 10},
                {"IMPFILENAME", "Dateiname", 120}});

  if (HasTable(QStringLiteral("TABLE01"))) {
    EnsureDubHeadIndex();
    auto poolRows = RunQuery(QStringLiteral(
        "SELECT A._VT_TABLEID_ AS TABLEA, B._VT_TABLEID_ AS TABLEB, COUNT(distinct B._VT_DUBHEADID_) AS HEADDUP, "
        "COUNT(*) AS FOUNDDUP FROM TABLE01 AS B INNER JOIN TABLE01 AS A ON (B._VT_DUBHEADID_ = A._VT_ID_) "
        "WHERE (IFNULL(B._VT_DUBHEADID_, 0) <> 0) GROUP BY A._VT_TABLEID_, B._VT_TABLEID_ "
        "ORDER BY A._VT_TABLEID_, B._VT_TABLEID_"));
    WriteSection(report, *page, *poolRows, QStringLiteral("Dubletten nach zugeordneter Tabelle"),
                 {{"TABLEA", "Kopftabelle", 30},
                  {"TABLEB", "Folgetabelle", 30},
                  {"HEADDUP", "Kopfdubletten", 30},
                  {"FOUNDDUP", "Folgedubletten", 30}});
  }

  TPDFRender render;
  TPdfDocument &document = *render.PDF();
  document.SetAuthor(kDocumentTitle);
  document.SetCreationDate(QDateTime::currentDateTime());
  document.SetTitle(kDocumentTitle);
  document.SetSubject(QStringLiteral("veTAK"));
  render.RenderReport(report);
  // The document reaches the file whole or not at all.
  document.SaveToFile(aFilename);
  state.SetValueAsString(550, aFilename);
  return true;
}
