// ctest-labels: no-asan no-tsan
// The main window opens the encrypted projects database: SQLCipher cannot be loaded under the sanitizers.
#include "child_process.h"
#include "connection/sqlite3_database.h"
#include "disk_faults.h"
#include "fake_ui_services.h"
#include "message_log_probe.h"
#include "pdf_probe.h"
#include "results_project.h"
#include "special_files.h"
#include "ui_test_environment.h"

#include "common/file_config_dlg.h"
#include "csv/ade_csv_exporter.h"
#include "export/export_dlg.h"
#include "export/export_page.h"
#include "messages/ade_message_server.h"
#include "program/main_form.h"
#include "project/dedup_database.h"
#include "project/vt_state_manager.h"
#include "shell/wizard_frame.h"
#include "shell/wrapped_label.h"
#include "streams/ade_base.h"
#include "streams/descriptor_parser.h"
#include "streams/export_format.h"
#include "streams/import_format.h"
#include "streams/import_stream.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTextBlock>
#include <QTextLayout>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

// The export page on the results fixture: net list 1, 6, 7, 8; members 2, 3,
// 9 (head 1), 10 (head 4), 5 (head 11); twelve addresses.
namespace {

// A CSV exporter whose closing fails as on a full disk.
class TFailingExporter : public TADECSVExporter {
public:
    void Close() override {
        // The base Close runs first, so the data are written and the file closed; only then comes
        // the failure, as from a disk that fills at the end.
        TADECSVExporter::Close();
        throw EADEError(QStringLiteral("Schreibfehler: kein Platz auf dem Datenträger"));
    }
};
// A format class whose factory builds the failing exporter; it is registered for "*.fail" in the
// cancel-or-failure test.
const TExportStreamClass kFailingClass{"TFailingExporter",
                                       [] { return TExportStream::Create<TFailingExporter>(); }};

QByteArray Bytes(const QString &aFile) {
    QFile file(aFile);
    // Returns "<missing>" for a file that cannot be opened, so a comparison fails with a readable
    // value instead of matching an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

void Write(const QString &aFile, const QByteArray &aBytes) {
    QFile file(aFile);
    // ASSERT_TRUE in a void helper only leaves this helper; the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(aBytes);
}

class ExportPageTest : public ResultsProjectTest {
protected:
    void SetUp() override {
        // The results project is created, closed and reopened in a fresh window, so each test
        // starts from the project as stored on disk.
        ResultsProjectTest::SetUp();
        CreateResultsProject();
        CloseProject();
        OpenInWindow();
    }
    // The window, and the project it holds, are destroyed at the end of each test.
    void TearDown() override { fWindow.reset(); }

    void OpenInWindow() {
        fWindow = std::make_unique<TMainForm>(fServices);
        auto project = std::make_unique<TDedupDatabase>();
        project->OpenDatabase(ProjectFile());
        fWindow->SetDedupDatabase(std::move(project));
        // The file-options dialog is replaced by a callback that returns fConfirmOptions, so
        // setting it false acts as cancelling that dialog.
        Page().SetFileOptionsEditor([this](TDescriptorParser &) { return fConfirmOptions; });
        // Fills the imports list from the newly opened project.
        Page().RefreshImports();
    }

    TExportPage &Page() const { return fWindow->ExportPage(); }
    QString Target(const char *aName) const { return fDir.filePath(QString::fromUtf8(aName)); }

    // The internal ids in an export file, sorted.
    QList<int> ExportedIDs(const QString &aFile) {
        // The file is read as ';'-separated and '"'-quoted, with a header line and the "Windows"
        // charset. If no column is named "Interne_ID", column stays -1 and the list comes back
        // empty.
        TDescriptorParser parser;
        parser.SetFilename(aFile);
        parser.SetFieldDelimiter(u';');
        parser.SetTextQualifier(u'"');
        parser.SetHasHeader(true);
        parser.SetCharset(QStringLiteral("Windows"));
        std::unique_ptr<TImportStream> in = CreateImportStream(aFile);
        in->Open(parser.Descriptor());
        int column = -1;
        for (int i = 0; i < in->FieldCount(); ++i)
            if (in->GetField(i)->Fieldname() == QStringLiteral("Interne_ID"))
                column = i;
        QList<int> ids;
        for (; column >= 0 && !in->Eof(); in->Next())
            ids << in->GetField(column)->AsString().toInt();
        // Sorted, so the comparison does not depend on the order the export writes rows in.
        std::sort(ids.begin(), ids.end());
        return ids;
    }

    QString State(int aID) const { return fWindow->DedupDatabase()->State()->GetValueAsString(aID); }

    // The files of the test folder besides the project.
    QStringList OtherFiles() const {
        // QDir lists by name by default and, with Hidden, includes hidden files, so a leftover
        // temporary file would show up here.
        QStringList files = QDir(fDir.path()).entryList(QDir::Files | QDir::Hidden);
        files.removeAll(QStringLiteral("projekt.sdb"));
        return files;
    }

    UiTestEnvironment fEnvironment;
    FakeUiServices fServices;
    std::unique_ptr<TMainForm> fWindow;
    bool fConfirmOptions = true;
};

TEST_F(ExportPageTest, EveryKindWritesItsAddressesAndTheStateRemembersThePage) {
    struct Case {
        TExportMode mode;
        QList<int> ids;
    };
    // From the fixture: the net list is 1, 6, 7, 8; the duplicates are 2, 3, 5, 9, 10; duplicates
    // with heads add heads 1, 4, 11; all is 1 to 12.
    const Case cases[] = {
        {TExportMode::emAllWithoutDublicates, {1, 6, 7, 8}},
        {TExportMode::emDublicatesOnly, {2, 3, 5, 9, 10}},
        {TExportMode::emDubAndHeadOnly, {1, 2, 3, 4, 5, 9, 10, 11}},
        {TExportMode::emAll, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    // Two imports: "(Alle Importe exportieren)" first, nothing chosen means all.
    ASSERT_EQ(Page().Imports().count(), 3);
    // Two imports give three entries, with the entry for all imports first.
    EXPECT_EQ(Page().Imports().itemText(0), QStringLiteral("(Alle Importe exportieren)"));
    // The import ID column adds "Interne_ID", which ExportedIDs reads.
    Page().ImportIDColumn().setChecked(true);
    Page().ExportFile().setText(Target("liste.csv"));
    for (const Case &c : cases) {
        SCOPED_TRACE(int(c.mode));
        Page().KindButton(c.mode).setChecked(true);
        // The first kind finds no file, so the queued Yes goes unused; each later kind overwrites
        // the previous file and uses it.
        fServices.fAnswers = {TModalResult::Yes}; // overwrite the previous kind's file
        // Accepts the progress dialog and checks that it is the export dialog.
        fServices.fDialogHandler = [](QDialog &aDialog) {
            auto *progress = dynamic_cast<TExportDlg *>(&aDialog);
            EXPECT_NE(progress, nullptr);
            return int(QDialog::Accepted);
        };
        // The probe collects only log lines written from here on, so each kind is checked on its
        // own.
        const MessageLogProbe log;
        Page().StartExport();
        EXPECT_EQ(ExportedIDs(Target("liste.csv")), c.ids);
        // Told as done once the file is in place, last.
        EXPECT_EQ(
            log.Lines().mid(log.Lines().size() - 2),
            (QStringList{QStringLiteral("Export beendet, %1 Adressen exportiert").arg(c.ids.size()),
                         QStringLiteral("Export in Datei \"%1\" abgeschlossen").arg(Target("liste.csv"))}));
        // A header line, ";" for a .csv file, names and values in double quotes.
        EXPECT_TRUE(Bytes(Target("liste.csv")).startsWith("\"Interne_ID\";\"Vorname\";"));
        // The counter and the stored count both equal the exported count, e.g. 4 for the net list.
        EXPECT_EQ(Page().CounterLabel().text(), QString::number(c.ids.size()));
        EXPECT_EQ(State(sidExportCount), QString::number(c.ids.size()));
    }
    // After the loop the last kind, emAll, is the stored one.
    EXPECT_EQ(State(sidExportKind), QStringLiteral("4"));
    EXPECT_EQ(State(sidExportImportIDs), QStringLiteral("1"));
    EXPECT_EQ(State(sidExportFile), Target("liste.csv"));
    // Times as everywhere else: hh:nn:ss dd.mm.yyyy.
    const QRegularExpression moment(QStringLiteral("^\\d\\d:\\d\\d:\\d\\d \\d\\d\\.\\d\\d\\.\\d{4}$"));
    for (const QLabel *label : {&Page().StartLabel(), &Page().EndLabel()})
        EXPECT_TRUE(moment.match(label->text()).hasMatch()) << label->text().toStdString();
    EXPECT_EQ(State(sidExportStart), Page().StartLabel().text());
    EXPECT_EQ(OtherFiles(), QStringList{"liste.csv"});
    // Four exports to one file: the first creates it and the next three ask before overwriting, so
    // three questions mention "überschrieben".
    EXPECT_TRUE(fServices.MessageTexts().filter(QStringLiteral("überschrieben")).size() == 3);

    // Another window finds the page as it was left.
    fWindow.reset();
    // A new window reads the same project file, so the page can only show what the project stored.
    OpenInWindow();
    Page().LoadExportOptions();
    EXPECT_TRUE(Page().KindButton(TExportMode::emAll).isChecked());
    EXPECT_TRUE(Page().ImportIDColumn().isChecked());
    EXPECT_EQ(Page().ExportFile().text(), Target("liste.csv"));

    // Earlier versions stored the date with colons; the page shows it with dots.
    fWindow->DedupDatabase()->State()->SetValueAsString(sidExportStart,
                                                        QStringLiteral("15:34:53 13:12:2026"));
    // The stored time has colons in its date part; the page shows it with dots.
    Page().LoadExportOptions();
    EXPECT_EQ(Page().StartLabel().text(), QStringLiteral("15:34:53 13.12.2026"));
}

// A screen reader picks the kind through the button's toggle action, which
// clicks nothing: the list of imports is read again all the same, and
// restoring the stored kind reads it once.
TEST_F(ExportPageTest, TheKindTakenThroughTheAccessibilityActionRereadsTheImports) {
    const TExportMode modes[] = {TExportMode::emDublicatesOnly, TExportMode::emAll,
                                 TExportMode::emAllWithoutDublicates};
    int renamed = 0;
    for (const TExportMode mode : modes) {
        SCOPED_TRACE(int(mode));
        // Each round's name is new ("umbenannt1", "umbenannt2", …), so a name left from an earlier
        // round cannot satisfy a later check.
        const QString name = QStringLiteral("umbenannt%1").arg(++renamed);
        fWindow->DedupDatabase()->Execute(
            QStringLiteral("UPDATE IMPORTS SET IMPFILENAME = 'CSV:%1.csv' WHERE IMPID = (SELECT MIN(IMPID) "
                           "FROM IMPORTS)")
                .arg(name));
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(&Page().KindButton(mode));
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->actionInterface(), nullptr);
        // The toggle action checks the button without a mouse click.
        button->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
        ASSERT_TRUE(Page().KindButton(mode).isChecked());
        // Entry 1 is the first import after the "all" entry, so it must show the name just written
        // to the database.
        EXPECT_TRUE(Page().Imports().itemText(1).contains(name))
            << Page().Imports().itemText(1).toStdString();
    }
}

TEST_F(ExportPageTest, ACancelOrAFailureLeavesTheEarlierFileAndNoPartialFile) {
    CloseProject();
    fWindow.reset();
    // 2000 more plain addresses make the export long enough to cancel partway.
    AddPlainAddresses(2000);
    OpenInWindow();
    RegisterExportFormat(QStringLiteral("Fehler"), QStringLiteral("*.fail"), &kFailingClass);
    // voll.csv links to /dev/full, where every write fails for lack of space.
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/full"), Target("voll.csv")));

    struct Case {
        const char *name;
        const char *target;
        std::function<void()> prepare;
        const char *message;
        bool protocol = false;
    };
    bool busySeen = false;
    QString toldOnClose;
    QTimer canceller;
    // A disk of its own that the export fills, where the tests may mount one.
    ASSERT_TRUE(QDir().mkpath(Target("voll")));
    // A 16 KiB disk filled by the export. Where it cannot be mounted, Mounted() is false and the
    // full-disk cases are left out.
    const std::unique_ptr<DiskFault> smallDisk = DiskFault::SmallDisk(Target("voll"), 16 * 1024);
    std::vector<Case> cases = {
        {"cancelled after 617 addresses", "liste.csv",
         [&] {
             // With interval 0 the timer fires on every pass of the event loop, which during the
             // export is the progress dialog's.
             canceller.setInterval(0);
             QObject::connect(&canceller, &QTimer::timeout, [&] {
                 for (QWidget *widget : QApplication::topLevelWidgets())
                     if (auto *progress = dynamic_cast<TExportDlg *>(widget);
                         progress && progress->InfoText().startsWith(QStringLiteral("617"))) {
                         busySeen = fWindow->Busy();
                         if (!fWindow->close())
                             toldOnClose =
                                 fServices.MessageTexts().value(fServices.MessageTexts().size() - 1);
                         progress->CancelExport();
                         canceller.stop();
                     }
             });
             canceller.start();
         },
         "Der Export wurde abgebrochen!"},
        {"closing fails", "liste.fail", [] {}, "Schreibfehler: kein Platz auf dem Datenträger"},
        {"a device behind a link", "voll.csv", [] {}, "\""},
        {"no field map", "liste.csv",
         [&] { fWindow->DedupDatabase()->Execute(QStringLiteral("DELETE FROM FIELDS")); },
         "Keine Exportfelder angegeben!"},
    };
    // Each writer says why in German, naming the chosen file.
    const QString fullDisk = QStringLiteral("Auf dem Datenträger ist kein Speicherplatz mehr frei.");
    // Earlier files on the small disk hold "alt", and each failed write there must leave them so.
    const QStringList earlierOnDisk{"bericht.pdf", "liste.csv", "liste.xls", "liste.xlsx"};
    std::vector<QByteArray> fullDiskMessages;
    if (smallDisk->Mounted()) {
        const struct {
            const char *name;
            const char *target;
            const char *message;
            bool protocol;
        } fullDiskCases[] = {
            {"a full disk", "voll/liste.csv", "Die Datei \"%1\" konnte nicht geschrieben werden: %2", false},
            {"a full disk, workbook", "voll/liste.xlsx",
             "Die Excel-Datei \"%1\" kann nicht geschrieben werden: %2", false},
            {"a full disk, Excel 97 workbook", "voll/liste.xls",
             "Die Excel-Datei \"%1\" kann nicht geschrieben werden: %2", false},
            {"a full disk, protocol", "voll/bericht.pdf",
             "Die Datei \"%1\" konnte nicht geschrieben werden: %2", true},
        };
        // Room for every message is reserved up front, so pushing never reallocates the vector
        // while cases hold constData() pointers into its elements.
        fullDiskMessages.reserve(std::size(fullDiskCases));
        for (const auto &c : fullDiskCases) {
            fullDiskMessages.push_back(QString::fromUtf8(c.message).arg(Target(c.target), fullDisk).toUtf8());
            // Before the last case, which takes the field map away.
            cases.insert(cases.end() - 1,
                         Case{c.name, c.target, [] {}, fullDiskMessages.back().constData(), c.protocol});
        }
        for (const QString &earlier : earlierOnDisk)
            Write(Target("voll/") + earlier, "alt");
    }
    // Both targets hold "alt" before any case runs; every case must leave them so.
    Write(Target("liste.csv"), "alt");
    Write(Target("liste.fail"), "alt");
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fServices.fMessages.clear();
        // One Yes answers the overwrite question a case may raise.
        fServices.fAnswers = {TModalResult::Yes};
        c.prepare();
        const MessageLogProbe log;
        // Protocol cases write the PDF; the others run the export through the page's button path.
        if (c.protocol) {
            fWindow->RunAction([&] { Page().WriteProtocol(Target(c.target)); });
        } else {
            Page().ExportFile().setText(Target(c.target));
            fWindow->RunAction([this] { Page().StartExport(); });
        }
        ASSERT_FALSE(fServices.MessageTexts().isEmpty());
        const QString told = fServices.MessageTexts().last();
        EXPECT_TRUE(told.contains(QString::fromUtf8(c.message))) << told.toStdString();
        EXPECT_EQ(Bytes(Target("liste.csv")), "alt");
        EXPECT_EQ(Bytes(Target("liste.fail")), "alt");
        // The folder gains no file: a cancelled or failed write leaves no partial or temporary
        // file behind.
        EXPECT_EQ(OtherFiles(), (QStringList{"liste.csv", "liste.fail", "voll.csv"}));
        if (smallDisk->Mounted()) {
            EXPECT_EQ(QDir(Target("voll")).entryList(QDir::Files | QDir::Hidden), earlierOnDisk);
            for (const QString &earlier : earlierOnDisk)
                EXPECT_EQ(Bytes(Target("voll/") + earlier), "alt") << earlier.toStdString();
        }
        // The log tells nothing as done, and a failure once, as the dialog told it, naming the file.
        for (const QString &line : log.Lines())
            EXPECT_FALSE(line.startsWith(QStringLiteral("Export beendet")) ||
                         line.endsWith(QStringLiteral("abgeschlossen")) ||
                         line.endsWith(QStringLiteral("gespeichert")))
                << line.toStdString();
        const QStringList failures = log.FailureLines();
        // The first case is the cancel, which is not a failure and logs none.
        if (&c == &cases[0]) {
            EXPECT_EQ(failures, QStringList());
        } else {
            // Every other case logs exactly one failure: it names the quoted target and ends with
            // the text the dialog showed.
            EXPECT_EQ(failures.size(), 1) << log.Lines().join(u'\n').toStdString();
            const QString failure = failures.value(0);
            EXPECT_TRUE(failure.contains(u'"' + Target(c.target) + u'"')) << failure.toStdString();
            EXPECT_TRUE(failure.endsWith(told)) << failure.toStdString();
        }
        // A failed or cancelled export stores no count.
        EXPECT_EQ(State(sidExportCount), QString());
        EXPECT_FALSE(fWindow->Busy());
    }
    EXPECT_TRUE(busySeen);
    // The message on the refused close points to the "Export abbrechen" button.
    EXPECT_TRUE(toldOnClose.contains(QStringLiteral("Mit \"Export abbrechen\"")))
        << toldOnClose.toStdString();
}

// Every format and the protocol: a name of 240 bytes is written; a name the
// system refuses, a path through a file, a missing folder, a folder or a pipe
// in the file's place are each refused with their own reason, naming the
// file, in the dialog and once in the log, before any question, and leave
// nothing behind. A pipe is never opened: that would wait for a reader.
TEST_F(ExportPageTest, EveryNameTheSystemTakesIsWrittenAndAnyOtherPathIsToldWhy) {
    // Six extensions; "pdf" goes through the protocol writer, the rest through the export.
    const char *const formats[] = {"csv", "txt", "dat", "xls", "xlsx", "pdf"};
    for (const char *format : formats) {
        const QString extension = QString::fromLatin1(format);
        // The folder and pipe exist before `before` is listed, so they belong to the listing every
        // case must leave unchanged.
        ASSERT_TRUE(MakeSpecialFile(TSpecialFile::Folder, Target("ordner.") + extension));
        ASSERT_TRUE(MakeSpecialFile(TSpecialFile::Fifo, Target("pipe.") + extension));
    }
    // A name of aBytes bytes, umlauts as far as they go, with the extension.
    const auto ofBytes = [this](qsizetype aBytes, const QString &aExtension) {
        // The stem takes what the dot and the extension leave. Each ö is two UTF-8 bytes, and an
        // odd byte becomes one x. Example: 240 with "csv" gives a stem of 236, i.e. 118 ö; with
        // "xlsx" the stem is 235, i.e. 117 ö and one x.
        const qsizetype stem = aBytes - 1 - aExtension.size();
        return fDir.filePath(QString(stem / 2, u'ö') + QString(stem % 2, u'x') + u'.' + aExtension);
    };
    struct Case {
        const char *name;
        std::function<QString(const QString &)> path;
        QString reason; // empty: written
    };
    const Case cases[] = {
        {"240 bytes", [&](const QString &aExt) { return ofBytes(240, aExt); }, QString()},
        {"a star in the name", [&](const QString &aExt) { return Target("Kunden*.") + aExt; }, QString()},
        {"256 bytes", [&](const QString &aExt) { return ofBytes(256, aExt); },
         QStringLiteral("Der Dateiname ist 256 Byte lang; das Dateisystem lässt höchstens 255 Byte zu.")},
        {"through the project file",
         [&](const QString &aExt) { return ProjectFile() + QStringLiteral("/netto.") + aExt; },
         QStringLiteral("\"%1\" ist eine Datei und kein Ordner.").arg(ProjectFile())},
        {"missing folder", [&](const QString &aExt) { return Target("fehlt/netto.") + aExt; },
         QStringLiteral("Der Ordner \"%1\" existiert nicht.").arg(Target("fehlt"))},
        {"a folder", [&](const QString &aExt) { return Target("ordner.") + aExt; },
         QStringLiteral("Unter diesem Namen steht ein Ordner, keine Datei.")},
        {"a pipe", [&](const QString &aExt) { return Target("pipe.") + aExt; },
         QStringLiteral("Unter diesem Namen steht eine benannte Pipe (FIFO), keine Datei.")},
    };
    const auto entries = [this] {
        // Folders, pipes and hidden entries are listed too, so any leftover shows up.
        return QDir(fDir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    };
    const QStringList before = entries();
    fServices.fDialogHandler = [](QDialog &) { return int(QDialog::Accepted); };
    const HangGuard guard(120);
    for (const Case &c : cases)
        for (const char *format : formats) {
            const QString path = c.path(QString::fromLatin1(format));
            const bool protocol = QByteArrayView(format) == "pdf";
            SCOPED_TRACE(std::string(c.name) + " " + format);
            fServices.fMessages.clear();
            const MessageLogProbe log;
            if (protocol) {
                fWindow->RunAction([&] { Page().WriteProtocol(path); });
            } else {
                Page().ExportFile().setText(path);
                fWindow->RunAction([this] { Page().StartExport(); });
            }
            // A written name brings no message, and the last log line says saved or finished. The
            // file must be non-empty; it is then removed, so the listing matches `before` again.
            if (c.reason.isEmpty()) {
                EXPECT_EQ(fServices.MessageTexts(), QStringList());
                EXPECT_EQ(log.Lines().value(log.Lines().size() - 1),
                          (protocol ? QStringLiteral("Protokoll in Datei \"%1\" gespeichert")
                                    : QStringLiteral("Export in Datei \"%1\" abgeschlossen"))
                              .arg(path));
                EXPECT_GT(QFileInfo(path).size(), 0);
                QFile::remove(path);
            } else {
                // A refused name brings exactly one message, the same text as the single failure
                // line in the log.
                const QString told =
                    QStringLiteral("Die Datei \"%1\" kann nicht erstellt werden: %2").arg(path, c.reason);
                EXPECT_EQ(fServices.MessageTexts(), QStringList{told});
                EXPECT_EQ(log.FailureLines(), QStringList{told});
            }
            EXPECT_EQ(entries(), before);
        }

    // No name at all: said so, once, and nothing is asked or written.
    fServices.fMessages.clear();
    const MessageLogProbe log;
    // A name of blanks counts as no name at all.
    Page().ExportFile().setText(QStringLiteral("  "));
    fWindow->RunAction([this] { Page().StartExport(); });
    const QStringList told{QStringLiteral("Es ist keine Exportdatei angegeben!")};
    EXPECT_EQ(fServices.MessageTexts(), told);
    EXPECT_EQ(log.FailureLines(), told);
    EXPECT_EQ(entries(), before);
}

TEST_F(ExportPageTest, AProjectThatCannotTakeTheSettingsStillGetsItsExportReportedAsDone) {
    // The export goes to another disk; the project's own cannot be written.
    QTemporaryDir elsewhere;
    // The export goes to a separate temporary folder, so only the project's folder carries the
    // fault.
    const QString target = elsewhere.filePath(QStringLiteral("netto.csv"));
    std::unique_ptr<DiskFault> readOnly;
    std::unique_ptr<TSQLite3Database> holder;
    struct Case {
        const char *name;
        std::function<void()> fault;
    };
    const Case cases[] = {
        {"read-only project", [&] { readOnly = DiskFault::ReadOnly(fDir.path()); }},
        {"project in use by another program",
         [&] {
             holder = std::make_unique<TSQLite3Database>();
             holder->OpenDatabase(ProjectFile());
             // BEGIN IMMEDIATE takes SQLite's reserved lock, so the window's own writes to the
             // project fail while the holder is alive.
             holder->Execute(QStringLiteral("BEGIN IMMEDIATE"));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(target);
        QFile::remove(elsewhere.filePath(QStringLiteral("bericht.pdf")));
        // A window of its own: the settings that one could not save stay
        // pending in its project.
        fWindow.reset();
        OpenInWindow();
        Page().ImportIDColumn().setChecked(true);
        fServices.fMessages.clear();
        QString summaryWarning;
        fServices.fDialogHandler = [&summaryWarning](QDialog &aDialog) {
            if (auto *progress = dynamic_cast<TExportDlg *>(&aDialog))
                summaryWarning = progress->WarningText();
            return int(QDialog::Accepted);
        };
        c.fault();
        Page().ExportFile().setText(target);
        // RunAction reports success: failing to store the settings does not fail the export.
        EXPECT_TRUE(fWindow->RunAction([this] { Page().StartExport(); }));
        EXPECT_EQ(fServices.MessageTexts(), QStringList());
        EXPECT_EQ(ExportedIDs(target), (QList<int>{1, 6, 7, 8}));
        EXPECT_EQ(Page().CounterLabel().text(), QStringLiteral("4"));
        // Why, in German and naming the project file; SQLite's text only as the detail.
        const QString warning =
            QStringLiteral("Warnung: Die Einstellungen dieses Exports wurden nicht in der Projektdatei "
                           "gespeichert. Die Datei \"%1\" ")
                .arg(ProjectFile());
        // The warning is in German and names the project file; SQLite's own text comes only after
        // "Meldung von SQLite: ".
        EXPECT_TRUE(summaryWarning.startsWith(warning)) << summaryWarning.toStdString();
        EXPECT_TRUE(summaryWarning.contains(QStringLiteral("Meldung von SQLite: ")))
            << summaryWarning.toStdString();
        TADEMessageServer *log = GetMessageServer();
        // The log holds the warning and the done line at its first two positions.
        ASSERT_GE(log->Count(), 2);
        EXPECT_TRUE(log->GetItem(0)->Caption().startsWith(warning))
            << log->GetItem(0)->Caption().toStdString();
        EXPECT_EQ(log->GetItem(1)->Caption(),
                  QStringLiteral("Export in Datei \"%1\" abgeschlossen").arg(target));
        EXPECT_EQ(QDir(elsewhere.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"netto.csv"});

        // The protocol likewise: it is in place and told as saved; only its
        // name is missing from the project, and that is told as a warning. A
        // window of its own, where no settings wait to be saved.
        readOnly.reset();
        holder.reset();
        fWindow.reset();
        OpenInWindow();
        c.fault();
        const QString pdf = elsewhere.filePath(QStringLiteral("bericht.pdf"));
        fServices.fMessages.clear();
        const MessageLogProbe protocol;
        EXPECT_TRUE(fWindow->RunAction([&] { Page().WriteProtocol(pdf); }));
        EXPECT_TRUE(QFile::exists(pdf));
        const QString protocolWarning =
            QStringLiteral("Warnung: Der Name des Protokolls wurde nicht in der Projektdatei gespeichert. "
                           "Die Datei \"%1\" ")
                .arg(ProjectFile());
        // The only message is the protocol warning; it is also the single failure line, while the
        // first log line still says saved.
        ASSERT_EQ(fServices.MessageTexts().size(), 1);
        EXPECT_TRUE(fServices.MessageTexts()[0].startsWith(protocolWarning))
            << fServices.MessageTexts()[0].toStdString();
        EXPECT_EQ(protocol.FailureLines(), fServices.MessageTexts());
        EXPECT_EQ(protocol.Lines().first(), QStringLiteral("Protokoll in Datei \"%1\" gespeichert").arg(pdf));
        // The faults are lifted again, so the next case and the teardown find a writable project.
        readOnly.reset();
        holder.reset();
    }
}

TEST_F(ExportPageTest, ATextTargetShowsTheFileOptionsAndRemembersThem) {
    // The window as the program builds it: the real file-options dialog.
    fWindow = std::make_unique<TMainForm>(fServices);
    auto project = std::make_unique<TDedupDatabase>();
    project->OpenDatabase(ProjectFile());
    fWindow->SetDedupDatabase(std::move(project));
    Page().RefreshImports();
    Page().ExportFile().setText(Target("liste.txt"));
    QStringList shown;
    QString offered;
    fServices.fDialogHandler = [&](QDialog &aDialog) {
        // Each dialog's class is recorded; in the options dialog, the offered delimiter and
        // qualifier are read before "|" is chosen.
        shown << aDialog.metaObject()->className();
        if (auto *options = dynamic_cast<TFileConfigDlg *>(&aDialog)) {
            offered = options->cbDelimiter->currentText() + u' ' + options->cbTextQualifier->currentText();
            options->cbDelimiter->setCurrentText(QStringLiteral("|"));
        }
        return int(QDialog::Accepted);
    };
    Page().StartExport();
    // The options dialog comes before the progress dialog.
    EXPECT_EQ(shown, (QStringList{"TFileConfigDlg", "TExportDlg"}));
    EXPECT_EQ(offered, QStringLiteral("Tabulator \"")); // nothing saved yet: the defaults
    // The import ID column is off here, so the file starts with "Vorname", separated by the chosen
    // "|".
    EXPECT_TRUE(Bytes(Target("liste.txt")).startsWith("\"Vorname\"|\"Name\"|"));
    // The chosen delimiter is kept in the window's export options.
    EXPECT_EQ(TDescriptorParser(fWindow->ExportOptions().Descriptor()).FieldDelimiter(), u'|');
}

TEST_F(ExportPageTest, DefaultOptionsReadBackAndWhatAFileCannotHoldIsReported) {
    // This value holds both the field delimiter ';' and a CRLF line break.
    const QString split = QStringLiteral("Hof; Garten\r\n2. Etage");
    const QString foreign = QStringLiteral("Łódź 😀");
    fWindow->DedupDatabase()->Execute(
        QStringLiteral("UPDATE TABLE01 SET BEMERKUNG = CASE _VT_ID_ WHEN 1 THEN '%1' WHEN 7 THEN '%2' "
                       "WHEN 6 THEN 'Preis 5 €' ELSE BEMERKUNG END")
            .arg(split, foreign));
    // The expected remark for each internal id; ids left out have an empty remark.
    const std::map<int, QString> remarks = {{1, split}, {6, QStringLiteral("Preis 5 €")}, {7, foreign}};
    const QString unquoted = QStringLiteral(
        "Warnung: 1 Wert enthält das Feldtrennzeichen oder einen Zeilenumbruch und steht ohne "
        "Texterkennungszeichen in der Datei; beim Einlesen verschieben sich dort die Spalten.");
    // Ł, ź and the emoji make the three characters written as "?".
    const QString unencodable = QStringLiteral("Warnung: 3 Zeichen fehlen im Zeichensatz \"Windows\" und "
                                               "wurden als \"?\" geschrieben (z. B. Ł ź 😀).");
    struct Case {
        const char *name;
        std::function<void(TDescriptorParser &)> choose; // the user's choice in the options dialog
        QString readAs;                                  // the options the file is read back with
        QStringList warnings;
    };
    // The defaults quote every value and warn only of lost characters; without a qualifier in
    // UTF-8 no character is lost, but the split value stands unquoted.
    const Case cases[] = {
        {"defaults",
         [](TDescriptorParser &) {},
         QStringLiteral("HEADER=Y/FIELDCHAR=;/TEXTQUALIFIER=#34"),
         {unencodable}},
        {"no qualifier, UTF-8",
         [](TDescriptorParser &aOptions) {
             aOptions.SetTextQualifier(QChar(0));
             aOptions.SetCharset(QStringLiteral("UTF8"));
         },
         QString(),
         {unquoted}},
    };
    Page().ImportIDColumn().setChecked(true);
    Page().KindButton(TExportMode::emAll).setChecked(true);
    Page().ExportFile().setText(Target("liste.csv"));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The editor applies this case's choice and confirms the dialog.
        Page().SetFileOptionsEditor([&](TDescriptorParser &aOptions) {
            c.choose(aOptions);
            return true;
        });
        QString summary;
        fServices.fAnswers = {TModalResult::Yes};
        fServices.fDialogHandler = [&](QDialog &aDialog) {
            if (auto *progress = dynamic_cast<TExportDlg *>(&aDialog))
                summary = progress->WarningText();
            return int(QDialog::Accepted);
        };
        // The log length before the export; entries added after it belong to this export.
        const int logged = GetMessageServer()->Count();
        Page().StartExport();
        EXPECT_EQ(summary, c.warnings.join(u'\n'));
        QStringList log;
        // Collects the entries this export added, from index Count()-logged-1 down to 0. Example:
        // 10 before and 13 after reads indices 2, 1, 0.
        for (int i = GetMessageServer()->Count() - logged - 1; i >= 0; --i)
            log << GetMessageServer()->GetItem(i)->Caption();
        EXPECT_EQ(log.filter(QStringLiteral("Warnung")), c.warnings);
        // The unquoted file is not read back: its split value would shift the columns.
        if (c.readAs.isEmpty())
            continue;

        // Read back by the program's own import, every remark as it went in
        // (but for the characters the code page lacks).
        TDescriptorParser parser(c.readAs);
        parser.SetFilename(Target("liste.csv"));
        std::unique_ptr<TImportStream> in = CreateImportStream(parser.Filename());
        in->Open(parser.Descriptor());
        ASSERT_EQ(in->GetField(0)->Fieldname(), QStringLiteral("Interne_ID"));
        int remark = -1;
        for (int i = 0; i < in->FieldCount(); ++i)
            if (in->GetField(i)->Fieldname() == QStringLiteral("Bemerkung"))
                remark = i;
        ASSERT_GE(remark, 0);
        int rows = 0;
        for (; !in->Eof(); in->Next(), ++rows) {
            const auto it = remarks.find(in->GetField(0)->AsString().toInt());
            const QString expected = it == remarks.end() ? QString() : it->second;
            EXPECT_EQ(in->GetField(remark)->AsString(),
                      expected == foreign ? QStringLiteral("?ód? ?") : expected);
        }
        // All twelve rows come back: the quoted line break inside a remark adds no row.
        EXPECT_EQ(rows, 12);
    }
}

TEST_F(ExportPageTest, ExistingTargetsAreReplacedOnlyWhenTheUserAgrees) {
    Write(Target("liste.csv"), "alt");
    Page().ExportFile().setText(Target("liste.csv"));
    // No to the overwrite question leaves the earlier file.
    fServices.fAnswers = {TModalResult::No};
    Page().StartExport();
    EXPECT_EQ(Bytes(Target("liste.csv")), "alt");
    // Cancelling the file options ends the export silently, too.
    fConfirmOptions = false;
    fServices.fAnswers = {TModalResult::Yes};
    Page().StartExport();
    EXPECT_EQ(Bytes(Target("liste.csv")), "alt");
}

TEST_F(ExportPageTest, TheProtocolIsWrittenAsPdfAndOpenedUnlessRefusedOrLocked) {
    const MessageLogProbe saved;
    // A name ending in .html is written as .pdf beside it.
    Page().WriteProtocol(Target("bericht.html"));
    const QString pdf = Target("bericht.pdf");
    ASSERT_TRUE(QFile::exists(pdf));
    EXPECT_EQ(saved.Lines(), QStringList{QStringLiteral("Protokoll in Datei \"%1\" gespeichert").arg(pdf)});
    // The finished protocol is opened once, through the services.
    ASSERT_EQ(fServices.fOpenedUrls.size(), 1u);
    EXPECT_EQ(fServices.fOpenedUrls[0], QUrl::fromLocalFile(pdf));
    EXPECT_TRUE(RunPdfTool(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")})
                    .contains(QStringLiteral("Abgleichsprotokoll")));
    // The welcome page's logo, in its resolution for print, is drawn in the header.
    // pdfimages -list: two heading lines, then "page num type width height ...";
    // the logo's transparency comes as a mask of type smask.
    QList<QStringList> images;
    // The two heading lines are skipped; only rows of type "image" count, so the logo's smask row
    // is left out.
    for (const QString &line : RunPdfTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), pdf})
                                   .split(u'\n', Qt::SkipEmptyParts)
                                   .mid(2))
        if (const QStringList columns = line.split(u' ', Qt::SkipEmptyParts);
            columns.size() >= 5 && columns[2] == QStringLiteral("image"))
            images << columns;
    ASSERT_EQ(images.size(), 1);
    const QStringList &columns = images[0];
    // One image, on page 1, at the pixel size of the @2x logo.
    EXPECT_EQ(columns[0], QStringLiteral("1"));
    const QImage logo(QStringLiteral(":/vetak/logo@2x.png"));
    ASSERT_FALSE(logo.isNull());
    EXPECT_EQ(columns[3].toInt(), logo.width());
    EXPECT_EQ(columns[4].toInt(), logo.height());
    // The logo is lent to the writer only for the call, so the project holds none afterwards.
    EXPECT_EQ(fWindow->DedupDatabase()->LogoVETAK(), nullptr); // lent for the one call only
    WritePagePicture(pdf, 1, ScreenshotFolder() + QStringLiteral("/protocol_page1"));

    const QByteArray written = Bytes(pdf);
    // No to the overwrite question leaves the PDF byte for byte as it was.
    fServices.fAnswers = {TModalResult::No};
    Page().WriteProtocol(pdf);
    EXPECT_EQ(Bytes(pdf), written);

    // A child process holds an exclusive lockf on the PDF for 30 s and prints "ok" once the lock
    // is taken.
    ChildProcess holder(
        QStringLiteral("/usr/bin/python3"),
        {QStringLiteral("-c"),
         QStringLiteral("import fcntl,sys,time\nf=open(sys.argv[1],'r+')\nfcntl.lockf(f,fcntl.LOCK_EX)\n"
                        "print('ok',flush=True)\ntime.sleep(30)"),
         pdf});
    ASSERT_TRUE(holder.WaitForLine("ok", 10000)) << holder.Errors().toStdString();
    fServices.fAnswers = {TModalResult::Yes};
    const MessageLogProbe refused;
    // With Yes queued the write is still refused while the file is locked: the file is unchanged
    // and not opened again.
    Page().WriteProtocol(pdf);
    holder.Kill();
    EXPECT_TRUE(fServices.MessageTexts().last().endsWith(
        QStringLiteral("ist zur Zeit geöffnet und kann nicht überschrieben werden!")));
    EXPECT_EQ(refused.FailureLines(), QStringList{fServices.MessageTexts().last()});
    EXPECT_EQ(Bytes(pdf), written);
    EXPECT_EQ(fServices.fOpenedUrls.size(), 1u);
}

// A refusal names the whole path; the program's own message box wraps it
// where it has no place to break (a long file name) instead of cutting it
// off. The pictures are for a person to look at.
TEST_F(ExportPageTest, ARefusalKeepsItsLongPathWholeInTheMessageBox) {
    // A fixed window size keeps the pictures comparable.
    fWindow->resize(844, 692);
    fWindow->show();
    const struct {
        const char *picture;
        QString target;
    } cases[] = {
        {"refused_long_name", fDir.filePath(QString(252, u'x') + QStringLiteral(".csv"))},
        {"refused_through_file", ProjectFile() + QStringLiteral("/netto.csv")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.picture);
        fServices.fMessages.clear();
        Page().ExportFile().setText(c.target);
        fWindow->RunAction([this] { Page().StartExport(); });
        ASSERT_EQ(fServices.MessageTexts().size(), 1);
        // The box as it is shown: its text whole and unchanged, in lines that fit.
        const QString message = fServices.MessageTexts()[0];
        QString shownText, labelText, copied;
        qreal widest = -1, needed = -1;
        int available = 0, tall = 0;
        // The zero timer fires inside the message box's modal loop, after MessageDialog below has
        // opened it.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            auto *text = box ? dynamic_cast<TWrappedLabel *>(
                                   box->findChild<QWidget *>(QStringLiteral("vetak_msgbox_text")))
                             : nullptr;
            if (text) {
                shownText = text->Text();
                labelText = box->text();
                // The width the wrapped lines must fit into, compared with the widest line laid
                // out.
                available = text->viewport()->width();
                // The lines as laid out in the box, not as the document guesses them.
                for (QTextBlock block = text->document()->begin(); block.isValid(); block = block.next())
                    for (int i = 0; i < block.layout()->lineCount(); ++i)
                        widest = qMax(widest, block.layout()->lineAt(i).naturalTextWidth());
                tall = text->viewport()->height();
                needed = text->document()->size().height();
                box->grab().save(ScreenshotFolder() + u'/' + QString::fromLatin1(c.picture) +
                                 QStringLiteral(".png"));
                // What a user selects and copies from the box.
                text->selectAll();
                text->copy();
                copied = QApplication::clipboard()->text();
                EXPECT_LE(box->width(), box->screen()->availableGeometry().width());
            }
            // Closing the box lets MessageDialog return. If no box was found, widest stays -1 and
            // the check below fails with "no message box".
            if (box)
                box->close();
        });
        UiServices().MessageDialog(fWindow.get(), message, TMsgDlgType::Error, TMsgDlgButtons::Ok);
        EXPECT_GE(widest, 0) << "no message box";
        EXPECT_LE(widest, available);
        // The laid-out text must fit the viewport's height, so no line is cut off below.
        EXPECT_LE(needed, tall); // no line cut off below
        EXPECT_EQ(shownText, message);
        EXPECT_EQ(labelText, message);
        EXPECT_EQ(copied, message);
        EXPECT_FALSE(copied.contains(QChar(0x200B)));
        // The log pane beside the page holds the same line.
        fWindow->grab().save(ScreenshotFolder() + u'/' + QString::fromLatin1(c.picture) +
                             QStringLiteral("_log.png"));
    }
}

TEST_F(ExportPageTest, Screenshots) {
    fWindow->resize(844, 692);
    fWindow->show();
    fWindow->Wizard().SetActivePage(TWizardPageId::Export);
    // After an export, so the start and end times show.
    Page().ExportFile().setText(Target("liste.csv"));
    fServices.fDialogHandler = [](QDialog &) { return int(QDialog::Accepted); };
    // Exporting first fills the start and end times shown in the picture.
    Page().StartExport();
    fWindow->grab().save(ScreenshotFolder() + QStringLiteral("/page7_export.png"));
    // A "*" in the name is written as part of it.
    Page().ExportFile().setText(Target("Kunden*.csv"));
    Page().StartExport();
    // The star is written as part of the file name, not read as a wildcard.
    EXPECT_TRUE(QFileInfo(Target("Kunden*.csv")).isFile());
    fWindow->grab().save(ScreenshotFolder() + QStringLiteral("/page7_export_star_in_name.png"));
    // The progress dialog is built on its own, only for its picture.
    TExportDlg progress(*fWindow, fWindow.get());
    progress.show();
    progress.grab().save(ScreenshotFolder() + QStringLiteral("/export_progress.png"));
}

} // namespace
