/*
 * Builds the program's file dialogs on Qt's own non-native dialog, widening its places sidebar to
 * fit its entries and setting open or save behaviour by kind; the caller owns the returned dialog
 * and runs it.
 */
#include "shell/file_dialog.h"

#include <QFileDialog>
#include <QListView>

std::unique_ptr<QFileDialog> MakeFileDialog(QWidget *aParent, TFileDialogKind aKind, const QString &aCaption,
                                            const QString &aFileName, const QString &aFilter) {
    auto dialog = std::make_unique<QFileDialog>(aParent, aCaption, aFileName, aFilter);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    // Qt's places list starts too narrow for "Computer".
    if (auto *places = dialog->findChild<QListView *>(QStringLiteral("sidebar")))
        places->setMinimumWidth(places->sizeHintForColumn(0) + 2 * places->frameWidth() + 12);
    if (aKind == TFileDialogKind::Save) {
        dialog->setAcceptMode(QFileDialog::AcceptSave);
        // AnyFile lets the user type a name that does not exist yet, and overwriting is not
        // confirmed here.
        dialog->setFileMode(QFileDialog::AnyFile);
        dialog->setOption(QFileDialog::DontConfirmOverwrite);
    } else {
        dialog->setFileMode(QFileDialog::ExistingFile);
    }
    return dialog;
}
