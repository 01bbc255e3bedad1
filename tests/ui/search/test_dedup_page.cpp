// ctest-labels: threads no-asan no-tsan
// The run page on a project with planted duplicates, through the real search:
// cancelling from inside the search's callback, what stays refused while it
// runs, a run to its end, the keep-or-delete question and the stored options.

#include "disk_faults.h"
#include "fake_ui_services.h"
#include "message_log_probe.h"
#include "messages/ade_message_data.h"
#include "messages/ade_message_server.h"
#include "planted_project.h"
#include "program/main_form.h"
#include "project/dedup_database.h"
#include "project/vt_state_manager.h"
#include "search/dedup_options_page.h"
#include "search/dedup_page.h"
#include "shell/wizard_frame.h"
#include "sqlite_cli.h"
#include "ui_test_environment.h"

#include <QAccessible>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

#include <ostream>

// Readable failures of QString comparisons.
void PrintTo(const QString &aText, std::ostream *aOut) {
    *aOut << '"' << aText.toStdString() << '"';
}

namespace {

const QString cCancelQuestion = QStringLiteral("Möchten Sie die Deduplizierung abbrechen?");
const QString cCanceled = QStringLiteral("Deduplizierung wurde abgebrochen!");
const QString cDone = QStringLiteral("Deduplizierung wurde beendet!");

class DedupPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        fFile = fEnvironment.Root() + QStringLiteral("/planted.sdb");
        fPlanted = CreatePlantedProject(fFile, 20000);
        OpenProject();
        // A small search environment and window count, so many callbacks come,
        // and each lets the probes in: the search is over in a few keep-alive
        // intervals on a quiet machine.
        Page().SetKeepAliveInterval(0);
        Options().SearchEnvEdit()->setText(QStringLiteral("10"));
        Options().WindowCountEdit()->setText(QStringLiteral("10"));
        Options().PrecisionButton(-2)->setChecked(true);
        fWindow.Wizard().SetActivePage(TWizardPageId::Dedup);
        Page().PassBox(TDedupPage::psPhone)->setChecked(true);
        Page().PassBox(TDedupPage::psEMail)->setChecked(true);
    }
    void OpenProject() {
        // A project file is open once at a time: the window lets go of it first.
        fWindow.SetDedupDatabase(nullptr);
        auto project = std::make_unique<TDedupDatabase>();
        ASSERT_TRUE(project->OpenDatabase(fFile));
        fWindow.SetDedupDatabase(std::move(project));
    }

    TDedupPage &Page() const { return fWindow.DedupPage(); }
    TDedupOptionsPage &Options() const { return fWindow.DedupOptionsPage(); }
    QString State(int aID) const { return fWindow.DedupDatabase()->State()->GetValueAsString(aID); }
    bool Navigable() const {
        for (TWizardButton button : {TWizardButton::Back, TWizardButton::Next, TWizardButton::Cancel})
            if (!fWindow.Wizard().Button(button)->isEnabled())
                return false;
        return true;
    }

    // Clicks the start button; aProbe runs from inside the search's callbacks
    // (the window processes its events there) for as long as the search runs.
    void Start(const std::function<void()> &aProbe = {}) {
        QTimer probe;
        probe.setInterval(0);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            if (Page().Running() && aProbe)
                aProbe();
        });
        probe.start();
        fServices.fMessages.clear();
        Page().StartButton()->click();
    }
    QString LastMessage() const {
        return fServices.fMessages.empty() ? QString() : fServices.fMessages.back().fText;
    }

    UiTestEnvironment fEnvironment;
    FakeUiServices fServices;
    TMainForm fWindow{fServices};
    QString fFile;
    TPlantedGroups fPlanted;
};

