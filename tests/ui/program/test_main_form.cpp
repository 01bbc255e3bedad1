// ctest-labels: no-asan no-tsan
// The window opens the encrypted projects database: SQLCipher cannot be loaded under the sanitizers.
#include "common/cancel_dialog.h"
#include "datasets/sqlite_mem_dataset.h"
#include "fake_ui_services.h"
#include "main_window_fixture.h"
#include "messages/ade_message_server.h"
#include "program/main_form.h"
#include "project/dedup_database.h"
#include "project/vt_state_manager.h"
#include "projects/welcome_browser.h"
#include "projects/welcome_page.h"
#include "results/maker_web_site.h"
#include "settings/project_database.h"
#include "shell/field_targets.h"
#include "shell/message_list.h"
#include "shell/wizard_frame.h"
#include "ui_test_environment.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPushButton>

#include <optional>

#include <gtest/gtest.h>

namespace {

QString NewestLogLine() {
    TADEMessageServer *log = GetMessageServer();
    return log != nullptr && log->Count() > 0 ? log->GetItem(0)->Caption() : QString();
}

// Each case builds its own UiTestEnvironment, so the projects database starts with exactly the
// rows the case adds: none, so Next on the projects page stays off, or two, so Next is on.
TEST(MainFormStartup, ProjectsListDecidesNextOfTheProjectsPage) {
    struct Case {
        int fProjects;
        bool fNext;
    };
    for (const Case &c : {Case{0, false}, Case{2, true}}) {
        SCOPED_TRACE(c.fProjects);
        UiTestEnvironment environment;
        // The rows must exist before TMainForm is constructed, because the checks below read the
        // record count straight after construction and never ask the window to reload.
        if (c.fProjects > 0)
            AddProjectRows(c.fProjects);
        FakeUiServices services;
        TMainForm window(services);
        // A clean startup must reach the user through no dialog at all; any message the window
        // sent through the services would land in fMessages.
        EXPECT_TRUE(services.fMessages.empty());
        EXPECT_FALSE(window.StartupFailed());
        ASSERT_NE(window.ProjectDatabase(), nullptr);
        EXPECT_EQ(window.ProjectDatabase()->Projects().RecordCount(), c.fProjects);
        // The newest log entry names the loaded file, and the message list's first row shows that
        // same text in column 1, which proves the list widget is bound to the message server.
        EXPECT_EQ(
            NewestLogLine(),
            QStringLiteral("Projektdatenbank \"%1\" geladen").arg(window.ProjectDatabase()->ProjectFile()));
        EXPECT_EQ(window.MessageList().topLevelItem(0)->text(1), NewestLogLine());
        EXPECT_EQ(window.Wizard().IsButtonEnabled(TWizardPageId::Overview, TWizardButton::Next), c.fNext);
        // Welcome's Next stays visible for both row counts; the damaged-database test shows that
        // only a failed startup hides it.
        EXPECT_TRUE(window.Wizard().IsButtonVisible(TWizardPageId::Welcome, TWizardButton::Next));
        EXPECT_NE(window.Thresholds(), nullptr);
        EXPECT_EQ(window.Wizard().ActivePage(), TWizardPageId::Welcome);
        // The grid of page 2 shows the name and the creation time only.
        const auto &projects = window.ProjectDatabase()->Projects();
        // The header texts are checked by column index, so adding or reordering grid columns on
        // page 2 breaks this test on purpose.
        ASSERT_EQ(projects.columnCount(), 2);
        EXPECT_EQ(projects.headerData(0, Qt::Horizontal).toString(), QStringLiteral("Projektbezeichnung"));
        EXPECT_EQ(projects.headerData(1, Qt::Horizontal).toString(), QStringLiteral("Erstellt am"));
    }
}

// While the window lives, the message server's control points at the window's list; after
// destruction it must be null again, and AddMessage must still succeed without touching the
// destroyed widget.
TEST(MainFormStartup, MessageListIsUnboundWhenTheWindowGoes) {
    UiTestEnvironment environment;
    {
        FakeUiServices services;
        TMainForm window(services);
        EXPECT_EQ(GetMessageServer()->MessageControl(), &window.MessageList());
    }
    EXPECT_EQ(GetMessageServer()->MessageControl(), nullptr);
    EXPECT_NE(AddMessage(QStringLiteral("nach dem Fenster"), 0, TADEMessageState::msStarting), nullptr);
}

TEST(MainFormStartup, ADamagedProjectsDatabaseIsSetAsideWhenTheUserAgrees) {
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree ? "set aside" : "declined");
        UiTestEnvironment environment;
        // The projects database file is replaced by 8192 bytes of 'x', which cannot be opened as a
        // database; the 8192 is checked later to prove the file is kept, or moved, byte for byte.
        const QString folder = TProjectDatabase::ApplicationDataFolder();
        QDir().mkpath(folder);
        const QString file = TProjectDatabase::FileName();
        QFile damaged(file);
        ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
        damaged.write(QByteArray(8192, 'x'));
        damaged.close();

