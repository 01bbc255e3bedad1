/*
 * Tests writing the PDF protocol of a results project. SetUp builds the project, adds one
 * working-step row whose JSON details appear in the protocol, and sets the project states the
 * protocol reads. Each test calls WritePDFProtocol and then checks the file with the command-line
 * tools pdfinfo, pdffonts, pdftotext and pdftoppm, whose output is matched with regular
 * expressions. Text checks run on pages split at form feeds with runs of blanks collapsed, so each
 * expected row reads as "label value".
 */
#include "results_project.h"

#include "ade_base.h"
#include "vt_state_manager.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// Waits up to 60 seconds and records timeouts and non-zero exit codes as non-fatal failures, with
// stderr in the message. Stdout is returned either way, so a failed tool makes the later checks
// fail instead of stopping the test.
QString RunTool(const QString &aProgram, const QStringList &aArguments) {
  QProcess process;
  process.start(aProgram, aArguments);
  EXPECT_TRUE(process.waitForFinished(60000)) << aProgram.toStdString();
  EXPECT_EQ(process.exitCode(), 0) << aProgram.toStdString() << ": " << process.readAllStandardError().toStdString();
  return QString::fromUtf8(process.readAllStandardOutput());
}

// The text of each page as pdftotext -layout gives it.
QStringList PageTexts(const QString &aFile) {
  // With "-" as the output file, pdftotext writes to stdout and ends each page with a form feed.
  // For example "a\fb\f" splits into "a", "b" and "", and dropping the empty last chunk leaves one
  // entry per page.
  QStringList pages = RunTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), aFile, QStringLiteral("-")})
                          .split(u'\f');
  if (!pages.isEmpty() && pages.last().trimmed().isEmpty()) pages.removeLast();
  return pages;
}

// Blanks of the layout reduced to one, so a row reads "label value".
QString Simplified(const QString &aText) {
  QString text = aText;
  // Only spaces and tabs are collapsed. Newlines stay, so tests can end an expected row with "\n"
  // and tell an empty value from a filled one.
  return text.replace(QRegularExpression(QStringLiteral("[ \\t]+")), QStringLiteral(" "));
}

class ProtocolTest : public ResultsProjectTest {
 protected:
  // The base SetUp runs first, and the project must exist before the script and the state setters
  // touch it.
  void SetUp() override {
    ResultsProjectTest::SetUp();
    CreateResultsProject();
    RunFileScript(ProjectFile(), QStringLiteral(
        "INSERT INTO WORKINGSTEPSDONE(WSDTYPE, WSDSTEP, WSDRECORDID, WSDNAME, WSDCOUNT, WSDSTEPSDETAILS) "
        "VALUES ('IMPORTOVERVIEW', 0, 1, 'Importübersicht', 9, '{\"Gelesen\":12345,\"LeereZeilen\":2}')"));
    TvtStateManager &state = *fProject.State();
    state.SetValueAsString(50, QStringLiteral("Kundenabgleich Süd"));
    // Mode 100 alone yields the "Firma ohne Ansprechpartner" line that the first test expects.
    SetMode({100});
    state.SetValueAsString(358, QStringLiteral("12.345"));
    state.SetValueAsString(357, QStringLiteral("14:05:33 12.12.2026"));
    state.SetValueAsString(355, QStringLiteral("00:01:02"));
    state.SetValueAsString(359, QStringLiteral("durchgeführt"));
  }

  // Sets the mode states of the last search: the given ids true, the others false.
  void SetMode(std::initializer_list<int> aTrue) {
    // All five ids are written on every call, so a case in a loop never inherits a true from the
    // case before it.
    for (int id : {101, 100, 103, 104, 102})
      fProject.State()->SetValueAsBoolean(id, std::find(aTrue.begin(), aTrue.end(), id) != aTrue.end());
  }

  QString PdfFile() const { return fDir.filePath(QStringLiteral("protokoll.pdf")); }
};

