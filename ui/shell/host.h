#pragma once

// What every page and dialog sees of the window: the services, the busy
// guard, the message log, navigation, the shared stores and the open
// project with its events. The window implements it; pages never see the
// window itself, nor each other.

#include "shell/busy_state.h"
#include "shell/field_targets.h"
#include "shell/services.h"
#include "shell/wizard_page.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QAction;
class QWidget;
class TADEMessageData;
class TDedupDatabase;
class TDescriptorParser;
class TProjectDatabase;
struct TProjectEvents;
class TvetakThresholds;
class TWizardFrame;

class TUiHost {
public:
    virtual UiServices &Services() const = 0;
    virtual TBusyState &BusyState() = 0;
    // Runs a user action: returns at once while the window is busy; any
    // exception reaches the user as an error dialog and the window stays usable.
    // False when the action did not run or raised.
    virtual bool RunAction(const std::function<void()> &aAction) = 0;
    // The window, as parent and owner of dialogs.
    virtual QWidget &Window() = 0;

    // Every message to the user: warning or error with OK, confirmation with
    // Yes and No; owned by and centred on the window.
    virtual TModalResult ShowMessageDlg(const QString &aText, TMsgDlgType aType, TMsgDlgButtons aButtons) = 0;
    // A new line of the message log (aLine null) or a new caption for aLine;
    // then the message list is redrawn.
    virtual TADEMessageData *AddLogMessage(const QString &aText, TADEMessageData *aLine = nullptr) = 0;
    virtual void RefreshMessages() = 0;

    virtual TWizardFrame &Wizard() const = 0;
    // The Next-button rule of a page.
    virtual void UpdatePageButtons(TWizardPageId aPage) = 0;

    // The projects database; null when start-up failed.
    virtual TProjectDatabase *ProjectDatabase() const = 0;
    // The open project; null when none is open.
    virtual TDedupDatabase *DedupDatabase() const = 0;
    // Makes aProject the open project; the previous one is closed (a Close that
    // raises is logged, and the object is still freed). Refused while busy.
    virtual void SetDedupDatabase(std::unique_ptr<TDedupDatabase> aProject) = 0;
    // Lets the wait dialog answer the long statements of aProject, a project
    // opened beside the open one; aProject must not outlive the window.
    virtual void AttachWaitDialog(TDedupDatabase &aProject) = 0;
    virtual TProjectEvents &Events() = 0;
    virtual TvetakThresholds *Thresholds() const = 0;
    virtual TDescriptorParser &ExportOptions() const = 0;
    // No export options chosen: an empty descriptor, which changes nothing it is parsed into.
    virtual void ResetExportOptions() = 0;
    // The targets offered in the mapping row of the preview frame: the fixed
    // ones (unless aKeepList) and the extra columns of the open project.
    virtual void LoadFieldAliases(bool aKeepList) = 0;
    virtual const std::vector<TFieldAlias> &FieldAliases() const = 0;

    // Menu entries that pages place or read: "Adresse suchen" with the
    // separator below it (shown with the switch IDE) and "IO Test durchführen".
    virtual QAction *SearchAddressAction() const = 0;
    virtual QAction *SearchAddressSeparator() const = 0;
    virtual QAction *IOTestAction() const = 0;

protected:
    ~TUiHost() = default;
};
