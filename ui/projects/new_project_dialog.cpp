/*
 * Collects a project name and a project file and keeps the file field in step with the name until
 * the file is set some other way. Each name edit rebuilds the file name through ProposeFileName,
 * which raises fProposing so the file field's change handler can tell these proposals from other
 * edits. Any other change clears fAutoBuild, and nothing here sets it back. Save checks both
 * fields, completes the file name and only then accepts.
 */
#include "projects/new_project_dialog.h"

#include "project/project_file_refusal.h"
#include "project/project_files.h"
#include "shell/services.h"
#include "ui_new_project_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QScopedValueRollback>

TNewProjectDlg::TNewProjectDlg(UiServices &aServices, QWidget *aParent)
    : QDialog(aParent), fServices(aServices), fUi(std::make_unique<Ui::TNewProjectDlg>()) {
    fUi->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    // However the name was set (typed, pasted, undone, by assistive software
    // through the accessibility interface), the file name follows it; a file
    // name set any other way than by this dialog is the user's.
    connect(fUi->Edit1, &QLineEdit::textChanged, this, &TNewProjectDlg::NameChanged);
    connect(fUi->editFilename, &QLineEdit::textChanged, this, [this] {
        if (!fProposing)
            fAutoBuild = false;
    });
    connect(fUi->btnChooseFile, &QToolButton::clicked, this, &TNewProjectDlg::ChooseFile);
    connect(fUi->btnSave, &QPushButton::clicked, this, &TNewProjectDlg::SaveClicked);
    connect(fUi->btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

TNewProjectDlg::~TNewProjectDlg() = default;

QString TNewProjectDlg::ProjectName() const {
    return fUi->Edit1->text();
}

void TNewProjectDlg::SetProjectName(const QString &aName) {
    fUi->Edit1->setText(aName);
}

QString TNewProjectDlg::FileName() const {
    return fUi->editFilename->text();
}

void TNewProjectDlg::SetFileName(const QString &aFile) {
    ProposeFileName(aFile);
}

void TNewProjectDlg::ProposeFileName(const QString &aFile) {
    // textChanged fires inside setText, so the handler sees fProposing true; the rollback restores
    // the old value on return.
    const QScopedValueRollback proposing(fProposing, true);
    fUi->editFilename->setText(aFile);
}

void TNewProjectDlg::NameChanged(const QString &aText) {
    if (fAutoBuild)
        ProposeFileName(ProjectFileNameFromName(aText));
}

void TNewProjectDlg::ChooseFile() {
    // The file dialog starts at the completed current entry, or at the projects folder when that
    // is empty.
    const QString current = CompleteProjectFileName(FileName());
    const QString chosen =
        fServices.SaveFileName(this, QStringLiteral("Name und Speicherort der Projektdatei auswählen"),
                               current.isEmpty() ? ProjectsFolder() : current,
                               QStringLiteral("Vetap Projektdatei (*.sdb);;Alle Dateien (*)"));
    // When nothing is chosen, the field stays as it was.
    if (chosen.isEmpty())
        return;
    // The dialog only offers existing folders.
    if (!QFileInfo(chosen).absoluteDir().exists())
        return;
    // This setText is not under fProposing, so a chosen file stops the name from driving the file
    // name.
    fUi->editFilename->setText(chosen);
}

void TNewProjectDlg::SaveClicked() {
    QString error;
    if (SingleLineText(ProjectName()).isEmpty())
        error = QStringLiteral("Bitte einen Projektnamen eingeben!");
    else if (FileName().trimmed().isEmpty() && fAutoBuild)
        error = QStringLiteral("Aus dem Projektnamen \"%1\" lässt sich kein Dateiname bilden. Bitte geben "
                               "Sie einen Namen mit Buchstaben oder Ziffern ein oder wählen Sie eine "
                               "Projektdatei.")
                    .arg(SingleLineText(ProjectName()));
    else if (FileName().trimmed().isEmpty())
        error = QStringLiteral("Bitte eine Projektdatei auswählen!");
    else {
        const QString file = CompleteProjectFileName(FileName());
        error = UnfitFileNameText(QFileInfo(file).fileName());
        // Refused here, the name stays in the dialog to be shortened.
        if (error.isEmpty())
            error = ProjectNameLengthRefusal(file);
    }
    if (!error.isEmpty()) {
        fServices.MessageDialog(this, error, TMsgDlgType::Error, TMsgDlgButtons::Ok);
        return;
    }
    // Going through SetFileName writes the completed name without clearing fAutoBuild.
    SetFileName(CompleteProjectFileName(FileName()));
    accept();
}
