// ctest-labels: no-asan no-tsan
// The window opens the encrypted projects database: SQLCipher cannot be loaded under the sanitizers.
// Pictures of every page and of the cancel dialog for a person to look at,
// kept in the build tree; run under xvfb-run with QT_QPA_PLATFORM=xcb, once
// as is and once with QT_SCALE_FACTOR=2. Checked here: no text is cut off.
#include "common/cancel_dialog.h"
#include "fake_ui_services.h"
#include "main_window_fixture.h"
#include "messages/ade_message_server.h"
#include "program/main_form.h"
#include "shell/file_dialog.h"
#include "shell/message_list.h"
#include "shell/qt_translations.h"
#include "shell/wizard_frame.h"
#include "ui_test_environment.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QScreen>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Builds a folder name from the platform and QT_SCALE_FACTOR, which defaults to "1". For example,
// "main_window_xcb_scale2" under xcb at scale 2. The folder is created if missing.
QString ScaleFolder() {
    const QString scale = qEnvironmentVariableIsSet("QT_SCALE_FACTOR")
                              ? qEnvironmentVariable("QT_SCALE_FACTOR")
                              : QStringLiteral("1");
    const QString folder =
        ScreenshotFolder() +
        QStringLiteral("/main_window_%1_scale%2").arg(QGuiApplication::platformName(), scale);
    QDir().mkpath(folder);
    return folder;
}

// Every shown label and button of aRoot has the room its text needs.
void ExpectNothingClipped(QWidget &aRoot, const QString &aWhere) {
    // Hidden or empty labels are skipped. A wrapped label must be tall enough for its text at its
    // current width. Any other label must be at least as wide as its minimum size hint.
    for (QLabel *label : aRoot.findChildren<QLabel *>()) {
        if (!label->isVisible() || label->text().isEmpty())
            continue;
        // Only the first 40 characters of the text go into the failure message.
        const QString name = aWhere + QStringLiteral(": ") + label->text().left(40);
        if (label->wordWrap())
            EXPECT_LE(label->heightForWidth(label->contentsRect().width()), label->contentsRect().height())
                << name.toStdString();
        else
            EXPECT_GE(label->width(), label->minimumSizeHint().width()) << name.toStdString();
    }
    // Buttons get the same width check, and hidden buttons or buttons without text are skipped.
    for (QAbstractButton *button : aRoot.findChildren<QAbstractButton *>()) {
        if (!button->isVisible() || button->text().isEmpty())
            continue;
        EXPECT_GE(button->width(), button->minimumSizeHint().width())
            << (aWhere + QStringLiteral(": ") + button->text()).toStdString();
    }
}

// Five rounds of event processing come before SettleWindow, so that queued layout work is done
// when the widgets are measured.
void Settle(QWidget &aWindow) {
    for (int i = 0; i < 5; ++i)
        QApplication::processEvents();
    SettleWindow(aWindow);
}

TEST(Screenshots, EveryPageAndTheCancelDialog) {
    UiTestEnvironment environment;
    AddProjectRows(2);
    FakeUiServices services;
    TMainForm window(services);
    // The log entry gives the message list a first row, whose time column must fit its text.
    window.AddLogMessage(QStringLiteral("Import \"Kunden 2024.csv\" abgeschlossen: 12.345 Adressen"));
    window.show();
    Settle(window);
    const QString time = window.MessageList().topLevelItem(0)->text(0);
    EXPECT_GE(window.MessageList().columnWidth(0),
              window.MessageList().fontMetrics().horizontalAdvance(time));
    const QString folder = ScaleFolder();
    // Visits each page id from Welcome to Export inclusive and saves each page as page<id>.png
    // after the clipping check.
    for (int id = int(TWizardPageId::Welcome); id <= int(TWizardPageId::Export); ++id) {
        const auto page = TWizardPageId(id);
        window.Wizard().SetActivePage(page);
        Settle(window);
        const QString name = QStringLiteral("page%1").arg(id);
        ExpectNothingClipped(window, name);
        EXPECT_TRUE(window.grab().save(folder + QStringLiteral("/%1.png").arg(name)));
    }

    // Shown without blocking so it can be measured and grabbed, then closed.
    TCancelDialog dialog(&window);
    dialog.ShowNonBlockingModal();
    Settle(dialog);
    ExpectNothingClipped(dialog, QStringLiteral("cancel dialog"));
    EXPECT_TRUE(dialog.grab().save(folder + QStringLiteral("/cancel_dialog.png")));
    dialog.CloseDialog();
}

TEST(Screenshots, TheOpenDialogInGerman) {
    // The translator is installed before the dialog is built, so the dialog's labels come out in
    // German, such as "Suchen in:".
    const std::unique_ptr<QTranslator> german = QtGermanTranslator();
    ASSERT_NE(german, nullptr);
    QApplication::installTranslator(german.get());
    UiTestEnvironment environment;
    const std::unique_ptr<QFileDialog> dialog =
        MakeFileDialog(nullptr, TFileDialogKind::Open, QStringLiteral("Importdatei auswählen"),
                       environment.TempDir(), QStringLiteral("Textdateien (*.txt *.csv);;Alle Dateien (*)"));
    dialog->show();
    Settle(*dialog);
    QStringList labels;
    for (const QLabel *label : dialog->findChildren<QLabel *>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("Suchen in:"))) << labels.join(u'|').toStdString();
    ExpectNothingClipped(*dialog, QStringLiteral("open dialog"));
    const auto *places = dialog->findChild<QListView *>(QStringLiteral("sidebar"));
    ASSERT_NE(places, nullptr);
    // The sidebar's viewport must be as wide as its widest place entry.
    EXPECT_GE(places->viewport()->width(), places->sizeHintForColumn(0)) << "the places are cut off";
    EXPECT_TRUE(dialog->grab().save(ScaleFolder() + QStringLiteral("/open_dialog.png")));
}

TEST(Screenshots, FixedClientAreaWhereTheScreenHasRoom) {
    UiTestEnvironment environment;
    FakeUiServices services;
    TMainForm window(services);
    window.show();
    Settle(window);
    const QRect screen = window.screen()->availableGeometry();
    const QWidget *client = window.centralWidget();
    // Only a screen of at least 900×800 is expected to give the fixed 844×692 client area and a
    // window whose minimum and maximum sizes are equal. Smaller screens must leave the window free
    // to change height.
    if (screen.width() >= 900 && screen.height() >= 800) {
        EXPECT_EQ(client->size(), QSize(844, 692));
        EXPECT_EQ(window.minimumSize(), window.maximumSize());
    } else {
        EXPECT_LT(window.minimumSize().height(), window.maximumSize().height());
    }
}

} // namespace
