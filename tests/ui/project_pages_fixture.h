#pragma once

// A main window over a temporary XDG_DATA_HOME for tests of the projects and
// imports pages, with real project files.

#include "child_process.h"
#include "fake_ui_services.h"
#include "program/main_form.h"
#include "project_test_support.h"
#include "ui_test_environment.h"

#include <QString>
#include <QStringList>

#include <memory>

#include <gtest/gtest.h>

class TSQLiteMemDataset;

// A project with two imports and one duplicate group across them: import 1
// "Kunden" (pool A, priority 2: rows 1-3, row 1 the head of member 5),
// import 2 "Altbestand" (pool B, priority 1: rows 4-5; row 4 the head of
// member 2).
extern const char *const kTwoImportsSQL;

// A file whose check reports a page list of some forty lines: rowids out of
// order on two pages of a table.
void WriteRowsOutOfOrder(const QString &aFile);
// aRows more addresses with phone numbers in the project aFile, whose keys
// then count as made by an earlier version.
void WriteEarlierPhoneKeys(const QString &aFile, int aRows);

class ProjectPagesTest : public ::testing::Test {
protected:
    void TearDown() override;

    // Rows of the projects database (name, file), written before the window opens.
    void AddProjects(const QList<QPair<QString, QString>> &aRows);
    // A project file with the two imports above.
    QString MakeProjectFile(const QString &aName);
    // Such projects that an ordinary user may not change: one of file mode
    // 444, one in a folder of mode 555, which takes no journal (its mode
    // comes back at the end of the test).
    struct UnchangeableProjects {
        QString readOnly;
        QString folder;
        QString inFolder;
    };
    UnchangeableProjects MakeUnchangeableProjects();
    void OpenWindow();

    TMainForm &Window() const { return *fWindow; }
    TSQLiteMemDataset &Projects() const;
    QStringList ProjectNames() const;
    // Moves the projects list to the row of aFile.
    void SelectProject(const QString &aFile);
    // The messages of the message log, newest first.
    QStringList LogLines(int aCount) const;
    // Scripts the next exec'd dialog.
    template <typename TDialog, typename TFill>
    void AnswerDialog(TFill aFill) {
        fServices.fDialogHandler = [aFill](QDialog &aDialog) {
            auto *dialog = dynamic_cast<TDialog *>(&aDialog);
            EXPECT_NE(dialog, nullptr);
            return dialog ? aFill(*dialog) : int(QDialog::Rejected);
        };
    }

    UiTestEnvironment fEnvironment;
    FakeUiServices fServices;
    std::unique_ptr<TMainForm> fWindow;
    QString fLockedFolder;
};

// The SQLite command-line tool inside a write transaction on a file: another
// program that holds the file until the object goes.
class ForeignWriter {
public:
    explicit ForeignWriter(const QString &aFile);
    ~ForeignWriter();
    bool Holding() const { return fHolding; }

private:
    ChildProcess fProcess;
    bool fHolding = false;
};
