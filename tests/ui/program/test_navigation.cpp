// ctest-labels: no-asan no-tsan
// The window opens the encrypted projects database: SQLCipher cannot be loaded under the sanitizers.
#include "datasets/sqlite_mem_dataset.h"
#include "disk_faults.h"
#include "fake_ui_services.h"
#include "main_window_fixture.h"
#include "message_log_probe.h"
#include "messages/ade_message_data.h"
#include "messages/ade_message_server.h"
#include "program/main_form.h"
#include "project/dedup_database.h"
#include "search/dedup_options_page.h"
#include "settings/project_database.h"
#include "shell/wizard_frame.h"
#include "ui_test_environment.h"

#include <QDir>
#include <QFileInfo>
#include <QPushButton>
#include <QRadioButton>

#include <functional>
#include <iostream>
#include <memory>

#include <gtest/gtest.h>

namespace {

using P = TWizardPageId;
using K = TProjectKind;

// One navigation case: an open project of kind fProject, the start page, the clicked button, and
// the page the click must reach.
struct Move {
    K fProject;
    P fFrom;
    TWizardButton fButton;
    P fTo;
    // Next on the page reached.
    bool fNextThere;
};

// Page x button x open project -> page reached and its Next button. Without a
// project object the wizard's order applies.
const Move kMoves[] = {
    {K::WithImports, P::Welcome, TWizardButton::Next, P::Overview, true},
    {K::None, P::Overview, TWizardButton::Back, P::Welcome, true},
    // Page 2 forward needs an open, connected project.
    {K::None, P::Overview, TWizardButton::Next, P::Overview, true},
    {K::Unconnected, P::Overview, TWizardButton::Next, P::Overview, true},
    {K::WithoutImports, P::Overview, TWizardButton::Next, P::Datasource, false},
    {K::WithImports, P::Overview, TWizardButton::Next, P::ImportFiles, true},
    {K::None, P::ImportFiles, TWizardButton::Next, P::Datasource, false},
    {K::WithoutImports, P::ImportFiles, TWizardButton::Next, P::Datasource, false},
    {K::WithImports, P::ImportFiles, TWizardButton::Next, P::DedupOptions, true},
    {K::WithImports, P::ImportFiles, TWizardButton::Back, P::Overview, true},
    // Entering page 4 without a preview leaves Next off, imports or not.
    {K::WithImports, P::Datasource, TWizardButton::Back, P::ImportFiles, true},
    {K::WithoutImports, P::Datasource, TWizardButton::Back, P::Overview, true},
    {K::None, P::Datasource, TWizardButton::Back, P::ImportFiles, true},
    {K::WithImports, P::DedupOptions, TWizardButton::Back, P::ImportFiles, true},
    {K::WithoutImports, P::DedupOptions, TWizardButton::Back, P::Overview, true},
    {K::Unconnected, P::DedupOptions, TWizardButton::Back, P::Overview, true},
    {K::None, P::DedupOptions, TWizardButton::Back, P::Datasource, false},
    {K::WithImports, P::DedupOptions, TWizardButton::Next, P::Dedup, true},
    {K::WithImports, P::Dedup, TWizardButton::Next, P::Export, false},
    {K::WithImports, P::Export, TWizardButton::Next, P::Export, false},
    {K::WithImports, P::Export, TWizardButton::Back, P::Dedup, true},
};

// Each move gets a fresh environment with one projects row, so the projects page has a project to
// select.
TEST(MainFormNavigation, ButtonsLeadWhereTheOpenProjectSays) {
    for (const Move &move : kMoves) {
        SCOPED_TRACE(testing::Message() << "project " << int(move.fProject) << ", page " << int(move.fFrom)
                                        << ", button " << int(move.fButton));
        UiTestEnvironment environment;
        AddProjectRows(1);
        FakeUiServices services;
        TMainForm window(services);
        window.SetDedupDatabase(MakeProject(move.fProject, environment.Root() + QStringLiteral("/p.sdb")));
        // The start page is set directly, so only the handling of the single clicked button is
        // tested.
        window.Wizard().SetActivePage(move.fFrom);
        window.Wizard().Button(move.fButton)->click();
        EXPECT_EQ(window.Wizard().ActivePage(), move.fTo);
        EXPECT_EQ(window.Wizard().IsButtonEnabled(move.fTo, TWizardButton::Next), move.fNextThere);
        // No move may show a dialog, including refused moves such as Next on Overview without a
        // connected project.
        EXPECT_TRUE(services.fMessages.empty());
    }
}

TEST(MainFormNavigation, LeavingTheProjectsPageLogsTheChosenProject) {
    UiTestEnvironment environment;
    AddProjectRows(2);
    FakeUiServices services;
    TMainForm window(services);
    window.SetDedupDatabase(MakeProject(K::WithImports, environment.Root() + QStringLiteral("/p.sdb")));
    // Last() selects the second of the two rows, so the log must name projekt2.sdb and not the
    // first project.
    window.ProjectDatabase()->Projects().Last();
    window.Wizard().SetActivePage(P::Overview);
    window.Wizard().Button(TWizardButton::Next)->click();
    EXPECT_EQ(GetMessageServer()->GetItem(0)->Caption(),
              QStringLiteral("Datenbank \"%1\" ausgewählt").arg(window.ProjectDatabase()->Filename()));
    EXPECT_TRUE(window.ProjectDatabase()->Filename().endsWith(QStringLiteral("projekt2.sdb")));
}

TEST(MainFormNavigation, PageFourNextFollowsTheProjectsImports) {
    for (const K kind : {K::None, K::Unconnected, K::WithoutImports, K::WithImports}) {
        SCOPED_TRACE(int(kind));
        UiTestEnvironment environment;
        FakeUiServices services;
        TMainForm window(services);
        window.SetDedupDatabase(MakeProject(kind, environment.Root() + QStringLiteral("/p.sdb")));
        // Page 4's Next depends only on the project kind and is on only for a project with
        // imports.
        window.UpdatePageButtons(P::Datasource);
        EXPECT_EQ(window.Wizard().IsButtonEnabled(P::Datasource, TWizardButton::Next),
                  kind == K::WithImports);
        // Every page other than 2 and 4 is simply enabled.
        window.Wizard().SetButtonEnabled(P::Dedup, TWizardButton::Next, false);
        window.UpdatePageButtons(P::Dedup);
        EXPECT_TRUE(window.Wizard().IsButtonEnabled(P::Dedup, TWizardButton::Next));
    }
}

TEST(MainFormNavigation, NothingMovesWhileAnOperationRuns) {
    UiTestEnvironment environment;
    AddProjectRows(1);
    FakeUiServices services;
    TMainForm window(services);
    window.SetDedupDatabase(MakeProject(K::WithImports, environment.Root() + QStringLiteral("/p.sdb")));
    window.Wizard().SetActivePage(P::ImportFiles);
    TBusyGuard busy(window.BusyState());
    // While the busy guard lives, neither Next nor Back leaves ImportFiles.
    for (const TWizardButton button : {TWizardButton::Next, TWizardButton::Back}) {
        window.Wizard().Button(button)->click();
        EXPECT_EQ(window.Wizard().ActivePage(), P::ImportFiles);
    }
    int ran = 0;
    // RunAction refuses while busy: it returns false without calling the action, so ran stays 0.
    EXPECT_FALSE(window.RunAction([&] { ++ran; }));
    EXPECT_EQ(ran, 0);
}

TEST(MainFormNavigation, FailingActionReachesTheUserAndTheLogOnceAndTheWindowStaysUsable) {
    // In both cases the user sees the exception text once, as an error; the log holds exactly one
    // failure line, the exception text, or only the action's own line when it already logged the
    // failure.
    struct Case {
        const char *name;
        std::function<void()> action;
        QString logged;
    };
    const Case cases[] = {
        {"a failure", [] { throw std::runtime_error("Datei nicht gefunden"); },
         QStringLiteral("Datei nicht gefunden")},
        {"a failure the action logged itself",
         [] {
             // The action logs its own failure with msFailed before throwing, which must keep
             // RunAction from logging the exception text again.
             AddMessage(QStringLiteral("Export in Datei \"x.csv\" fehlgeschlagen: Datei nicht gefunden"), 0,
                        TADEMessageState::msFailed);
             throw std::runtime_error("Datei nicht gefunden");
         },
         QStringLiteral("Export in Datei \"x.csv\" fehlgeschlagen: Datei nicht gefunden")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        UiTestEnvironment environment;
        FakeUiServices services;
        TMainForm window(services);
        const MessageLogProbe log;
        EXPECT_FALSE(window.RunAction(c.action));
        ASSERT_EQ(services.fMessages.size(), 1U);
        EXPECT_EQ(services.fMessages[0].fText, QStringLiteral("Datei nicht gefunden"));
        EXPECT_EQ(services.fMessages[0].fType, TMsgDlgType::Error);
        EXPECT_EQ(log.FailureLines(), QStringList{c.logged});
        // After the failure the window is no longer busy, and Next still moves from the start page
        // to Overview.
        EXPECT_FALSE(window.Busy());
        window.Wizard().Button(TWizardButton::Next)->click();
        EXPECT_EQ(window.Wizard().ActivePage(), P::Overview);
    }
}

} // namespace

namespace {

// A project that becomes write-protected while it is open: a save tells the
// write protection, not a lost disk, and the buttons still lead away, also
// when the refused save left the project unreadable (its journal cannot be
// played back into an unchangeable file).
TEST(MainFormNavigation, WriteProtectionWhileOpenIsNamedAndBackStillLeaves) {
    // backTo is the page reached by the second Back from page DedupOptions: Overview for an
    // unchangeable file, ImportFiles for a read-only folder.
    struct Fault {
        const char *name;
        std::function<std::unique_ptr<DiskFault>(const QString &aFile)> make;
        P backTo;
    };
    const Fault faults[] = {
        {"unchangeable file", [](const QString &aFile) { return DiskFault::Unchangeable(aFile); },
         P::Overview},
        {"read-only folder",
         [](const QString &aFile) { return DiskFault::ReadOnly(QFileInfo(aFile).absolutePath()); },
         P::ImportFiles},
    };
    for (const Fault &fault : faults) {
        SCOPED_TRACE(fault.name);
        UiTestEnvironment environment;
        AddProjectRows(1);
        FakeUiServices services;
        TMainForm window(services);
        const QString folder = environment.Root() + QStringLiteral("/schutz");
        QDir().mkpath(folder);
        const QString file = folder + QStringLiteral("/p.sdb");
        // The project is opened before the fault is made, so the protection arrives while the
        // project is open.
        window.SetDedupDatabase(MakeProject(K::WithImports, file));
        window.Wizard().SetActivePage(P::DedupOptions);
        std::unique_ptr<DiskFault> protection = fault.make(file);
        // A null fault means it cannot be set without the needed rights; the case is reported and
        // skipped.
        if (!protection) {
            std::cerr << fault.name << ": not available without the right to set it" << std::endl;
            continue;
        }

        const MessageLogProbe log;
        // Choosing another precision saves the project, and that save is refused under the fault.
        window.DedupOptionsPage().PrecisionButton(-3)->click();
        ASSERT_FALSE(services.fMessages.empty()) << "the refused save is told";
        // Next, then two Backs, must each still reach their page despite the refused save.
        const std::pair<TWizardButton, P> steps[] = {
            {TWizardButton::Next, P::Dedup},
            {TWizardButton::Back, P::DedupOptions},
            {TWizardButton::Back, fault.backTo},
        };
        for (const auto &[button, to] : steps) {
            window.Wizard().Button(button)->click();
            EXPECT_EQ(window.Wizard().ActivePage(), to);
        }
        // Every message names the file and the write protection, never another cause.
        for (const FakeUiServices::Message &message : services.fMessages) {
            EXPECT_TRUE(message.fText.contains(QStringLiteral("\"%1\" kann nicht geändert werden").arg(file)))
                << message.fText.toStdString();
            EXPECT_TRUE(message.fText.contains(QStringLiteral("schreibgeschützt")))
                << message.fText.toStdString();
        }
        // Each message stands in the log as well, once.
        QStringList told;
        for (const FakeUiServices::Message &message : services.fMessages)
            told << message.fText;
        // The failure lines must equal the messages in order, so each one is logged exactly once.
        EXPECT_EQ(log.FailureLines(), told);

        // Writable again: the choice is kept without a word.
        protection.reset();
        services.fMessages.clear();
        window.Wizard().SetActivePage(P::DedupOptions);
        window.DedupOptionsPage().PrecisionButton(-2)->click();
        // The streamed front() is evaluated only when the check fails, that is, when a message
        // exists, so it never reads from an empty list.
        EXPECT_TRUE(services.fMessages.empty()) << services.fMessages.front().fText.toStdString();
    }
}

} // namespace
