#include "projects/new_project_dialog.h"

#include "project/project_files.h"
#include "shell/services.h"
#include "ui_new_project_dialog.h"

#include <QDir>
#include <QFileInfo>

TNewProjectDlg::TNewProjectDlg(UiServices &aServices, QWidget *aParent)
    : QDialog(aParent), fServices(aServices), fUi(std::make_unique<Ui::TNewProjectDlg>()) {
    fUi->setupUi(this);
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    connect(fUi->Edit1, &QLineEdit::textEdited, this, &TNewProjectDlg::NameEdited);
    // A file name typed or chosen by the user is his: the name no longer drives it.
    connect(fUi->editFilename, &QLineEdit::textEdited, this, [this] { fAutoBuild = false; });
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
    fUi->editFilename->setText(aFile);
}

void TNewProjectDlg::NameEdited(const QString &aText) {
    if (fAutoBuild)
        fUi->editFilename->setText(ProjectFileNameFromName(aText));
}

void TNewProjectDlg::ChooseFile() {
    const QString current = CompleteProjectFileName(FileName());
    const QString chosen =
        fServices.SaveFileName(this, QStringLiteral("Name und Speicherort der Projektdatei auswählen"),
                               current.isEmpty() ? ProjectsFolder() : current,
                               QStringLiteral("Vetap Projektdatei (*.sdb);;Alle Dateien (*)"));
    if (chosen.isEmpty())
        return;
    // The dialog only offers existing folders.
    if (!QFileInfo(chosen).absoluteDir().exists())
        return;
    SetFileName(chosen);
    fAutoBuild = false;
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
    else
        error = UnfitFileNameText(QFileInfo(CompleteProjectFileName(FileName())).fileName());
    if (!error.isEmpty()) {
        fServices.MessageDialog(this, error, TMsgDlgType::Error, TMsgDlgButtons::Ok);
        return;
    }
    SetFileName(CompleteProjectFileName(FileName()));
    accept();
}
