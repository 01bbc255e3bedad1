/*
 * Implements the window's services over Qt: message boxes with German titles and buttons, Qt's own
 * file dialogs, text input, running dialogs, opening a URL or a file's folder, and the beep.
 * Message boxes are built with explicit buttons so that each button's role maps back to a modal
 * result, and their text is shown through a label that can wrap inside a long word.
 */
#include "shell/services.h"

#include "shell/file_dialog.h"
#include "shell/wrapped_label.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QInputDialog>
#include <QLabel>
#include <QMessageBox>

namespace {

// A message box's label wraps only at blanks: a long file name would run past
// its edge. The box keeps its label and text (copied with Ctrl+C, read by
// screen readers) and shows the text through a label that also wraps inside
// a word too long for a line.
void ShowWrapping(QMessageBox &aBox) {
    auto *label = aBox.findChild<QLabel *>(QStringLiteral("qt_msgbox_label"));
    auto *grid = qobject_cast<QGridLayout *>(aBox.layout());
    // The label is found by its object name and the layout must be a grid; if either is missing
    // the box is shown unchanged.
    const int index = label && grid ? grid->indexOf(label) : -1;
    if (index < 0)
        return;
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    // The wrapping label takes the plain label's exact cell and span; the original is hidden, not
    // removed, so the box still holds its text.
    auto *text = new TWrappedLabel(aBox.text(), &aBox);
    text->setObjectName(QStringLiteral("vetak_msgbox_text"));
    grid->addWidget(text, row, column, rows, columns);
    label->hide();
}

} // namespace

TModalResult UiServices::MessageDialog(QWidget *aParent, const QString &aText, TMsgDlgType aType,
                                       TMsgDlgButtons aButtons) {
    // Warning is the default, so the Warning case leaves icon and title as set here.
    QMessageBox::Icon icon = QMessageBox::Warning;
    QString title = QStringLiteral("Warnung");
    switch (aType) {
    case TMsgDlgType::Warning:
        break;
    case TMsgDlgType::Error:
        icon = QMessageBox::Critical;
        title = QStringLiteral("Fehler");
        break;
    case TMsgDlgType::Information:
        icon = QMessageBox::Information;
        title = QStringLiteral("Information");
        break;
    case TMsgDlgType::Confirmation:
        icon = QMessageBox::Question;
        title = QStringLiteral("Bestätigung");
        break;
    }
    QMessageBox box(icon, title, aText, QMessageBox::NoButton, aParent);
    box.setTextFormat(Qt::PlainText);
    // For Yes and No, No is the default button, so pressing Enter declines; every other button set
    // gets a single OK.
    if (aButtons == TMsgDlgButtons::YesNo) {
        box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
        box.setDefaultButton(box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole));
    } else {
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    }
    ShowWrapping(box);
    box.exec();
    QAbstractButton *clicked = box.clickedButton();
    // No clicked button means the box closed without a button being pressed; that counts as No for
    // a confirmation and as OK otherwise.
    if (!clicked)
        return aButtons == TMsgDlgButtons::YesNo ? TModalResult::No : TModalResult::Ok;
    // Roles map back: YesRole to Yes, NoRole to No, and the OK button's AcceptRole falls to Ok.
    switch (box.buttonRole(clicked)) {
    case QMessageBox::YesRole:
        return TModalResult::Yes;
    case QMessageBox::NoRole:
        return TModalResult::No;
    default:
        return TModalResult::Ok;
    }
}

QString UiServices::OpenFileName(QWidget *aParent, const QString &aCaption, const QString &aFileName,
                                 const QString &aFilter) {
    const std::unique_ptr<QFileDialog> dialog =
        MakeFileDialog(aParent, TFileDialogKind::Open, aCaption, aFileName, aFilter);
    // A cancelled dialog and an empty selection both return an empty string, so callers read empty
    // as no file chosen.
    return dialog->exec() == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
}

QString UiServices::SaveFileName(QWidget *aParent, const QString &aCaption, const QString &aFileName,
                                 const QString &aFilter) {
    const std::unique_ptr<QFileDialog> dialog =
        MakeFileDialog(aParent, TFileDialogKind::Save, aCaption, aFileName, aFilter);
    return dialog->exec() == QDialog::Accepted ? dialog->selectedFiles().value(0) : QString();
}

std::optional<QString> UiServices::InputText(QWidget *aParent, const QString &aTitle, const QString &aLabel,
                                             const QString &aText, bool aPassword) {
    bool ok = false;
    const QString text = QInputDialog::getText(
        aParent, aTitle, aLabel, aPassword ? QLineEdit::Password : QLineEdit::Normal, aText, &ok);
    // Cancel yields nullopt, while an accepted empty entry yields an empty string, so callers can
    // tell the two apart.
    if (!ok)
        return std::nullopt;
    return text;
}

int UiServices::ExecDialog(QDialog &aDialog) {
    return aDialog.exec();
}

bool UiServices::OpenUrl(const QUrl &aUrl) {
    return QDesktopServices::openUrl(aUrl);
}

bool UiServices::ShowInFolder(const QString &aFile) {
    // Opens the folder that holds aFile, not the file itself; only the absolute path is computed
    // from the name.
    return QDesktopServices::openUrl(QUrl::fromLocalFile(QFileInfo(aFile).absolutePath()));
}

void UiServices::Beep() {
    QApplication::beep();
}
