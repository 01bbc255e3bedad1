#include "shell/cancel_dialog_host.h"

#include "common/cancel_dialog.h"
#include "project/vetak_db_layer.h"

TCancelDialogHost::TCancelDialogHost(QWidget &aOwner, TBusyState &aBusy) : fOwner(aOwner), fBusy(aBusy) {}

TCancelDialogHost::~TCancelDialogHost() = default;

void TCancelDialogHost::Attach(TveTAKDBLayer &aProject) {
    // The project outlives its events: it holds them.
    aProject.SetOnStartCmd(
        [this, &aProject](TSQLite3CustomObj *aSQLite) { return StartCmd(aSQLite, aProject.WaitText()); });
    aProject.SetOnProgressCmd([this](TSQLite3CustomObj *aSQLite) { return ProgressCmd(aSQLite); });
    aProject.SetOnEndCmd([this](TSQLite3CustomObj *aSQLite) { EndCmd(aSQLite); });
}

bool TCancelDialogHost::StartCmd(TSQLite3CustomObj *, const QString &aWork) {
    // A statement that starts while a dialog exists re-arms it.
    if (fDialog)
        fDialog->Rearm();
    else
        fDialog = std::make_unique<TCancelDialog>(&fOwner);
    fDialog->SetWork(aWork);
    return true;
}

bool TCancelDialogHost::ProgressCmd(TSQLite3CustomObj *) {
    if (!fDialog)
        return true;
    // Events processed meanwhile must not start work of their own.
    TBusyGuard busy(fBusy);
    return fDialog->Progress();
}

void TCancelDialogHost::EndCmd(TSQLite3CustomObj *) {
    Free();
}

void TCancelDialogHost::Free() {
    if (!fDialog)
        return;
    std::unique_ptr<TCancelDialog> dialog = std::move(fDialog);
    dialog->CloseDialog();
}