TEST_F(DedupPageTest, CancelFromInsideTheSearchThenARunToTheEnd) {
    // "Nein" once pass 1 has begun lets the search go on; "Ja" at the next
    // callback that lets events through stops it.
    fServices.fAnswers = {TModalResult::No, TModalResult::Yes};
    int asked = 0;
    bool refused = true;
    Start([&] {
        refused = refused && fWindow.Busy() && !Navigable() && !fWindow.RunAction([] {}) &&
                  !fWindow.close() && !Page().PassBox(TDedupPage::psIndex3)->isEnabled() &&
                  QApplication::overrideCursor() &&
                  Page().StartButton()->text() == QStringLiteral("Deduplizierung abbrechen");
        if (asked < 2 && (asked == 1 || Page().PassBar(TDedupPage::psIndex1)->value() > 0)) {
            ++asked;
            Page().StartButton()->click();
        }
    });
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(refused);
    // The refused close box said where the search is cancelled.
    EXPECT_FALSE(fServices.MessageTexts()
                     .filter(QStringLiteral("Mit \"Deduplizierung abbrechen\" auf der Seite"))
                     .isEmpty());
    EXPECT_EQ(fServices.MessageTexts().count(cCancelQuestion), 2);
    EXPECT_EQ(LastMessage(), cCanceled);
    EXPECT_EQ(MarkedRows(fFile), 0);
    EXPECT_EQ(State(sidSearchStatus), QStringLiteral("abgebrochen"));
    EXPECT_EQ(Page().ResultLabel(TDedupPage::rsState)->text(), QStringLiteral("abgebrochen"));
    EXPECT_LT(Page().PassBar(TDedupPage::psEMail)->value(), Page().PassBar(TDedupPage::psEMail)->maximum());

    // Idle again: everything that was refused comes back.
    EXPECT_FALSE(fWindow.Busy());
    EXPECT_TRUE(Navigable());
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Page().StartButton()->text(), QStringLiteral("Deduplizierung starten"));
    EXPECT_TRUE(Page().PassBox(TDedupPage::psIndex3)->isEnabled());
    EXPECT_TRUE(Page().ShowDuplicatesButton()->isEnabled());
    EXPECT_TRUE(Page().CanStart());

    // While the search runs (until its end time shows) the status is the
    // run's own, not the one before.
    QStringList statesSeen;
    const int logged = GetMessageServer()->Count();
    Start([&] {
        const QString state = Page().ResultLabel(TDedupPage::rsState)->text();
        if (Page().PassBar(TDedupPage::psIndex1)->value() > 0 &&
            Page().ResultLabel(TDedupPage::rsEndAt)->text().isEmpty() && !statesSeen.contains(state))
            statesSeen << state;
    });
    EXPECT_EQ(statesSeen, QStringList{QStringLiteral("aktiv")});
    EXPECT_EQ(LastMessage(), cDone);
    // Each of the five passes ends its log line with all the addresses it went
    // through, never with the last progress figure before its end.
    QStringList passLines;
    for (int i = GetMessageServer()->Count() - logged - 1; i >= 0; --i)
        if (const QString caption = GetMessageServer()->GetItem(i)->Caption();
            caption.contains(QStringLiteral("Adressen bearbeitet")))
            passLines << caption;
    ASSERT_EQ(passLines.size(), 5) << passLines.join(u'|').toStdString();
    for (const QString &line : passLines)
        EXPECT_TRUE(line.startsWith(QStringLiteral("20.011 Adressen bearbeitet"))) << line.toStdString();
    EXPECT_EQ(MarkedGroups(fFile), fPlanted);
    EXPECT_EQ(State(sidSearchStatus), QStringLiteral("durchgeführt"));
    EXPECT_EQ(State(sidHeadCount), QStringLiteral("5"));
    EXPECT_EQ(State(sidDupCount), QStringLiteral("6"));
    EXPECT_EQ(State(sidAddressCount), QStringLiteral("20.011"));
    const std::pair<TDedupPage::TPass, TvtStateID> passes[] = {{TDedupPage::psIndex1, sidDupsIndex1},
                                                               {TDedupPage::psIndex2, sidDupsIndex2},
                                                               {TDedupPage::psIndex3, sidDupsIndex3},
                                                               {TDedupPage::psPhone, sidDupsPhone},
                                                               {TDedupPage::psEMail, sidDupsEMail}};
    for (const auto &[pass, id] : passes) {
        EXPECT_EQ(Page().PassCount(pass)->text(), State(id)) << pass;
        EXPECT_EQ(Page().PassBar(pass)->value(), Page().PassBar(pass)->maximum()) << pass;
    }
    const std::pair<TDedupPage::TResult, TvtStateID> results[] = {
        {TDedupPage::rsState, sidSearchStatus}, {TDedupPage::rsAddrCount, sidAddressCount},
        {TDedupPage::rsStartAt, sidStartedAt},  {TDedupPage::rsEndAt, sidEndedAt},
        {TDedupPage::rsHeadIDs, sidHeadCount},  {TDedupPage::rsDubIDs, sidDupCount},
        {TDedupPage::rsDuration, sidDuration}};
    for (const auto &[result, id] : results)
        EXPECT_EQ(Page().ResultLabel(result)->text(), State(id)) << result;
    EXPECT_TRUE(Navigable());
}