TEST_F(ProtocolTest, WritesAnA4ProtocolWithSummaryImportsAndPoolPairs) {
  // On success the target path is kept in state 550 and is also written to the PROJECTSTATE table.
  ASSERT_TRUE(fProject.WritePDFProtocol(PdfFile()));
  EXPECT_EQ(fProject.State()->GetValueAsString(550), PdfFile());
  EXPECT_EQ(Scalar(QStringLiteral("SELECT PSTVALUE FROM PROJECTSTATE WHERE PSTVALUEID = 550")), PdfFile());

  const QString info = RunTool(QStringLiteral("pdfinfo"), {PdfFile()});
  // A4 is checked as 595 x 841 points with any fraction. The metadata checks and "Pages: 1"
  // follow.
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Page size:\\s+595.\\d* x 841.\\d* pts \\(A4\\)"))))
      << info.toStdString();
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Title:\\s+veTAK Abgleichsprotokoll\n"))));
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Author:\\s+veTAK Abgleichsprotokoll\n"))));
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Subject:\\s+veTAK\n"))));
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("CreationDate:\\s+\\S+"))));
  EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\n"))));
  const QString fonts = RunTool(QStringLiteral("pdffonts"), {PdfFile()});
  // mid(2) skips the header and separator lines of pdffonts. The first "yes" of each font row is
  // its embedded column, so every font must be embedded.
  for (const QString &line : fonts.split(u'\n', Qt::SkipEmptyParts).mid(2))
    EXPECT_TRUE(line.contains(QRegularExpression(QStringLiteral("\\byes\\s+(yes|no)\\s+(yes|no)\\s+\\d+\\s+\\d+$"))))
        << "not embedded: " << line.toStdString();

  const QStringList pages = PageTexts(PdfFile());
  ASSERT_EQ(pages.size(), 1);
  const QString text = Simplified(pages[0]);
  // The duplicate counts and pool-pair rows come from the project that CreateResultsProject
  // builds.
  for (const char *expected : {
           "Abgleichsprotokoll veTAK",
           "Projektname Kundenabgleich Süd",
           "Art des Abgleiches Firma ohne Ansprechpartner",
           "Anzahl Adressen 12.345",
           "Abgleichsdatum 14:05:33 12.12.2026",
           "Abgleichsdauer 00:01:02",
           "Anzahl Kopfdubletten 3",
           "Anzahl Folgedubletten 5",
           "Importierte Dateien",
           "Adresstyp Anzahl Prio Dateiname",
           // Ordered by priority: the import with its own priorities (-1) first.
           "Abgleichpool 9 -1 kunden.csv",
           "Gelesen: 12345",
           "LeereZeilen: 2",
           "Negativpool 3 1 \"ADRESSEN\" aus crm.dbo",
           "Dubletten nach zugeordneter Tabelle",
           "Kopftabelle Folgetabelle Kopfdubletten Folgedubletten",
           "Abgleichpool Abgleichpool 1 3",
           "Abgleichpool Negativpool 1 1",
           "Negativpool Abgleichpool 1 1",
           "Protokoll erstellt von veTAK V2 (www.vetak.de) am ",
       })
    EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << expected << "\n" << text.toStdString();
  EXPECT_LT(text.indexOf(QStringLiteral("Abgleichpool 9 -1")), text.indexOf(QStringLiteral("Negativpool 3 1")));

  // A picture of the first page for a person to look at.
  const QString png = QStringLiteral(VETAK_TEST_BINARY_DIR "/protocol_page1");
  RunTool(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("60"),
                                       QStringLiteral("-singlefile"), PdfFile(), png});
  EXPECT_TRUE(QFile::exists(png + QStringLiteral(".png")));
}

// The cases show the precedence: 101 wins over 100, 104 wins over 103, 100 with 103 gives its own
// line, and with no mode set the line falls back to "Privatadresse". Each case overwrites the same
// file.
TEST_F(ProtocolTest, TheModeLineNamesTheModeOfTheLastSearch) {
  struct Case {
    std::initializer_list<int> modes;
    const char *kind;
  };
  const Case cases[] = {
      {{101}, "Privatadresse"},
      {{101, 100}, "Privatadresse"},
      {{100}, "Firma ohne Ansprechpartner"},
      {{100, 103}, "Firma und Nachname in einem Feld"},
      {{104}, "Firma mit Ansprechpartner"},
      {{104, 103}, "Firma mit Ansprechpartner"},
      {{102}, "Haushalt"},
      {{}, "Privatadresse"},
  };
  for (const Case &c : cases) {
    SetMode(c.modes);
    ASSERT_TRUE(fProject.WritePDFProtocol(PdfFile()));
    // value(0) yields an empty string when no page was read, so the check fails instead of
    // indexing out of range.
    const QString text = Simplified(PageTexts(PdfFile()).value(0));
    EXPECT_TRUE(text.contains(QStringLiteral("Art des Abgleiches %1\n").arg(QString::fromUtf8(c.kind))))
        << c.kind << "\n" << text.toStdString();
  }
}

// Once the duplicate references are removed, the head-duplicate count shows 0, the follow-up count
// has no value, the import list stays and the pool-pair section is left out.
TEST_F(ProtocolTest, ASearchWithoutFindingsHasNoPoolPairSection) {
  fProject.RemoveDublicatReference();
  ASSERT_TRUE(fProject.WritePDFProtocol(PdfFile()));
  const QString text = Simplified(PageTexts(PdfFile()).value(0));
  EXPECT_TRUE(text.contains(QStringLiteral("Anzahl Kopfdubletten 0\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Anzahl Folgedubletten\n"))) << text.toStdString();
  EXPECT_TRUE(text.contains(QStringLiteral("Importierte Dateien")));
  EXPECT_FALSE(text.contains(QStringLiteral("Dubletten nach zugeordneter Tabelle")));
}