        FakeUiServices services;
        // One queued answer is enough: it answers the single confirmation that offers to set the
        // file aside.
        services.fAnswers = {agree ? TModalResult::Yes : TModalResult::No};
        TMainForm window(services);
        ASSERT_EQ(services.fMessages.size(), 1U);
        const FakeUiServices::Message &offer = services.fMessages[0];
        EXPECT_EQ(offer.fType, TMsgDlgType::Confirmation);
        for (const QString &part : {QStringLiteral("Die Projektdatenbank \"%1\" ist beschädigt").arg(file),
                                    QStringLiteral("Ihre Projektdateien sind davon nicht betroffen"),
                                    QStringLiteral("(bestehende Projektdatei hinzufügen)")})
            EXPECT_TRUE(offer.fText.contains(part)) << offer.fText.toStdString();
        // A file set aside gets the name pattern veTAKv2-beschaedigt-*.sdb in the same folder, so
        // counting matches tells whether a move happened.
        const QStringList aside =
            QDir(folder).entryList({QStringLiteral("veTAKv2-beschaedigt-*.sdb")}, QDir::Files);
        // Declining means a failed startup with Welcome's Next hidden; agreeing means a normal
        // startup with Next shown.
        EXPECT_EQ(window.StartupFailed(), !agree);
        EXPECT_EQ(window.Wizard().IsButtonVisible(TWizardPageId::Welcome, TWizardButton::Next), agree);
        if (!agree) {
            EXPECT_EQ(window.ProjectDatabase(), nullptr);
            EXPECT_TRUE(aside.isEmpty());
            EXPECT_EQ(QFileInfo(file).size(), 8192);
            // The declined window must refuse every way forward: GoNext fails, and recomputing the
            // Overview buttons still leaves Next off because there is no project database.
            EXPECT_FALSE(window.Wizard().GoNext());
            window.UpdatePageButtons(TWizardPageId::Overview);
            EXPECT_FALSE(window.Wizard().IsButtonEnabled(TWizardPageId::Overview, TWizardButton::Next));
            // isVisibleTo(&window) is used because the window is not shown yet; Cancel must stay
            // reachable so the user can still quit.
            EXPECT_TRUE(window.Wizard().Button(TWizardButton::Cancel)->isVisibleTo(&window));
            // Why the window goes no further, and what to do: on the page and in the log.
            const QString page = window.WelcomePage().Browser().toPlainText();
            for (const QString &part :
                 {QStringLiteral("veTAK kann ohne seine Projektdatenbank nicht weiterarbeiten"),
                  QStringLiteral("Die Projektdatenbank \"%1\" ist beschädigt und wurde nicht beiseitegelegt")
                      .arg(file),
                  QStringLiteral("mit \"Ja\""),
                  QStringLiteral("verschieben Sie die Datei \"%1\"").arg(file)}) {
                EXPECT_TRUE(page.contains(part)) << part.toStdString();
                // Every part of the explanation on the welcome page must also stand in the newest
                // log line, so the log alone tells the user what to do.
                EXPECT_TRUE(NewestLogLine().contains(part)) << part.toStdString();
            }
            EXPECT_EQ(services.fMessages.size(), 1U) << "the answer asks no second question";
            // Queuing Yes lets the close below succeed even if it asks the exit question; the test
            // does not check whether it asks.
            services.fAnswers = {TModalResult::Yes};
            window.show();
            // The declined welcome page is shown and saved as a screenshot under ScreenshotFolder.
            window.grab().save(ScreenshotFolder() +
                               QStringLiteral("/welcome_projects_database_declined.png"));
            EXPECT_TRUE(window.close());
            // continue skips the agreed-case checks, which need a project database.
            continue;
        }
        ASSERT_NE(window.ProjectDatabase(), nullptr);
        EXPECT_EQ(window.ProjectDatabase()->Projects().RecordCount(), 0);
        ASSERT_EQ(aside.size(), 1);
        // The one file set aside keeps the 8192 bytes, so the damaged data was moved rather than
        // rewritten, while the new projects database is empty.
        EXPECT_EQ(QFileInfo(QDir(folder).filePath(aside[0])).size(), 8192);
        TADEMessageServer *log = GetMessageServer();
        QStringList lines;
        // All log captions are gathered because the line about setting the file aside need not be
        // the newest; the loop also stops at once if there is no message server.
        for (int i = 0; log && i < log->Count(); ++i)
            lines << log->GetItem(i)->Caption();
        EXPECT_TRUE(
            lines.contains(QStringLiteral("Die beschädigte Projektdatenbank wurde als \"%1\" beiseitegelegt")
                               .arg(QDir(folder).filePath(aside[0]))))
            << lines.join(u'\n').toStdString();
    }
}