TEST_F(DedupPageTest, AFailedSearchIsToldAndStandsInTheLogOnce) {
    // The project file turns unchangeable before the search (its options
    // cannot be stored) or while it runs (its marks cannot be written).
    for (const bool whileRunning : {false, true}) {
        SCOPED_TRACE(whileRunning ? "while it runs" : "before it starts");
        std::unique_ptr<DiskFault> fault;
        if (!whileRunning) {
            fault = DiskFault::Unchangeable(fFile);
            if (!fault)
                GTEST_SKIP() << "an unchangeable file needs the right to set its attribute";
        }
        const MessageLogProbe log;
        Start([&] {
            if (!fault)
                fault = DiskFault::Unchangeable(fFile);
        });
        ASSERT_TRUE(fault);
        EXPECT_TRUE(LastMessage().contains(QStringLiteral("schreibgeschützt")))
            << LastMessage().toStdString();
        EXPECT_EQ(log.FailureLines(), QStringList{LastMessage()});
        EXPECT_FALSE(fWindow.Busy());
        fault.reset();
        OpenProject();
    }
}

TEST_F(DedupPageTest, EarlierMarksAreKeptDeletedOrLeftAloneOnAbbruch) {
    Start();
    ASSERT_EQ(LastMessage(), cDone);
    const QString startedAt = State(sidStartedAt);
    const QString heads = Page().ResultLabel(TDedupPage::rsHeadIDs)->text();

    // "Abbruch": nothing starts, the earlier results and Next stay.
    fServices.fDialogHandler = [](QDialog &) { return int(QDialog::Rejected); };
    Start();
    EXPECT_EQ(fServices.fDialogTitles, QStringList{QStringLiteral("Abfrage")});
    EXPECT_TRUE(fServices.fMessages.empty());
    EXPECT_EQ(State(sidStartedAt), startedAt);
    EXPECT_EQ(State(sidSearchStatus), QStringLiteral("durchgeführt"));
    EXPECT_EQ(Page().ResultLabel(TDedupPage::rsHeadIDs)->text(), heads);
    EXPECT_EQ(MarkedGroups(fFile), fPlanted);
    EXPECT_TRUE(Navigable());
    EXPECT_FALSE(fWindow.Busy());

    // Deleting the marks first, with only the phone pass: its group alone is marked.
    fServices.fDialogHandler = [](QDialog &aDialog) {
        aDialog.findChild<QRadioButton *>(QStringLiteral("rbDelDublicates"))->setChecked(true);
        return int(QDialog::Accepted);
    };
    for (const TDedupPage::TPass pass :
         {TDedupPage::psIndex1, TDedupPage::psIndex2, TDedupPage::psIndex3, TDedupPage::psEMail})
        Page().PassBox(pass)->setChecked(false);
    Start();
    EXPECT_EQ(LastMessage(), cDone);
    EXPECT_EQ(MarkedGroups(fFile), (TPlantedGroups{{8, 9}}));
}

TEST_F(DedupPageTest, OptionsAreStoredAtTheStartAndRestoredWithTheProject) {
    Options().ModeButton(TAddressDeDUBMode::admCompanyOnly)->setChecked(true);
    Options().ConcatFieldsBox()->setChecked(true);
    Options().PrecisionButton(-3)->setChecked(true);
    Page().PassBox(TDedupPage::psIndex2)->setChecked(false);
    Page().PassBox(TDedupPage::psEMail)->setChecked(false);
    Options().SearchEnvEdit()->setText(QStringLiteral("5")); // runs with 10
    Start();
    ASSERT_EQ(LastMessage(), cDone);
    EXPECT_EQ(fWindow.DedupDatabase()->AddressMode(), TAddressDeDUBMode::admLastnameCompany);
    EXPECT_EQ(fWindow.DedupDatabase()->SearchEnv(), 10);

    // Other choices on screen while no project is open (every change to an
    // open project is kept at once), then the project is opened again.
    fWindow.SetDedupDatabase(nullptr);
    Options().ModeButton(TAddressDeDUBMode::admCustomer)->setChecked(true);
    Options().ConcatFieldsBox()->setChecked(false);
    Options().PrecisionButton(-1)->setChecked(true);
    Page().PassBox(TDedupPage::psIndex2)->setChecked(true);
    OpenProject();
    Options().LoadDedupOptions();
    EXPECT_TRUE(Options().ModeButton(TAddressDeDUBMode::admCompanyOnly)->isChecked());
    EXPECT_TRUE(Options().ConcatFieldsBox()->isChecked());
    EXPECT_EQ(Options().GetAddressMode(), TAddressDeDUBMode::admLastnameCompany);
    EXPECT_TRUE(Options().PrecisionButton(-3)->isChecked());
    const bool expected[] = {true, false, true, true, false};
    for (int pass = 0; pass < TDedupPage::psCount; ++pass)
        EXPECT_EQ(Page().PassBox(TDedupPage::TPass(pass))->isChecked(), expected[pass]) << pass;
}

