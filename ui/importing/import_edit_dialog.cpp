#include "importing/import_edit_dialog.h"

#include "ui_import_edit_dialog.h"

#include <QSignalBlocker>

TImportEditDlg::TImportEditDlg(QWidget *aParent)
    : QDialog(aParent), fUi(std::make_unique<Ui::TImportEditDlg>()) {
    fUi->setupUi(this);
    setWindowFlags((windowFlags() & ~Qt::WindowContextHelpButtonHint) | Qt::WindowMinimizeButtonHint);
    // Priority 0 means nothing to the search: it becomes the default 2.
    connect(fUi->editPrio, &QSpinBox::valueChanged, this, [this](int aValue) {
        if (aValue < 1)
            fUi->editPrio->setValue(2);
    });
}

TImportEditDlg::~TImportEditDlg() = default;

int TImportEditDlg::Prio() const {
    return fUi->editPrio->value();
}

void TImportEditDlg::SetPrio(int aPrio) {
    // An import whose rows carry their own priorities (-1) is shown as such,
    // so that confirming other changes keeps them.
    const QSignalBlocker quiet(fUi->editPrio);
    fUi->editPrio->setValue(aPrio);
}

QString TImportEditDlg::Pool() const {
    return fUi->cbTable->currentIndex() == 1 ? QStringLiteral("B") : QStringLiteral("A");
}

void TImportEditDlg::SetPool(const QString &aPool) {
    fUi->cbTable->setCurrentIndex(aPool == u"B" ? 1 : 0);
}

QString TImportEditDlg::ImportName() const {
    return fUi->editImportname->text();
}

void TImportEditDlg::SetImportName(const QString &aName) {
    fUi->editImportname->setText(aName);
}