TEST(MainFormStartup, SwitchIdeShowsAddressSearch) {
    UiTestEnvironment environment;
    FakeUiServices services;
    TMainForm window(services);
    // The cases show that the IDE switch matches case-insensitively, with a leading /, - or -- or
    // none, with an =value suffix, and at any position, but only as the whole word: /IDEX does not
    // count.
    const std::pair<QStringList, bool> cases[] = {
        {{}, false},
        {{QStringLiteral("/IDE")}, true},
        {{QStringLiteral("-ide=1")}, true},
        {{QStringLiteral("--Ide")}, true},
        {{QStringLiteral("/SIMLOG"), QStringLiteral("ide")}, true},
        {{QStringLiteral("/IDEX")}, false},
        {{QStringLiteral("/SIMLOG")}, false},
    };
    // All cases run on one window and alternate between shown and hidden, so ApplyCommandLine must
    // hide the action again, not only show it.
    for (const auto &[arguments, shown] : cases) {
        SCOPED_TRACE(arguments.join(QLatin1Char(' ')).toStdString());
        // The program name is prepended as the first argument, as on a real command line, so it
        // must not be taken as a switch.
        window.ApplyCommandLine(QStringList{QStringLiteral("VetakV2")} + arguments);
        EXPECT_EQ(window.SearchAddressAction()->isVisible(), shown);
        EXPECT_EQ(window.SearchAddressSeparator()->isVisible(), shown);
    }
}

TEST(MainFormStartup, WelcomePageAnswersEveryImageWithTheLogoAndOpensLinksThroughTheServices) {
    UiTestEnvironment environment;
    FakeUiServices services;
    TMainForm window(services);
    TWelcomeBrowser &browser = window.WelcomePage().Browser();
    window.show();
    // Asking for the document size forces a layout, which makes the browser request its images
    // before RequestedImages is read.
    browser.document()->size();
    EXPECT_EQ(browser.RequestedImages(), QStringList{QStringLiteral("sorvia")});
    // A known name and an unknown one both get the same 220 x 136 logo in device-independent
    // pixels, so no image on the page stays blank.
    for (const char *name : {"sorvia", "anything.gif"}) {
        const QVariant image =
            browser.loadResource(QTextDocument::ImageResource, QUrl(QString::fromLatin1(name)));
        ASSERT_TRUE(image.canConvert<QPixmap>()) << name;
        EXPECT_EQ(image.value<QPixmap>().deviceIndependentSize().toSize(), QSize(220, 136)) << name;
    }
    EXPECT_TRUE(browser.toPlainText().contains(QStringLiteral("Geokodierung und Filialzuordnung")));
    // The link names the address the match protocol's footer names.
    EXPECT_TRUE(browser.toHtml().contains(QStringLiteral("href=\"%1\"").arg(QLatin1String(cMakerWebSite))));
    // The link click is emitted directly and must go to the services exactly once, so the test
    // sees the URL without a real browser being opened.
    emit browser.anchorClicked(QUrl(QString::fromLatin1(cMakerWebSite)));
    ASSERT_EQ(services.fOpenedUrls.size(), 1U);
    EXPECT_EQ(services.fOpenedUrls[0], QUrl(QString::fromLatin1(cMakerWebSite)));
}