TEST_F(DedupPageTest, AChoiceTheProjectCannotStoreIsTakenBack) {
    // Every choice a project keeps, on both pages, as shown.
    std::vector<QAbstractButton *> choices{Options().ConcatFieldsBox()};
    for (const TAddressDeDUBMode mode :
         {TAddressDeDUBMode::admCustomer, TAddressDeDUBMode::admCompanyOnly,
          TAddressDeDUBMode::admCompanyCustomer, TAddressDeDUBMode::admLastnameOnly})
        choices.push_back(Options().ModeButton(mode));
    for (const int matrix : {-1, -2, -3})
        choices.push_back(Options().PrecisionButton(matrix));
    for (int pass = 0; pass < TDedupPage::psCount; ++pass)
        choices.push_back(Page().PassBox(TDedupPage::TPass(pass)));
    const auto shown = [&] {
        QString checked;
        for (const QAbstractButton *choice : choices)
            checked += choice->isChecked() ? u'1' : u'0';
        return checked;
    };
    const auto stored = [this] {
        return SqliteCli(fFile, QStringLiteral("SELECT * FROM PROJECTSTATE ORDER BY 1"));
    };
    const QString shownBefore = shown();
    const QString storedBefore = stored();
    ASSERT_TRUE(Options().PrecisionButton(-2)->isChecked());

    struct Case {
        const char *name;
        QAbstractButton *choice;
    };
    const Case cases[] = {
        {"Niedrige Ähnlichkeit", Options().PrecisionButton(-3)},
        {"Haushaltserkennung", Options().ModeButton(TAddressDeDUBMode::admLastnameOnly)},
        {"Firmen und Nachnamenfelder vereinigen", Options().ConcatFieldsBox()},
        {"Sortierung 2 off", Page().PassBox(TDedupPage::psIndex2)},
        {"Telefon off", Page().PassBox(TDedupPage::psPhone)},
    };
    std::unique_ptr<DiskFault> fault = DiskFault::Unchangeable(fFile);
    if (!fault)
        GTEST_SKIP() << "an unchangeable file needs the right to set its attribute";
    fWindow.resize(844, 692);
    fWindow.show();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fServices.fMessages.clear();
        const MessageLogProbe log;
        c.choice->click();
        ASSERT_EQ(fServices.fMessages.size(), 1u);
        EXPECT_TRUE(LastMessage().contains(QStringLiteral("schreibgeschützt")))
            << LastMessage().toStdString();
        EXPECT_EQ(log.FailureLines(), QStringList{LastMessage()});
        EXPECT_EQ(shown(), shownBefore);
        EXPECT_EQ(Options().GetAddressMode(), TAddressDeDUBMode::admCustomer);
    }
    fWindow.Wizard().SetActivePage(TWizardPageId::DedupOptions);
    QApplication::processEvents();
    EXPECT_TRUE(fWindow.grab().save(ScreenshotFolder() + QStringLiteral("/dedup_options_refused.png")));
    fault.reset();
    EXPECT_EQ(stored(), storedBefore);

    // Opened again, the project shows what it held all along.
    OpenProject();
    Options().LoadDedupOptions();
    EXPECT_EQ(shown(), shownBefore);
}

