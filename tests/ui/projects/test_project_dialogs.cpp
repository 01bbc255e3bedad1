#include "fake_ui_services.h"
#include "importing/import_edit_dialog.h"
#include "project/project_file_refusal.h"
#include "projects/new_project_dialog.h"
#include "ui_test_environment.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Types into a line edit as a user does (textEdited follows only user input).
void Type(QDialog &aDialog, const char *aEdit, const QString &aText) {
    auto *edit = aDialog.findChild<QLineEdit *>(QLatin1String(aEdit));
    ASSERT_NE(edit, nullptr);
    edit->setText(aText);
    emit edit->textEdited(aText);
}

TEST(NewProjectDialog, FileNameFollowsTheNameUntilTheUserChoosesOne) {
    UiTestEnvironment environment;
    FakeUiServices services;
    struct Case {
        const char *name;
        const char *typedFile; // null: left to the name
        QString chosenFile;    // through the file dialog
        QString saved;
    };
    const QString folder = environment.ProjectsFolder();
    const Case cases[] = {
        {"Kunden", nullptr, {}, folder + "/Kunden.sdb"},
        {"../Kunden/2024", nullptr, {}, folder + "/Kunden2024.sdb"},
        {"Kunden", "Kunden.SDB", {}, folder + "/Kunden.SDB.sdb"},
        {"Kunden", "/srv/projekte/kunden", {}, "/srv/projekte/kunden.sdb"},
        {"Kunden", nullptr, environment.Root() + "/Alt.sdb", environment.Root() + "/Alt.sdb"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        TNewProjectDlg dialog(services);
        EXPECT_EQ(dialog.windowTitle(), "Neues Projekt anlegen oder bestehende Projektdatei hinzufügen");
        if (c.typedFile)
            Type(dialog, "editFilename", c.typedFile);
        if (!c.chosenFile.isEmpty()) {
            services.fFileNames.push_back(c.chosenFile);
            dialog.findChild<QToolButton *>("btnChooseFile")->click();
        }
        // Typing the name after the file was given leaves the file alone.
        Type(dialog, "Edit1", c.name);
        dialog.SaveClicked();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.FileName(), c.saved) << dialog.FileName().toStdString();
    }
    EXPECT_TRUE(services.fMessages.empty());
}

// The file name follows the name however it was set, not only when typed:
// assistive software sets it through the accessibility interface, and pasting
// and undoing are edits too. A file name set that way is the user's as well.
TEST(NewProjectDialog, FileNameFollowsTheNameHoweverItWasSet) {
    UiTestEnvironment environment;
    const QString folder = environment.ProjectsFolder();
    const auto accessible = [](QLineEdit &aEdit) {
        QAccessibleInterface *edit = QAccessible::queryAccessibleInterface(&aEdit);
        EXPECT_NE(edit, nullptr);
        EXPECT_NE(edit ? edit->editableTextInterface() : nullptr, nullptr);
        return edit;
    };
    struct Case {
        const char *how;
        std::function<void(QLineEdit &aEdit)> set;
        QString saved;
    };
    const Case cases[] = {
        {"typed",
         [](QLineEdit &aEdit) {
             aEdit.setText(QStringLiteral("Kunden Nord"));
             emit aEdit.textEdited(aEdit.text());
         },
         folder + "/Kunden Nord.sdb"},
        {"set by the program", [](QLineEdit &aEdit) { aEdit.setText(QStringLiteral("Kunden Nord")); },
         folder + "/Kunden Nord.sdb"},
        {"the accessible value",
         [&](QLineEdit &aEdit) {
             accessible(aEdit)->setText(QAccessible::Value, QStringLiteral("Kunden Nord"));
         },
         folder + "/Kunden Nord.sdb"},
        {"accessible text replaced",
         [&](QLineEdit &aEdit) {
             aEdit.setText(QStringLiteral("Alt"));
             accessible(aEdit)->editableTextInterface()->replaceText(0, 3, QStringLiteral("Kunden Süd"));
         },
         folder + "/Kunden Süd.sdb"},
        {"accessible text inserted",
         [&](QLineEdit &aEdit) {
             accessible(aEdit)->editableTextInterface()->insertText(0, QStringLiteral("Kunden Ost"));
         },
         folder + "/Kunden Ost.sdb"},
        {"pasted",
         [](QLineEdit &aEdit) {
             QApplication::clipboard()->setText(QStringLiteral("Kunden West"));
             aEdit.paste();
         },
         folder + "/Kunden West.sdb"},
        {"undone",
         [](QLineEdit &aEdit) {
             aEdit.setText(QStringLiteral("Kunden"));
             aEdit.selectAll();
             aEdit.insert(QStringLiteral("Kunden Nord"));
             aEdit.undo();
         },
         folder + "/Kunden.sdb"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.how);
        FakeUiServices services;
        TNewProjectDlg dialog(services);
        c.set(*dialog.findChild<QLineEdit *>(QStringLiteral("Edit1")));
        dialog.SaveClicked();
        EXPECT_EQ(services.MessageTexts(), QStringList());
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.FileName(), c.saved);
    }

    // A file name given through the accessibility interface stays as given.
    FakeUiServices services;
    TNewProjectDlg dialog(services);
    accessible(*dialog.findChild<QLineEdit *>(QStringLiteral("editFilename")))
        ->setText(QAccessible::Value, environment.Root() + "/Eigene.sdb");
    accessible(*dialog.findChild<QLineEdit *>(QStringLiteral("Edit1")))
        ->setText(QAccessible::Value, QStringLiteral("Kunden Nord"));
    dialog.SaveClicked();
    EXPECT_EQ(dialog.FileName(), environment.Root() + "/Eigene.sdb");
}