TEST(MainFormFieldAliases, FixedTargetsThenTheProjectsExtraColumns) {
    UiTestEnvironment environment;
    FakeUiServices services;
    TMainForm window(services);
    // A fresh window holds only the fixed targets, starting with IGNORE, which may be chosen for
    // several columns, and ending with E-Mail, which may not.
    ASSERT_EQ(window.FieldAliases().size(), FixedFieldTargets.size());
    EXPECT_EQ(window.FieldAliases().front().fTarget, QStringLiteral("IGNORE"));
    EXPECT_TRUE(window.FieldAliases().front().fSeveral);
    EXPECT_EQ(window.FieldAliases().back().fLabel, QStringLiteral("E-Mail"));
    EXPECT_FALSE(window.FieldAliases().back().fSeveral);

    auto project = MakeProject(TProjectKind::WithoutImports, environment.Root() + QStringLiteral("/p.sdb"));
    // An extra column of an earlier import, and a row of a fixed target that
    // must not appear twice.
    project->Execute(
        QStringLiteral("INSERT INTO FIELDS(FLDPROJECTID, FLDIMPORTID, FLDTABLENAME, FLDNAME, FLDMAPTO) "
                       "VALUES(1, 1, 'TABLE01', 'KUNDENNR', 'Kundennummer'), "
                       "(1, 1, 'TABLE01', '_VT_ZIPCODE_', 'PLZ')"));
    // After the project is set, LoadFieldAliases(false) rebuilds the list: KUNDENNR is added at
    // the end with its mapped label, while _VT_ZIPCODE_ is left out as a fixed target, so the
    // count grows from N fixed entries to N + 1.
    window.SetDedupDatabase(std::move(project));
    window.LoadFieldAliases(false);
    ASSERT_EQ(window.FieldAliases().size(), FixedFieldTargets.size() + 1);
    EXPECT_EQ(window.FieldAliases().back().fTarget, QStringLiteral("KUNDENNR"));
    EXPECT_EQ(window.FieldAliases().back().fLabel, QStringLiteral("Kundennummer"));
    EXPECT_FALSE(window.FieldAliases().back().fSeveral);
    // Keeping the list adds nothing known again.
    window.LoadFieldAliases(true);
    // Reloading with the list kept still gives N + 1, so KUNDENNR is not appended a second time.
    EXPECT_EQ(window.FieldAliases().size(), FixedFieldTargets.size() + 1);
}