TEST(DedupOptions, ExtendedValuesFallBackAndNothingStoredGivesTheDefaults) {
    UiTestEnvironment environment;
    FakeUiServices services;
    TMainForm window(services);
    TDedupOptionsPage &options = window.DedupOptionsPage();
    struct Case {
        const char *fText;
        int fSearchEnv;
        int fWindowCount;
    };
    for (const Case &c : {Case{"", 25, 100}, Case{"abc", 25, 100}, Case{"5", 10, 10}, Case{" 40 ", 40, 40}}) {
        options.SearchEnvEdit()->setText(QString::fromUtf8(c.fText));
        options.WindowCountEdit()->setText(QString::fromUtf8(c.fText));
        EXPECT_EQ(options.SearchEnv(), c.fSearchEnv) << c.fText;
        EXPECT_EQ(options.WindowCount(), c.fWindowCount) << c.fText;
    }

    // A project with nothing stored: private addresses, sorted passes only,
    // the highest precision, whatever the project before had chosen.
    options.ModeButton(TAddressDeDUBMode::admLastnameOnly)->setChecked(true);
    options.PrecisionButton(-2)->setChecked(true);
    window.DedupPage().PassBox(TDedupPage::psIndex1)->setChecked(false);
    window.DedupPage().PassBox(TDedupPage::psPhone)->setChecked(true);
    auto project = std::make_unique<TDedupDatabase>();
    ASSERT_TRUE(project->OpenDatabase(environment.Root() + QStringLiteral("/leer.sdb")));
    window.SetDedupDatabase(std::move(project));
    options.LoadDedupOptions();
    EXPECT_EQ(options.GetAddressMode(), TAddressDeDUBMode::admCustomer);
    EXPECT_TRUE(options.PrecisionButton(-1)->isChecked());
    const bool expected[] = {true, true, true, false, false};
    for (int pass = 0; pass < TDedupPage::psCount; ++pass)
        EXPECT_EQ(window.DedupPage().PassBox(TDedupPage::TPass(pass))->isChecked(), expected[pass]) << pass;
}

// A screen reader sets a button through its toggle action, which clicks
// nothing: the choice is kept all the same, and restoring writes nothing.
TEST(DedupOptions, ChoicesMadeThroughTheAccessibilityActionAreKept) {
    UiTestEnvironment environment;
    FakeUiServices services;
    TMainForm window(services);
    TDedupOptionsPage &options = window.DedupOptionsPage();
    TDedupPage &run = window.DedupPage();
    const QString file = environment.Root() + QStringLiteral("/zugang.sdb");
    const auto open = [&](const QString &aFile) {
        auto project = std::make_unique<TDedupDatabase>();
        ASSERT_TRUE(project->OpenDatabase(aFile));
        window.SetDedupDatabase(std::move(project));
        options.LoadDedupOptions();
    };
    const auto toggle = [](QAbstractButton *aButton) {
        QAccessibleInterface *button = QAccessible::queryAccessibleInterface(aButton);
        ASSERT_NE(button, nullptr);
        ASSERT_NE(button->actionInterface(), nullptr);
        button->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    };
    open(file);
    toggle(options.PrecisionButton(-3));
    toggle(options.ModeButton(TAddressDeDUBMode::admCompanyOnly));
    toggle(options.ConcatFieldsBox());
    toggle(run.PassBox(TDedupPage::psPhone));
    ASSERT_TRUE(options.PrecisionButton(-3)->isChecked());

    // Another project, with nothing stored, takes the defaults and keeps
    // nothing of what the first one showed.
    const QString other = environment.Root() + QStringLiteral("/anderes.sdb");
    open(other);
    EXPECT_TRUE(options.PrecisionButton(-1)->isChecked());
    for (const TvtStateID id : {sidMatrix, sidModePrivate, sidModeCompanyOnly, sidConcatFields, sidUsePhone})
        EXPECT_FALSE(window.DedupDatabase()->State()->ExistsValue(id)) << id;

    open(file);
    EXPECT_TRUE(options.PrecisionButton(-3)->isChecked());
    EXPECT_EQ(options.GetAddressMode(), TAddressDeDUBMode::admLastnameCompany);
    EXPECT_TRUE(run.PassBox(TDedupPage::psPhone)->isChecked());
}

TEST(DedupRunPage, EnteringItFollowsTheOpenProject) {
    UiTestEnvironment environment;
    FakeUiServices services;
    TMainForm window(services);
    TDedupPage &page = window.DedupPage();
    window.Wizard().SetActivePage(TWizardPageId::Dedup);
    EXPECT_FALSE(page.StartButton()->isEnabled());
    EXPECT_FALSE(page.ShowDuplicatesButton()->isEnabled());
    EXPECT_FALSE(page.CanStart());

    // Once a project is open the buttons come back with the next visit.
    auto project = std::make_unique<TDedupDatabase>();
    ASSERT_TRUE(project->OpenDatabase(environment.Root() + QStringLiteral("/offen.sdb")));
    window.SetDedupDatabase(std::move(project));
    window.Wizard().SetActivePage(TWizardPageId::DedupOptions);
    window.Wizard().SetActivePage(TWizardPageId::Dedup);
    EXPECT_TRUE(page.StartButton()->isEnabled());
    EXPECT_TRUE(page.DubOverviewButton()->isEnabled());
    EXPECT_TRUE(page.CanStart());
}

} // namespace