TEST(NewProjectDialog, MissingEntriesKeepTheDialogOpen) {
    UiTestEnvironment environment;
    FakeUiServices services;
    TNewProjectDlg dialog(services);
    Type(dialog, "Edit1", "  ");
    dialog.SaveClicked();
    Type(dialog, "Edit1", "Kunden");
    Type(dialog, "editFilename", " ");
    dialog.SaveClicked();
    EXPECT_EQ(services.MessageTexts(),
              (QStringList{"Bitte einen Projektnamen eingeben!", "Bitte eine Projektdatei auswählen!"}));
    EXPECT_NE(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.FileName(), " ");
}

// Names that would give a hidden or empty file, or carry control characters
// into the file name and the log, become plain names or are refused.
TEST(NewProjectDialog, ANameGivesAPlainVisibleFileOrIsRefused) {
    UiTestEnvironment environment;
    const QString folder = environment.ProjectsFolder();
    struct Case {
        const char *name;
        const char *typedFile; // null: left to the name
        QString saved;         // empty: refused with the message below
        const char *refusal;
    };
    const Case cases[] = {
        {"Kunden\tNord\nSüd", nullptr, folder + "/Kunden Nord Süd.sdb", ""},
        {".Kunden", nullptr, folder + "/Kunden.sdb", ""},
        {"..", nullptr, {}, "Aus dem Projektnamen \"..\" lässt sich kein Dateiname bilden"},
        {"...", nullptr, {}, "Aus dem Projektnamen \"...\" lässt sich kein Dateiname bilden"},
        {"Kunden", ".sdb", {}, "Der Name der Projektdatei \".sdb\" beginnt mit einem Punkt"},
        {"Kunden", "Kunden\tNord", {}, "Der Name der Projektdatei darf keine Steuerzeichen"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        FakeUiServices services;
        TNewProjectDlg dialog(services);
        if (c.typedFile)
            Type(dialog, "editFilename", QString::fromUtf8(c.typedFile));
        Type(dialog, "Edit1", QString::fromUtf8(c.name));
        dialog.SaveClicked();
        if (c.saved.isEmpty()) {
            EXPECT_NE(dialog.result(), QDialog::Accepted);
            ASSERT_EQ(services.MessageTexts().size(), 1);
            EXPECT_TRUE(services.MessageTexts().first().startsWith(QString::fromUtf8(c.refusal)))
                << services.MessageTexts().first().toStdString();
        } else {
            EXPECT_EQ(dialog.result(), QDialog::Accepted);
            EXPECT_EQ(dialog.FileName(), c.saved);
            EXPECT_TRUE(services.fMessages.empty());
        }
    }
}

// A file name too long for the file system is refused while the dialog stays
// open with the typed name, to be shortened; the text gives the bytes the
// name has and may have, whatever script it is written in.
TEST(NewProjectDialog, ANameTooLongStaysInTheOpenDialogToBeShortened) {
    UiTestEnvironment environment;
    const QString folder = environment.ProjectsFolder();
    const qsizetype most = ProjectFileNameMaxBytes(folder);
    struct Case {
        const char16_t *letter;
        qsizetype bytes; // of the letter in UTF-8
    };
    const Case cases[] = {{u"k", 1}, {u"ä", 2}, {u"中", 3}};
    for (const Case &c : cases) {
        SCOPED_TRACE(QString::fromUtf16(c.letter).toStdString());
        const qsizetype letters = (most - 4) / c.bytes + 1; // ".sdb" takes four
        const QString name = QString::fromUtf16(c.letter).repeated(letters);
        FakeUiServices services;
        TNewProjectDlg dialog(services);
        dialog.show();
        Type(dialog, "Edit1", name);
        dialog.SaveClicked();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_NE(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.ProjectName(), name);
        ASSERT_EQ(services.MessageTexts().size(), 1);
        EXPECT_TRUE(services.MessageTexts().first().startsWith(
            QStringLiteral("Der Dateiname \"%1/%2.sdb\" ist für das Dateisystem zu lang: Der Name der "
                           "Projektdatei hat %3 Bytes, erlaubt sind höchstens %4,")
                .arg(folder, name)
                .arg(letters * c.bytes + 4)
                .arg(most)))
            << services.MessageTexts().first().toStdString();

        // One letter less fits.
        Type(dialog, "Edit1", name.chopped(1));
        dialog.SaveClicked();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
        EXPECT_EQ(dialog.FileName(), folder + u'/' + name.chopped(1) + QStringLiteral(".sdb"));
        EXPECT_EQ(services.MessageTexts().size(), 1);
    }
}

TEST(ImportEditDialog, PoolsAndAPriorityBelowOne) {
    TImportEditDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), "Import bearbeiten");
    dialog.SetPool("B");
    EXPECT_EQ(dialog.Pool(), "B");
    dialog.SetPool("X");
    EXPECT_EQ(dialog.Pool(), "A");
    dialog.SetPrio(5);
    dialog.findChild<QSpinBox *>("editPrio")->setValue(0);
    EXPECT_EQ(dialog.Prio(), 2);
    dialog.SetPrio(98);
    EXPECT_EQ(dialog.Prio(), 98);
    // Rows with their own priorities keep them unless a priority is typed.
    dialog.SetPrio(-1);
    EXPECT_EQ(dialog.Prio(), -1);
    EXPECT_EQ(dialog.findChild<QSpinBox *>("editPrio")->text(), "importiert");
}

} // namespace