TEST(MainFormClosing, QuestionBusyFlagAndMenu) {
    UiTestEnvironment environment;
    FakeUiServices services;
    TMainForm window(services);
    window.show();

    // "Nein" keeps the window.
    services.fAnswers = {TModalResult::No};
    // With No queued, close returns false, the window stays visible, and exactly one Yes/No
    // question was asked.
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    ASSERT_EQ(services.fMessages.size(), 1U);
    EXPECT_EQ(services.fMessages[0].fText, QStringLiteral("Möchten Sie die Anwendung beenden?"));
    EXPECT_EQ(services.fMessages[0].fButtons, TMsgDlgButtons::YesNo);

    // While an operation runs, neither the window's close, the wizard's
    // "Beenden" nor the menu asks or closes; the close box is answered with a
    // warning that says why and where to cancel.
    const QString refusal =
        QStringLiteral("Das Programm kann erst nach dem Ende der laufenden Operation beendet werden.\n");
    {
        // The busy guard plus locked navigation stand for a running operation; of the three ways
        // to quit, only the close box adds a message, so the count goes from one to two and the
        // wizard button and menu stay silent.
        TBusyGuard busy(window.BusyState());
        window.Wizard().SetNavigationLocked(true);
        EXPECT_FALSE(window.close());
        window.Wizard().Button(TWizardButton::Cancel)->click();
        window.ExitAction()->trigger();
        EXPECT_TRUE(window.isVisible());
        ASSERT_EQ(services.fMessages.size(), 2U);
        EXPECT_EQ(services.fMessages[1].fText,
                  refusal + QStringLiteral("Bitte warten Sie, bis sie beendet ist."));
        EXPECT_EQ(services.fMessages[1].fType, TMsgDlgType::Warning);
        EXPECT_GE(services.fBeeps, 1);
        // Navigation is unlocked before the guard leaves scope, so the later clicks on Beenden
        // work again.
        window.Wizard().SetNavigationLocked(false);
    }
    // outer and inner are the names of two nested busy guards, and told is the text expected after
    // the common refusal prefix.
    struct Case {
        const char *name;
        const char *outer; // nullptr: no run around it
        const char *inner;
        bool statement; // a statement runs under the shown cancel dialog
        const char *told;
    };
    const Case cases[] = {
        {"the run names its button", "Der Import läuft noch.", "", false, "Der Import läuft noch."},
        {"a step without a name of its own", "Der Export läuft noch.", "", false, "Der Export läuft noch."},
        {"the innermost run that names one", "Der Export läuft noch.", "Innen.", false, "Innen."},
        {"a statement under the cancel dialog", "Der Export läuft noch.", "", true,
         "Eine Datenbankabfrage läuft noch. Mit \"Abbruch\" im Fenster \"veTAK arbeitet!\" können Sie sie "
         "abbrechen."},
        {"a statement alone", nullptr, "", true,
         "Eine Datenbankabfrage läuft noch. Mit \"Abbruch\" im Fenster \"veTAK arbeitet!\" können Sie sie "
         "abbrechen."},
    };
    // The cases show which text the refusal names: the innermost non-empty run name, the outer
    // name when the inner one is empty, and a running statement under the shown cancel dialog
    // ahead of both.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<TBusyGuard> outer;
        if (c.outer)
            outer.emplace(window.BusyState(), QString::fromUtf8(c.outer));
        std::optional<TBusyGuard> inner;
        // The inner guard is created only when there is an outer one, so "a statement alone" runs
        // with no busy guard at all.
        if (c.outer)
            inner.emplace(window.BusyState(), QString::fromUtf8(c.inner));
        if (c.statement) {
            // DatabaseStartCmd and the shown cancel dialog make a statement count as running;
            // DatabaseEndCmd below ends it, so the next case starts without one.
            window.DatabaseStartCmd(nullptr);
            window.CancelDialog()->ShowNonBlockingModal();
        }
        EXPECT_FALSE(window.close());
        EXPECT_TRUE(window.isVisible());
        // Only the last message is compared, because each case adds one refusal to the messages of
        // the earlier cases.
        EXPECT_EQ(services.fMessages.back().fText, refusal + QString::fromUtf8(c.told));
        if (c.statement)
            window.DatabaseEndCmd(nullptr);
    }
    // Clearing the messages lets the final check count the exit question from zero.
    services.fMessages.clear();

    // Once the run is over, the wizard's "Beenden" asks; "Ja" closes.
    services.fAnswers = {TModalResult::Yes};
    // The wizard's Cancel button acts as Beenden; with Yes queued, it asks once and hides the
    // window.
    window.Wizard().Button(TWizardButton::Cancel)->click();
    EXPECT_FALSE(window.isVisible());
    ASSERT_EQ(services.fMessages.size(), 1U);
    EXPECT_EQ(services.fMessages[0].fText, QStringLiteral("Möchten Sie die Anwendung beenden?"));
}

TEST(MainFormProjects, FailingCloseIsLoggedAndTheProjectStillFreed) {
    UiTestEnvironment environment;
    FakeUiServices services;
    TMainForm window(services);
    auto project = MakeProject(TProjectKind::WithoutImports, environment.Root() + QStringLiteral("/p.sdb"));
    const QString file = project->Filename();
    // The trigger aborts every insert into PROJECTSTATE, so writing the project state on close
    // fails.
    project->Execute(QStringLiteral("CREATE TRIGGER fail_state BEFORE INSERT ON PROJECTSTATE "
                                    "BEGIN SELECT RAISE(ABORT, 'disk full'); END"));
    window.SetDedupDatabase(std::move(project));
    // BeginUpdate and the changed value leave a pending state change that closing the project must
    // write and that the trigger then rejects.
    window.DedupDatabase()->State()->BeginUpdate();
    window.DedupDatabase()->State()->SetValueAsInteger(sidDupCount, 5);

    // The failed close must not throw: the project is still released, and the log's newest line
    // names the file and that it was not closed properly.
    EXPECT_NO_THROW(window.SetDedupDatabase(nullptr));
    EXPECT_EQ(window.DedupDatabase(), nullptr);
    EXPECT_TRUE(NewestLogLine().contains(file));
    EXPECT_TRUE(NewestLogLine().contains(QStringLiteral("nicht sauber geschlossen")));

    // Changing projects under a running operation is refused.
    TBusyGuard busy(window.BusyState());
    // While an operation runs, setting another project throws a std::exception instead of swapping
    // the project.
    EXPECT_THROW(window.SetDedupDatabase(MakeProject(TProjectKind::Unconnected, file)), std::exception);
}

} // namespace