// Refusals return false and leave state 550 at its earlier value. They cover an empty file name, a
// project reset to never searched, an emptied IMPORTS table, and a database that was never opened.
TEST_F(ProtocolTest, NothingIsWrittenWithoutNameImportsOrSearch) {
  fProject.State()->SetValueAsString(550, QStringLiteral("alt.pdf"));
  EXPECT_FALSE(fProject.WritePDFProtocol(QString()));

  fProject.ResetStatis();  // as before a search: the project counts as never searched
  EXPECT_FALSE(fProject.WritePDFProtocol(PdfFile()));
  EXPECT_FALSE(QFile::exists(PdfFile()));
  fProject.State()->SetValueAsString(359, QStringLiteral("abgebrochen"));

  // The script runs on the file while the project is closed, and the reopened project reads the
  // emptied table.
  CloseProject();
  RunFileScript(ProjectFile(), QStringLiteral("DELETE FROM IMPORTS"));
  OpenProject();
  EXPECT_FALSE(fProject.WritePDFProtocol(PdfFile()));
  EXPECT_FALSE(QFile::exists(PdfFile()));
  EXPECT_EQ(fProject.State()->GetValueAsString(550), QStringLiteral("alt.pdf"));

  TDedupDatabase closed;
  EXPECT_FALSE(closed.WritePDFProtocol(PdfFile()));
}

TEST_F(ProtocolTest, AFileThatCannotBeWrittenLeavesNoFileAndTheStateUnchanged) {
  const QString folder = fDir.filePath(QStringLiteral("ziel"));
  // A directory stands where the file should go. The second target uses it, and the first has a
  // parent folder that does not exist.
  ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/protokoll.pdf")));  // a folder in the file's place
  for (const QString &target : {fDir.filePath(QStringLiteral("fehlt/protokoll.pdf")),
                                folder + QStringLiteral("/protokoll.pdf")}) {
    SCOPED_TRACE(target.toStdString());
    try {
      // Both targets must raise EADEError with the German write-failure message and leave state
      // 550 empty.
      fProject.WritePDFProtocol(target);
      ADD_FAILURE() << "no error";
    } catch (const EADEError &e) {
      EXPECT_TRUE(e.Message().contains(QStringLiteral("konnte nicht geschrieben werden"))) << e.what();
    }
    EXPECT_EQ(fProject.State()->GetValueAsString(550), QString());
  }
  // The folder still holds only the blocking directory, so no partial or temporary file is left
  // behind.
  EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden),
            QStringList({"protokoll.pdf"}));
  EXPECT_FALSE(QFile::exists(fDir.filePath(QStringLiteral("fehlt"))));
}

TEST_F(ProtocolTest, ALongListOfImportsContinuesOnFurtherPagesWithTheFooter) {
  // The recursive CTE adds 90 imports with ids 10 to 99, priority 5 and i*1000 records, which is
  // enough to run past one page.
  RunFileScript(ProjectFile(), QStringLiteral(
      "WITH RECURSIVE n(i) AS (SELECT 10 UNION ALL SELECT i + 1 FROM n WHERE i < 99) "
      "INSERT INTO IMPORTS(IMPID, IMPTABLEID, IMPTABLENAME, IMPFILENAME, IMPPRIO, IMPRECORDCOUNT, IMPIMPORTNAME) "
      "SELECT i, 'A', 'TABLE01', 'FILE: /daten/liste_' || i || '.csv', 5, i * 1000, '' FROM n"));
  ASSERT_TRUE(fProject.WritePDFProtocol(PdfFile()));
  const QStringList pages = PageTexts(PdfFile());
  ASSERT_GT(pages.size(), 1);
  const QString all = Simplified(pages.join(u'\n'));
  // Each row must appear exactly once across all pages, so none is lost or repeated at a page
  // break. Counts use German grouping, so 12000 reads "12.000", and the file name is shown without
  // "FILE: /daten/".
  for (int i = 10; i <= 99; ++i)
    EXPECT_EQ(all.count(QStringLiteral("Abgleichpool %1 5 liste_%2.csv").arg(QLocale(QLocale::German).toString(i * 1000)).arg(i)), 1)
        << i;
  // Every page, including the continuation pages, carries the footer and is not blank.
  for (const QString &page : pages) {
    EXPECT_TRUE(Simplified(page).contains(QStringLiteral("Protokoll erstellt von veTAK V2 (www.vetak.de) am ")));
    EXPECT_FALSE(page.trimmed().isEmpty());
  }
}

}  // namespace
