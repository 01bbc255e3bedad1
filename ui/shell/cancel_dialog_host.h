#pragma once

// Answers the command events of the open project with the cancel dialog: a
// dialog when a statement starts, shown and asked at its progress calls, freed
// when it ends. At most one dialog per window.

#include "shell/busy_state.h"

#include <memory>

class QWidget;
class TCancelDialog;
class TSQLite3CustomObj;
class TveTAKDBLayer;

class TCancelDialogHost {
public:
    // aOwner: the window the dialog is centred on; aBusy: its busy flag, set
    // while events are processed inside a statement.
    TCancelDialogHost(QWidget &aOwner, TBusyState &aBusy);
    ~TCancelDialogHost();
    TCancelDialogHost(const TCancelDialogHost &) = delete;
    TCancelDialogHost &operator=(const TCancelDialogHost &) = delete;

    // Hands the three events of aProject to this host.
    void Attach(TveTAKDBLayer &aProject);

    // aWork: what the dialog tells of the work (TveTAKDBLayer::WaitText).
    bool StartCmd(TSQLite3CustomObj *aSQLite, const QString &aWork = QString());
    bool ProgressCmd(TSQLite3CustomObj *aSQLite);
    void EndCmd(TSQLite3CustomObj *aSQLite);

    // The dialog of the running statement; null between statements.
    TCancelDialog *Dialog() const { return fDialog.get(); }
    void Free();

private:
    QWidget &fOwner;
    TBusyState &fBusy;
    std::unique_ptr<TCancelDialog> fDialog;
};
