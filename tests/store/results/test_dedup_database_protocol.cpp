/*
 * Tests the PDF match protocol that fProject.WritePDFProtocol writes from a project file. Each
 * test builds a project by running SQL against the file, writes the PDF and reads it back through
 * poppler's command-line tools via the support helpers. It then checks metadata, fonts, page text,
 * word positions and images. HasRow, FooterPattern, WordsOf and FontEmbedding turn that tool
 * output into checks. The MatchProtocol fixture prepares the project, names target files in the
 * test directory, and reads back the protocol file name that the project stores.
 */
#include "../../exchange/pdf_probe.h"
#include "pdf_font_cache.h"
#include "project_test_support.h"

#include "connection/sqlite3_custom_obj.h"
#include "project/vt_state_manager.h"
#include "report/sr_image.h"
#include "results/maker_web_site.h"
#include "streams/ade_base.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QSysInfo>

#include <map>

namespace {

// 72 points per inch over 25.4 mm per inch, so 1 mm is about 2.835 points.
constexpr double cPointsPerMM = 72.0 / 25.4;
// A4 height in points, the same figure the page-size check expects from pdfinfo.
constexpr double cPageHeight = 841.89;
// 10 mm in points, about 28.35; both the left edge of the text and the bottom limit of the rows
// are measured against it.
constexpr double cMargin = 10.0 * cPointsPerMM;

// Literal text up to the web site; FooterPattern appends the site and the closing parenthesis.
const QString cFooterStart = QStringLiteral("Protokoll erstellt von veTAK V2 (");

// A line of pdftotext -layout: the cells of one band, in order, apart by blanks.
bool HasRow(const QString &aPage, const QStringList &aCells) {
    // Escaping keeps dots and colons literal, so "12.345" and "Land:" match only as written.
    QStringList escaped;
    for (const QString &cell : aCells)
        escaped << QRegularExpression::escape(cell);
    // For {"Anzahl", "12"} this builds "(^|\s)Anzahl\s+12(\s|$)". The outer groups stop the first
    // and last cell from matching inside a longer token, so "0" is not found inside "500".
    // MultilineOption makes ^ and $ match at each line of the page.
    const QRegularExpression row(QStringLiteral("(^|\\s)") + escaped.join(QStringLiteral("\\s+")) +
                                     QStringLiteral("(\\s|$)"),
                                 QRegularExpression::MultilineOption);
    return row.match(aPage).hasMatch();
}

// The footer as a regular expression: the program's web site, date, time and
// this computer's name.
QRegularExpression FooterPattern() {
    // The date and time are matched by digit shape only, since they change with every run; the
    // host name is escaped like the fixed text.
    return QRegularExpression(
        QRegularExpression::escape(cFooterStart + QString::fromLatin1(cMakerWebSite)) +
        QStringLiteral("\\) am \\d\\d\\.\\d\\d\\.\\d{4} um \\d\\d:\\d\\d:\\d\\d\\s+von ") +
        QRegularExpression::escape(QSysInfo::machineHostName()));
}

// Keeps only words whose text equals aText exactly, in the order of aWords. The result is empty
// when none match, so callers assert a size of one to pin down a unique word.
std::vector<TPdfWord> WordsOf(const std::vector<TPdfWord> &aWords, const QString &aText) {
    std::vector<TPdfWord> found;
    for (const TPdfWord &word : aWords)
        if (word.Text == aText)
            found.push_back(word);
    return found;
}

// The fonts of a PDF with their "emb" column (pdffonts: two heading lines,
// then one line per font, "emb" five columns from the end).
std::map<QString, QString> FontEmbedding(const QString &aFilename) {
    // mid(2) drops the two heading lines. Lines with fewer than five tokens are skipped. The first
    // token is the font name and the map key, so a repeated name keeps the last line's value.
    std::map<QString, QString> fonts;
    const QStringList lines =
        RunPdfTool(QStringLiteral("pdffonts"), {aFilename}).split(u'\n', Qt::SkipEmptyParts).mid(2);
    for (const QString &line : lines) {
        const QStringList columns = line.split(u' ', Qt::SkipEmptyParts);
        if (columns.size() >= 5)
            fonts[columns.first()] = columns[columns.size() - 5];
    }
    return fonts;
}

// Fixture over ProjectFileTest, which supplies fProject, fDir and the project open, close and
// script helpers used here.
class MatchProtocol : public ProjectFileTest {
protected:
    // A project file with TABLE01 filled by aScript, then opened.
    void CreateProject(const QString &aScript) {
        // The first open and close leave a project file on disk. The table and the script are then
        // applied to that file while the project is closed, and the final OpenProject loads the
        // result.
        OpenProject();
        CloseProject();
        CreateTable01(ProjectFile());
        RunFileScript(ProjectFile(), aScript);
        OpenProject();
    }
    // Every output path lies inside the test directory, so the file-listing checks see everything
    // a write leaves behind.
    QString Target(const QString &aName = QStringLiteral("protokoll.pdf")) const {
        return fDir.filePath(aName);
    }
    // A successful WritePDFProtocol stores the written file name in this row; the failure tests
    // check that it keeps its earlier value.
    QString StoredProtocolFile() const {
        return Scalar("SELECT PSTVALUE FROM PROJECTSTATE WHERE PSTVALUEID = 550");
    }
};

// Uses the full fixture script and checks the written protocol end to end: metadata, embedded
// fonts, summary, imports, counters, pool pairs, footer and column positions.
TEST_F(MatchProtocol, DocumentsTheLastSearch) {
    CreateProject(FixtureScript(QStringLiteral("protocol_search.sql")));
    const QString filename = Target();
    ASSERT_TRUE(fProject.WritePDFProtocol(filename));
    EXPECT_EQ(StoredProtocolFile(), filename);
    // Only the project and the protocol may be left in the directory.
    EXPECT_EQ(QDir(fDir.path()).entryList(QDir::Files),
              (QStringList{QStringLiteral("projekt.sdb"), QStringLiteral("protokoll.pdf")}))
        << "no temporary file is left behind";

    const QMap<QString, QString> info = PdfInfo(filename);
    EXPECT_EQ(info.value(QStringLiteral("Title")), QStringLiteral("veTAK Abgleichsprotokoll"));
    EXPECT_EQ(info.value(QStringLiteral("Author")), QStringLiteral("veTAK Abgleichsprotokoll"));
    EXPECT_EQ(info.value(QStringLiteral("Subject")), QStringLiteral("veTAK"));
    // The creation timestamp varies by the second, so only the current year is required in it.
    EXPECT_TRUE(
        info.value(QStringLiteral("CreationDate")).contains(QString::number(QDate::currentDate().year())))
        << info.value(QStringLiteral("CreationDate")).toStdString();
    EXPECT_EQ(info.value(QStringLiteral("Pages")), QStringLiteral("1"));
    EXPECT_TRUE(
        info.value(QStringLiteral("Page size")).startsWith(QStringLiteral("595.276 x 841.89 pts (A4)")))
        << info.value(QStringLiteral("Page size")).toStdString();

    // The emptiness assert keeps the loop below from passing when no font line was parsed.
    const std::map<QString, QString> fonts = FontEmbedding(filename);
    ASSERT_FALSE(fonts.empty());
    for (const auto &[font, embedded] : fonts)
        EXPECT_EQ(embedded, QStringLiteral("yes")) << font.toStdString();

    const QStringList pages = PdfPageTexts(filename);
    ASSERT_EQ(pages.size(), 1);
    const QString &text = pages[0];
    // Prints the whole page text with any failure below.
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(text.contains(QStringLiteral("Abgleichsprotokoll veTAK")));
    // The seven summary lines; counts in German notation.
    const QList<QStringList> summary{
        {QStringLiteral("Projektname"), QStringLiteral("Kundenstamm Größenwahn")},
        {QStringLiteral("Art des Abgleiches"), QStringLiteral("Firma und Nachname in einem Feld")},
        {QStringLiteral("Anzahl Adressen"), QStringLiteral("12.345")},
        {QStringLiteral("Abgleichsdatum"), QStringLiteral("14:05:33 10.12.2026")},
        {QStringLiteral("Abgleichsdauer"), QStringLiteral("00:03:25")},
        {QStringLiteral("Anzahl Kopfdubletten"), QStringLiteral("1.234")},
        {QStringLiteral("Anzahl Folgedubletten"), QStringLiteral("1.500")}};
    for (const QStringList &line : summary)
        EXPECT_TRUE(HasRow(text, line)) << line.join(u'|').toStdString();

    // Imports by priority: pool, count, priority (-1 as a number), file name
    // or table and source, and under it the import's counters as the import
    // dialog labels and counts them.
    EXPECT_TRUE(text.contains(QStringLiteral("Importierte Dateien")));
    EXPECT_TRUE(HasRow(text, {QStringLiteral("Adresstyp"), QStringLiteral("Anzahl"), QStringLiteral("Prio"),
                              QStringLiteral("Dateiname")}));
    const QList<QStringList> imports{{QStringLiteral("Negativpool"), QStringLiteral("500"),
                                      QStringLiteral("-1"), QStringLiteral("Altbestand Köln.txt")},
                                     {QStringLiteral("Abgleichpool"), QStringLiteral("0"),
                                      QStringLiteral("1"),
                                      QStringLiteral("kunden aus 127.0.0.1:33417.kundendb")},
                                     {QStringLiteral("Abgleichpool"), QStringLiteral("2.434"),
                                      QStringLiteral("2"), QStringLiteral("Kunden Müller.csv")}};
    // Starting from -1 lets the first file name be found anywhere. Each later name must come after
    // the previous one, so the rows stand in priority order -1, 1, 2.
    qsizetype previous = -1;
    for (const QStringList &row : imports) {
        EXPECT_TRUE(HasRow(text, row)) << row.join(u'|').toStdString();
        const qsizetype at = text.indexOf(row.last());
        EXPECT_GT(at, previous) << "in the order of their priority";
        previous = at;
    }
    // "Anzahl Einträge ohne Land:" is listed twice, with 77 and 2.434, because each import with a
    // step carries its own set of counters.
    for (const QStringList &counter :
         QList<QStringList>{{QStringLiteral("Anzahl Einträge ohne Land:"), QStringLiteral("77")},
                            {QStringLiteral("Anzahl Einträge ohne Land:"), QStringLiteral("2.434")},
                            {QStringLiteral("Anzahl Einträge ohne Firma:"), QStringLiteral("1.200")},
                            {QStringLiteral("Anzahl Einträge ohne Anrede:"), QStringLiteral("12")},
                            {QStringLiteral("Anzahl Einträge ohne Vornamen:"), QStringLiteral("17")}})
        EXPECT_TRUE(HasRow(text, counter)) << counter.join(u'|').toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Leere Zeilen im Import:")), 2)
        << "one set of counters per import with a step";
    // Counter keys such as those from the step details must be shown by their German labels, never
    // by key name.
    EXPECT_FALSE(text.contains(QStringLiteral("Empty"))) << "no internal counter name";
    // The counters' values stand in one column behind labels of any length.
    const std::vector<TPdfWord> placed = PdfWords(filename);
    const std::vector<TPdfWord> salutations = WordsOf(placed, QStringLiteral("12"));
    const std::vector<TPdfWord> countries = WordsOf(placed, QStringLiteral("77"));
    const std::vector<TPdfWord> houseNumbers = WordsOf(placed, QStringLiteral("9")); // the longest label
    ASSERT_EQ(salutations.size(), 1u);
    ASSERT_EQ(countries.size(), 1u);
    ASSERT_EQ(houseNumbers.size(), 1u);
    EXPECT_NEAR(salutations[0].XMin, countries[0].XMin, 0.5);
    EXPECT_NEAR(houseNumbers[0].XMin, countries[0].XMin, 0.5);
    EXPECT_FALSE(text.contains(QStringLiteral("Other"))) << "only the import overview step is shown";

    EXPECT_TRUE(text.contains(QStringLiteral("Dubletten nach zugeordneter Tabelle")));
    EXPECT_TRUE(HasRow(text, {QStringLiteral("Kopftabelle"), QStringLiteral("Folgetabelle"),
                              QStringLiteral("Kopfdubletten"), QStringLiteral("Folgedubletten")}));
    // One row per pair of head pool and member pool, with its head and member counts.
    EXPECT_TRUE(HasRow(text, {QStringLiteral("Abgleichpool"), QStringLiteral("Abgleichpool"),
                              QStringLiteral("1.200"), QStringLiteral("1.200")}));
    EXPECT_TRUE(HasRow(text, {QStringLiteral("Abgleichpool"), QStringLiteral("Negativpool"),
                              QStringLiteral("300"), QStringLiteral("300")}));
    EXPECT_TRUE(FooterPattern().match(text).hasMatch());

    // Millimetres of the model land where they belong: the summary's columns
    // start at the left margin and 47.5 mm further (widths 50:150 of 190 mm).
    const std::vector<TPdfWord> words = PdfWords(filename);
    const std::vector<TPdfWord> label = WordsOf(words, QStringLiteral("Projektname"));
    const std::vector<TPdfWord> value = WordsOf(words, QStringLiteral("Kundenstamm"));
    ASSERT_EQ(label.size(), 1u);
    ASSERT_EQ(value.size(), 1u);
    EXPECT_NEAR(label[0].XMin, cMargin, 1.5);
    EXPECT_NEAR(value[0].XMin, cMargin + 47.5 * cPointsPerMM, 1.5);

    WritePagePicture(filename, 1, QStringLiteral(VETAK_TEST_BINARY_DIR "/match_protocol_page1"));
}

// ProtocolSearchKind derives the mode label from five boolean states. The table maps each
// combination to its label, and the last combination is then written into a PDF.
TEST_F(MatchProtocol, NamesTheModeOfTheLastSearch) {
    CreateTwoImportProject();
    TvtStateManager &state = *fProject.State();
    // States 101, 100, 103, 104, 102 in the order the main window writes them.
    const struct {
        // Values in the order of ids below, i.e. private, company only, joined fields, company
        // with contact, household.
        std::array<bool, 5> States;
        const char *Kind;
    } cases[] = {
        {{true, false, false, false, false}, "Privatadresse"},
        {{false, true, true, false, false}, "Firma und Nachname in einem Feld"},
        {{false, true, false, false, false}, "Firma ohne Ansprechpartner"},
        {{false, false, true, true, false}, "Firma mit Ansprechpartner"}, // joining only counts with mode 100
        {{false, false, false, false, true}, "Haushalt"},
        {{false, false, false, false, false}, "Privatadresse"},
        // Stored by hand, not by the window: the first mode that reads true wins.
        {{true, true, true, true, true}, "Privatadresse"},
        {{false, true, false, true, true}, "Firma ohne Ansprechpartner"},
    };
    // All five ids are set on every pass, so no value from an earlier case carries over.
    const int ids[] = {sidModePrivate, sidModeCompanyOnly, sidConcatFields, sidModeCompanyCustomer,
                       sidModeHousehold};
    for (const auto &entry : cases) {
        for (std::size_t i = 0; i < entry.States.size(); ++i)
            state.SetValueAsBoolean(ids[i], entry.States[i]);
        // For the last case, private is false and company only is true, so "Firma ohne
        // Ansprechpartner" wins over the true contact and household states.
        EXPECT_EQ(fProject.ProtocolSearchKind(), QString::fromUtf8(entry.Kind));
    }

    // The protocol carries it.
    const QString filename = Target();
    ASSERT_TRUE(fProject.WritePDFProtocol(filename));
    EXPECT_TRUE(HasRow(PdfPageTexts(filename).value(0),
                       {QStringLiteral("Art des Abgleiches"), QStringLiteral("Firma ohne Ansprechpartner")}));
}

// Checks how duplicate heads and members are counted per pair of pools, including a member whose
// head row does not exist.
TEST_F(MatchProtocol, PoolPairsCountEachHeadOnceAndLeaveOutMembersOfNoHead) {
    // Heads 1 and 3 in pool A, 2 in pool B; member rows in both pools, one
    // member's head (99) does not exist.
    CreateProject(QStringLiteral(
        "INSERT INTO IMPORTS(IMPID, IMPTABLEID, IMPFILENAME, IMPPRIO, IMPRECORDCOUNT) "
        "VALUES (1, 'A', 'a.csv', 2, 8), (2, 'B', 'b.csv', -1, 3);"
        "INSERT INTO TABLE01(_VT_ID_, _VT_TABLEID_, _VT_HASDUPLICATES_, _VT_DUBHEADID_) VALUES "
        "(1, 'A', 1, 0), (2, 'B', 1, 0), (3, 'A', 1, 0), (10, 'A', NULL, 1), (11, 'A', NULL, 1), "
        "(12, 'B', NULL, 1), (13, 'B', NULL, 2), (14, 'A', NULL, 2), (15, 'A', NULL, 2), "
        "(16, 'A', NULL, 99), (17, 'A', NULL, 3), (18, 'A', NULL, NULL);"));
    const QString filename = Target();
    ASSERT_TRUE(fProject.WritePDFProtocol(filename));
    const QString text = PdfPageTexts(filename).value(0);
    SCOPED_TRACE(text.toStdString());
    // Heads 1, 2, 3 and 99, each once; the eight members, the one of no head too.
    EXPECT_TRUE(HasRow(text, {QStringLiteral("Anzahl Kopfdubletten"), QStringLiteral("4")}));
    EXPECT_TRUE(HasRow(text, {QStringLiteral("Anzahl Folgedubletten"), QStringLiteral("8")}));
    const QString a = QStringLiteral("Abgleichpool");
    const QString b = QStringLiteral("Negativpool");
    // Head pool, member pool, heads, members; in the order of the pools.
    const QList<QStringList> pairs{{a, a, QStringLiteral("2"), QStringLiteral("3")},
                                   {a, b, QStringLiteral("1"), QStringLiteral("1")},
                                   {b, a, QStringLiteral("1"), QStringLiteral("2")},
                                   {b, b, QStringLiteral("1"), QStringLiteral("1")}};
    // Searching from the table heading keeps summary lines with the same pool names from matching.
    qsizetype previous = text.indexOf(QStringLiteral("Dubletten nach zugeordneter Tabelle"));
    ASSERT_GE(previous, 0);
    for (const QStringList &pair : pairs) {
        QStringList escaped;
        for (const QString &cell : pair)
            escaped << QRegularExpression::escape(cell);
        const QRegularExpression row(escaped.join(QStringLiteral("\\s+")));
        // This pattern has no boundary groups, unlike HasRow; the order comes from searching only
        // after the previous pair's position.
        const qsizetype at = text.indexOf(row, previous + 1);
        EXPECT_GT(at, previous) << pair.join(u'|').toStdString();
        // Taking the maximum keeps a missed pair, found at -1, from moving the search back before
        // the heading.
        previous = std::max(previous, at);
    }
}

// With imports but no search, the mode falls back to Privatadresse. Both duplicate counts are 0,
// the pair table is left out, and the written file name is still stored.
TEST_F(MatchProtocol, ProjectNeverSearchedListsImportsWithoutDuplicates) {
    CreateTwoImportProject();
    const QString filename = Target();
    ASSERT_TRUE(fProject.WritePDFProtocol(filename));
    const QString text = PdfPageTexts(filename).value(0);
    SCOPED_TRACE(text.toStdString());
    EXPECT_TRUE(HasRow(text, {QStringLiteral("Projektname"), QStringLiteral("Kundenabgleich")}));
    EXPECT_TRUE(HasRow(text, {QStringLiteral("Art des Abgleiches"), QStringLiteral("Privatadresse")}));
    EXPECT_TRUE(HasRow(text, {QStringLiteral("Anzahl Kopfdubletten"), QStringLiteral("0")}));
    EXPECT_TRUE(HasRow(text, {QStringLiteral("Anzahl Folgedubletten"), QStringLiteral("0")}));
    EXPECT_TRUE(HasRow(text, {QStringLiteral("Abgleichpool"), QStringLiteral("4"), QStringLiteral("2"),
                              QStringLiteral("kunden.csv")}));
    EXPECT_TRUE(HasRow(text, {QStringLiteral("Leere Zeilen im Import:"), QStringLiteral("0")}));
    EXPECT_FALSE(text.contains(QStringLiteral("Dubletten nach zugeordneter Tabelle")));
    EXPECT_EQ(StoredProtocolFile(), filename);
}

TEST_F(MatchProtocol, WritesNothingWithoutFileNameOrImport) {
    // State 550 is preset so the test can show that no failed call below overwrites it.
    CreateProject(QStringLiteral("INSERT INTO PROJECTSTATE(PSTVALUEID, PSTVALUE) VALUES (550, 'alt.pdf');"));
    EXPECT_FALSE(fProject.WritePDFProtocol(Target())) << "no import";

    // An import row without addresses table is no import either.
    RunFileScript(ProjectFile(),
                  "DROP TABLE TABLE01; INSERT INTO IMPORTS(IMPTABLEID, IMPPRIO) VALUES ('A', 2);");
    // TABLE01 is gone while IMPORTS holds a row, and that still counts as having no import.
    EXPECT_FALSE(fProject.WritePDFProtocol(Target()));

    CloseProject();
    // TABLE01 is recreated with the import row still present, so the next two refusals come from
    // the empty name and the closed project.
    CreateTable01(ProjectFile());
    OpenProject();
    EXPECT_FALSE(fProject.WritePDFProtocol(QString())) << "no file name";
    CloseProject();
    EXPECT_FALSE(fProject.WritePDFProtocol(Target())) << "no project open";

    EXPECT_EQ(QDir(fDir.path()).entryList(QDir::Files), QStringList{QStringLiteral("projekt.sdb")});
    EXPECT_EQ(StoredProtocolFile(), QStringLiteral("alt.pdf"));
}

// Writes that cannot create the target throw EADEError with a German reason. They leave no file,
// keep state 550, and still signal the end of the wait through the end command.
TEST_F(MatchProtocol, FileThatCannotBeWrittenRaisesAndLeavesNothing) {
    CreateTwoImportProject();
    RunFileScript(ProjectFile(), "INSERT INTO PROJECTSTATE(PSTVALUEID, PSTVALUE) VALUES (550, 'alt.pdf');");
    // Reopening makes the project load the state row the script added to the file.
    CloseProject();
    OpenProject();
    int waitDialogsClosed = 0;
    // Counts end-command calls made with a null object; the test treats each one as the wait
    // dialog closing.
    fProject.SetOnEndCmd([&](TSQLite3CustomObj *aObj) { waitDialogsClosed += aObj == nullptr ? 1 : 0; });
    ASSERT_TRUE(QDir(fDir.path()).mkdir(QStringLiteral("ordner.pdf")));
    const struct {
        QString target;
        QString reason;
    } cases[] = {
        {fDir.filePath(QStringLiteral("fehlt/protokoll.pdf")),
         QStringLiteral("Der Ordner \"%1\" existiert nicht.").arg(fDir.filePath(QStringLiteral("fehlt")))},
        {fDir.filePath(QStringLiteral("ordner.pdf")),
         QStringLiteral("Unter diesem Namen steht ein Ordner, keine Datei.")},
    };
    // A call that returns instead of throwing is reported as a failure, whether it returns true or
    // false.
    for (const auto &c : cases) {
        try {
            fProject.WritePDFProtocol(c.target);
            ADD_FAILURE() << "no error for " << c.target.toStdString();
        } catch (const EADEError &error) {
            EXPECT_EQ(
                error.Message(),
                QStringLiteral("Die Datei \"%1\" kann nicht erstellt werden: %2").arg(c.target, c.reason));
        }
    }
    EXPECT_FALSE(QFileInfo::exists(cases[0].target));
    EXPECT_TRUE(QFileInfo(cases[1].target).isDir());
    EXPECT_EQ(QDir(fDir.path()).entryList(QDir::Files), QStringList{QStringLiteral("projekt.sdb")})
        << "no temporary file is left behind";
    EXPECT_EQ(StoredProtocolFile(), QStringLiteral("alt.pdf"));
    // One close per failed call so far.
    EXPECT_EQ(waitDialogsClosed, 2) << "the wait dialog closes after a failure too";

    // An earlier protocol stays as it was when writing a new one fails.
    const QString earlier = Target();
    ASSERT_TRUE(fProject.WritePDFProtocol(earlier));
    // An empty array stands for a file that could not be opened, which would then differ from the
    // read below.
    const QByteArray before = [&] {
        QFile file(earlier);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }();
    // Dropping WORKINGSTEPSDONE makes the later imports query fail after the project is already
    // open.
    RunFileScript(ProjectFile(), "DROP TABLE WORKINGSTEPSDONE;");
    EXPECT_THROW(fProject.WritePDFProtocol(earlier), std::exception) << "the imports query fails";
    QFile file(earlier);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    // The successful write and the failed one each add one close: 2 + 1 + 1 = 4.
    EXPECT_EQ(waitDialogsClosed, 4);
}

// Forty imports fill several pages. The test checks that each row appears once and whole on a
// single page, that no page is empty, and that the footer stays in the bottom margin.
TEST_F(MatchProtocol, LongImportListBreaksAcrossPagesWithoutLossOrEmptyPage) {
    // 40 imports with their counters: about five rows per page.
    QString script = QStringLiteral("INSERT INTO TABLE01(_VT_TABLEID_, _VT_IMPORTID_) VALUES ('A', 1);");
    constexpr int cImports = 40;
    for (int i = 1; i <= cImports; ++i) {
        // Every third import goes to table B, shown as Negativpool; the record count 1000·i is
        // unique per import.
        script +=
            QStringLiteral("INSERT INTO IMPORTS(IMPID, IMPTABLEID, IMPFILENAME, IMPPRIO, IMPRECORDCOUNT) "
                           "VALUES (%1, '%2', 'FILE: /daten/Quelle_%1_Größe.csv', 2, %3);")
                .arg(i)
                .arg(i % 3 == 0 ? QStringLiteral("B") : QStringLiteral("A"))
                .arg(1000 * i);
        // EmptyLines 7000+i and EmptyCountries 9000+i are unique across the document, so each
        // value identifies one row's first and last counter.
        script += QStringLiteral(
                      "INSERT INTO WORKINGSTEPSDONE(WSDTYPE, WSDSTEP, WSDRECORDID, WSDNAME, WSDSTEPSDETAILS) "
                      "VALUES ('IMPORTOVERVIEW', 0, %1, 'Importübersicht', '{\"EmptyLines\":\"%2\","
                      "\"EmptyCompanies\":\"0\",\"EmptySexcodes\":\"0\",\"EmptyFirstnames\":\"0\","
                      "\"EmptyLastnames\":\"0\",\"EmptyStreets1\":\"0\",\"EmptyHNo\":\"0\","
                      "\"EmptyZipCodes\":\"0\",\"EmptyLocations1\":\"0\",\"EmptyCountries\":\"%3\"}');")
                      .arg(i)
                      .arg(7000 + i)
                      .arg(9000 + i);
    }
    CreateProject(script);
    const QString filename = Target();
    ASSERT_TRUE(fProject.WritePDFProtocol(filename));

    std::vector<TPdfPageBox> boxes;
    const std::vector<TPdfWord> words = PdfWords(filename, &boxes);
    const QStringList pages = PdfPageTexts(filename);
    // At least four pages are required. There must be one page box per page text, and the box
    // sizes are checked against A4 below.
    ASSERT_GE(pages.size(), 4);
    ASSERT_EQ(qsizetype(boxes.size()), pages.size());
    for (const TPdfPageBox &box : boxes) {
        EXPECT_NEAR(box.Width, 595.276, 0.01);
        EXPECT_NEAR(box.Height, cPageHeight, 0.01);
    }

    const QRegularExpression footer = FooterPattern();
    // A footer and at least one import row on each page rule out a page that holds nothing but the
    // footer.
    for (qsizetype p = 0; p < pages.size(); ++p) {
        EXPECT_TRUE(footer.match(pages[p]).hasMatch()) << "page " << p + 1 << "\n" << pages[p].toStdString();
        EXPECT_TRUE(pages[p].contains(QStringLiteral("Quelle_"))) << "page " << p + 1 << " holds no row";
    }

    // Every row once, whole on one page: its name, first and last counter.
    for (int i = 1; i <= cImports; ++i) {
        const QString name = QStringLiteral("Quelle_%1_Größe.csv").arg(i);
        const std::vector<TPdfWord> found = WordsOf(words, name);
        ASSERT_EQ(found.size(), 1u) << name.toStdString();
        for (const QString &counter :
             {QLocale(QLocale::German).toString(7000 + i), QLocale(QLocale::German).toString(9000 + i)}) {
            const std::vector<TPdfWord> value = WordsOf(words, counter);
            ASSERT_EQ(value.size(), 1u) << counter.toStdString();
            EXPECT_EQ(value[0].Page, found[0].Page) << name.toStdString() << " is cut";
        }
        // For i = 3 the row must read Negativpool, 3.000, 2 and the file name, on the page where
        // the name was found.
        EXPECT_TRUE(HasRow(pages[found[0].Page - 1],
                           {i % 3 == 0 ? QStringLiteral("Negativpool") : QStringLiteral("Abgleichpool"),
                            QLocale(QLocale::German).toString(1000 * i), QStringLiteral("2"), name}))
            << name.toStdString();
    }

    // Rows end above the bottom margin; the footer sits in it, in one font on
    // every page whatever was written before it.
    const double bottom = cPageHeight - cMargin;
    std::map<int, double> footerHeight;
    for (const TPdfWord &word : words) {
        if (word.YMin >= bottom - 0.5) {
            // emplace keeps the first footer word's height per page, and every later footer word
            // on that page must match it.
            footerHeight.emplace(word.Page, word.YMax - word.YMin);
            EXPECT_NEAR(word.YMax - word.YMin, footerHeight[word.Page], 0.01) << word.Text.toStdString();
        } else {
            // Words above the margin line are rows and must end no lower than half a point past
            // it.
            EXPECT_LE(word.YMax, bottom + 0.5) << word.Text.toStdString() << " on page " << word.Page;
        }
    }
    // Every page needs footer words, and all pages must share the first page's footer height.
    ASSERT_EQ(qsizetype(footerHeight.size()), pages.size());
    for (const auto &[page, height] : footerHeight)
        EXPECT_NEAR(height, footerHeight.begin()->second, 0.01);
    WritePagePicture(filename, 2, QStringLiteral(VETAK_TEST_BINARY_DIR "/match_protocol_long_page2"));
}

// A PNG of the given size in pixels.
QByteArray PngData(int aWidth, int aHeight) {
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, aWidth, aHeight);
    cairo_t *canvas = cairo_create(surface);
    cairo_set_source_rgb(canvas, 0.2, 0.4, 0.8);
    cairo_paint(canvas);
    cairo_destroy(canvas);
    QByteArray data;
    // The non-capturing lambda converts to the plain function pointer cairo expects. The
    // QByteArray travels as the closure, and each chunk is appended to it.
    cairo_surface_write_to_png_stream(
        surface,
        [](void *aClosure, const unsigned char *aData, unsigned int aLength) {
            static_cast<QByteArray *>(aClosure)->append(reinterpret_cast<const char *>(aData),
                                                        qsizetype(aLength));
            return CAIRO_STATUS_SUCCESS;
        },
        &data);
    cairo_surface_destroy(surface);
    return data;
}

