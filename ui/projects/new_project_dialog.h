#pragma once

// Asks for the name and the file of a new project (or of an existing project
// file to add, or of a copy). While the user has not chosen the file himself,
// the file name follows the name, however it was set.

#include <QDialog>

#include <memory>

namespace Ui {
class TNewProjectDlg;
}
class UiServices;

class TNewProjectDlg : public QDialog {
    Q_OBJECT

public:
    TNewProjectDlg(UiServices &aServices, QWidget *aParent = nullptr);
    ~TNewProjectDlg() override;

    QString ProjectName() const;
    void SetProjectName(const QString &aName);
    // The file as completed by Save: ".sdb", folder of the projects by default.
    QString FileName() const;
    // A proposal: the name, when it changes, still drives the file name.
    void SetFileName(const QString &aFile);
    bool AutoBuild() const { return fAutoBuild; }

    // Save: checks both fields and completes the file name; a missing entry
    // or a file name too long for the file system is shown and the dialog
    // stays open with what was typed.
    void SaveClicked();

private:
    void NameChanged(const QString &aText);
    void ProposeFileName(const QString &aFile);
    void ChooseFile();

    UiServices &fServices;
    std::unique_ptr<Ui::TNewProjectDlg> fUi;
    bool fAutoBuild = true;
    bool fProposing = false;
};
