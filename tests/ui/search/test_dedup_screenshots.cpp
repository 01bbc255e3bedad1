// ctest-labels: threads no-asan no-tsan
// Pictures of the options page, the run page before, during and after a
// search, the keep-or-delete question and the matrix editor, kept as test
// artefacts (under xvfb-run with QT_QPA_PLATFORM=xcb for real fonts); every
// caption must fit its widget.

#include "fake_ui_services.h"
#include "planted_project.h"
#include "program/main_form.h"
#include "project/dedup_database.h"
#include "search/dedup_options_page.h"
#include "search/dedup_page.h"
#include "search/dub_matrix_dlg.h"
#include "search/ovrride_dub_dlg.h"
#include "settings/project_database.h"
#include "shell/wizard_frame.h"
#include "ui_test_environment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// Captions wider than their widget (cut off on screen).
QStringList Clipped(const QWidget &aRoot) {
    // Collects the caption of every widget under aRoot that asks for more width than it has, so
    // one failure lists all the cut texts.
    QStringList clipped;
    for (const QWidget *widget : aRoot.findChildren<QWidget *>()) {
        // Hidden widgets have no meaningful width, so they are skipped.
        if (!widget->isVisible())
            continue;
        QString text;
        // Word-wrapping labels are left out, since they break their text over several lines rather
        // than cutting it; only single-line labels and buttons are measured.
        if (const auto *label = qobject_cast<const QLabel *>(widget); label && !label->wordWrap())
            text = label->text();
        else if (const auto *button = qobject_cast<const QAbstractButton *>(widget))
            text = button->text();
        // For example, a button whose size hint is 120 px wide but which is laid out at 100 px is
        // reported; widgets with an empty caption never are.
        if (!text.isEmpty() && widget->sizeHint().width() > widget->width())
            clipped << text;
    }
    return clipped;
}

void Keep(QWidget &aWidget, const QString &aName) {
    // Clipped and grab both run after SettleWindow, so the check and the picture see the widget in
    // the same state.
    SettleWindow(aWidget);
    // gtest builds the streamed message only when the expectation fails, so the second Clipped
    // call runs just then, to name the cut captions.
    EXPECT_TRUE(Clipped(aWidget).isEmpty())
        << aName.toStdString() << ": " << Clipped(aWidget).join(QStringLiteral(" | ")).toStdString();
    // The picture is saved as ScreenshotFolder()/aName.png; a failed save fails the test but does
    // not stop it.
    EXPECT_TRUE(aWidget.grab().save(ScreenshotFolder() + u'/' + aName + QStringLiteral(".png")));
}

TEST(DedupScreenshots, OptionsRunAndMatrixEditor) {
    UiTestEnvironment environment;
    FakeUiServices services;
    TMainForm window(services);
    const QString file = environment.Root() + QStringLiteral("/bilder.sdb");
    CreatePlantedProject(file, 20000);
    auto project = std::make_unique<TDedupDatabase>();
    // Every later picture needs an open project, so a failed open stops the test here.
    ASSERT_TRUE(project->OpenDatabase(file));
    window.SetDedupDatabase(std::move(project));
    window.show();

    window.Wizard().SetActivePage(TWizardPageId::DedupOptions);
    Keep(window, QStringLiteral("dedup_options_page"));
    window.DedupOptionsPage().SetExtendedOptionsVisible(true);
    Keep(window, QStringLiteral("dedup_options_page_extended"));
    // The extended options are hidden again so that later pictures show the page as it normally
    // opens.
    window.DedupOptionsPage().SetExtendedOptionsVisible(false);
    window.DedupOptionsPage().SearchEnvEdit()->setText(QStringLiteral("10"));
    window.DedupOptionsPage().WindowCountEdit()->setText(QStringLiteral("10"));

    window.Wizard().SetActivePage(TWizardPageId::Dedup);
    TDedupPage &page = window.DedupPage();
    Keep(window, QStringLiteral("dedup_page_before"));
    bool during = false;
    // A zero-interval timer fires each time the event loop is idle, which lets the test act while
    // the search started by the click is still running.
    QTimer probe;
    probe.setInterval(0);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        // The during flag limits this to one picture, taken the first time the page runs with the
        // second pass bar above 0.
        if (!during && page.Running() && page.PassBar(TDedupPage::psIndex2)->value() > 0) {
            during = true;
            Keep(window, QStringLiteral("dedup_page_during"));
        }
    });
    probe.start();
    // The code below treats the search as over once click() returns: the probe stops and the
    // after-picture follows.
    page.StartButton()->click();
    probe.stop();
    // Fails when the event loop never ran while the search showed progress, so no during-picture
    // exists.
    EXPECT_TRUE(during);
    Keep(window, QStringLiteral("dedup_page_after"));

    TOvrrideDubDlg question(&window);
    question.show();
    // The keep-or-delete question is only shown without being run, so the test gets its picture
    // without waiting for an answer.
    Keep(question, QStringLiteral("ovrride_dub_dlg"));

    ASSERT_NE(window.ProjectDatabase(), nullptr);
    // Answers the text prompt that the matrix editor may raise.
    services.fTexts = {QStringLiteral("Eigene Matrix")};
    // Stands in for the editor's modal run: it adds a column, takes the picture and rejects, so
    // nothing is written to the projects database.
    services.fDialogHandler = [](QDialog &aDialog) {
        auto &editor = static_cast<TDubMatrixDlg &>(aDialog);
        editor.AddColumnButton()->click();
        editor.show();
        Keep(editor, QStringLiteral("dub_matrix_dlg"));
        return int(QDialog::Rejected);
    };
    TDubMatrixDlg editor(services, &window);
    // No matrix is passed as the preselected one.
    editor.RunDialog(window.ProjectDatabase()->Database(), nullptr);
}

} // namespace
