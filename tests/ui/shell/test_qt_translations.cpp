// ctest-labels: no-asan no-tsan
// The window opens the encrypted projects database: SQLCipher cannot be loaded under the sanitizers.
#include "fake_ui_services.h"
#include "main_window_fixture.h"
#include "program/main_form.h"
#include "shell/file_dialog.h"
#include "shell/qt_translations.h"
#include "ui_test_environment.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTemporaryDir>
#include <QTranslator>

#include <gtest/gtest.h>

namespace {

// Gathers the captions of the given labels for a membership check.
QStringList Texts(const QList<QLabel *> &aLabels) {
    QStringList texts;
    for (const QLabel *label : aLabels)
        texts << label->text();
    return texts;
}

TEST(QtGermanTexts, FileDialogAndEditMenuSpeakGerman) {
    const std::unique_ptr<QTranslator> german = QtGermanTranslator();
    // A null translator means Qt's German translation files could not be loaded; the test stops
    // there.
    ASSERT_NE(german, nullptr) << "Qt's German translations (qt6-translations-l10n) are missing";
    ASSERT_TRUE(QApplication::installTranslator(german.get()));

    // The dialog is built after the translator is installed, so its labels and buttons come up in
    // German.
    const std::unique_ptr<QFileDialog> dialog =
        MakeFileDialog(nullptr, TFileDialogKind::Open, QStringLiteral("Datei öffnen"), QDir::tempPath(),
                       QStringLiteral("CSV-Dateien (*.csv)"));
    const QStringList labels = Texts(dialog->findChildren<QLabel *>());
    for (const char *text : {"Suchen in:", "Datei&name:", "Dateien des Typs:"})
        EXPECT_TRUE(labels.contains(QString::fromUtf8(text)))
            << text << " in " << labels.join(u'|').toStdString();
    QStringList buttons;
    for (const QAbstractButton *button : dialog->findChildren<QAbstractButton *>())
        buttons << button->text();
    for (const char *text : {"&Öffnen", "Abbrechen"})
        EXPECT_TRUE(buttons.contains(QString::fromUtf8(text)))
            << text << " in " << buttons.join(u'|').toStdString();

    QLineEdit edit;
    const std::unique_ptr<QMenu> menu(edit.createStandardContextMenu());
    QStringList actions;
    for (const QAction *action : menu->actions())
        actions << action->text().section(u'\t', 0, 0);
    for (const char *text : {"&Rückgängig", "&Ausschneiden", "&Kopieren", "Einf&ügen"})
        EXPECT_TRUE(actions.contains(QString::fromUtf8(text)))
            << text << " in " << actions.join(u'|').toStdString();

    // Where the translations are missing, Qt keeps its English and the program runs on.
    QTemporaryDir empty;
    // A folder without translation files gives no translator at all.
    EXPECT_EQ(QtGermanTranslator(empty.path()), nullptr);
}

// Every text of the window a user can read.
QStringList WindowTexts(QWidget &aWindow) {
    // The order is always title, labels, buttons (text and tooltip), group titles, then actions
    // (text and tooltip), so two windows built the same way can be compared entry by entry.
    QStringList texts{aWindow.windowTitle()};
    for (const QLabel *label : aWindow.findChildren<QLabel *>())
        texts << label->text();
    for (const QAbstractButton *button : aWindow.findChildren<QAbstractButton *>())
        texts << button->text() << button->toolTip();
    for (const QGroupBox *group : aWindow.findChildren<QGroupBox *>())
        texts << group->title();
    for (const QAction *action : aWindow.findChildren<QAction *>())
        texts << action->text() << action->toolTip();
    return texts;
}

TEST(QtGermanTexts, TheProgramsOwnTextsStayAsTheyAre) {
    UiTestEnvironment environment;
    AddProjectRows(1);
    FakeUiServices services;
    QStringList plain;
    {
        // The first window is built and destroyed in its own scope, before any translator is
        // installed.
        TMainForm window(services);
        plain = WindowTexts(window);
    }
    // A QTranslator removes itself from the application when it is destroyed, so this one is
    // active only until the test ends.
    const std::unique_ptr<QTranslator> german = QtGermanTranslator();
    ASSERT_NE(german, nullptr);
    QApplication::installTranslator(german.get());
    TMainForm window(services);
    const QStringList translated = WindowTexts(window);
    // Equal sizes are checked first, so the comparison below pairs texts of the same widgets.
    ASSERT_EQ(translated.size(), plain.size());
    for (int i = 0; i < plain.size(); ++i)
        EXPECT_EQ(translated[i], plain[i]);
}

} // namespace