// Checks that a logo is scaled without distortion into its cell and that the title does not move
// whether or not a logo is present.
TEST_F(MatchProtocol, LogoKeepsItsProportionsAndTheTitleItsPlace) {
    CreateTwoImportProject();
    // -1 marks a title that is missing or found more than once, so the comparison then fails.
    const auto titleLeft = [&](const QString &aFile) {
        const std::vector<TPdfWord> title = WordsOf(PdfWords(aFile), QStringLiteral("Abgleichsprotokoll"));
        return title.size() == 1 ? title[0].XMin : -1.0;
    };
    const QString plain = Target(QStringLiteral("ohne_logo.pdf"));
    ASSERT_TRUE(fProject.WritePDFProtocol(plain));
    const auto imageLines = [](const QString &aFile) {
        return RunPdfTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), aFile})
            .split(u'\n', Qt::SkipEmptyParts)
            .mid(2);
    };
    // Without a logo, the PDF must contain no image at all.
    EXPECT_TRUE(imageLines(plain).isEmpty()) << "no image without a logo";

    // A wide logo fills the 35 mm cell; a tall one stops at 20 mm height.
    const struct {
        int Width, Height;
        double WidthMM;
    } logos[] = {{200, 100, 35.0}, {100, 200, 10.0}};
    for (const auto &entry : logos) {
        const TSRImage logo = TSRImage::FromPngData(PngData(entry.Width, entry.Height));
        fProject.SetLogoVETAK(&logo);
        const QString file = Target(QStringLiteral("logo.pdf"));
        ASSERT_TRUE(fProject.WritePDFProtocol(file));
        fProject.SetLogoVETAK(nullptr);
        // pdfimages -list: two heading lines, then "page num type width height
        // color comp bpc enc interp object ID x-ppi y-ppi size ratio".
        const QStringList images = imageLines(file);
        ASSERT_EQ(images.size(), 1);
        const QStringList columns = images[0].split(u' ', Qt::SkipEmptyParts);
        // Columns 12 and 13 are x-ppi and y-ppi, counting from 0.
        ASSERT_GE(columns.size(), 14);
        const double xPpi = columns[12].toDouble();
        // Pixels over the width in inches: 200 / (35 / 25.4) ≈ 145 ppi, and 100 / (10 / 25.4) =
        // 254 ppi.
        EXPECT_NEAR(xPpi, entry.Width / (entry.WidthMM / 25.4), 2.0);
        EXPECT_NEAR(columns[13].toDouble(), xPpi, 2.0) << "proportions kept";
        EXPECT_NEAR(titleLeft(file), titleLeft(plain), 0.01);
    }
}

} // namespace
