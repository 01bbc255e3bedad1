#pragma once

// The wizard: a header band (picture, title, subtitle), the pages in a stack
// and a button bar. Each page has its own sets of visible and enabled buttons.
// A move forward first asks the page's own Next handler, then the routing rule
// picks the target, then PageChanged is emitted. (QWizard's history-based Back
// does not fit the design's routing.)

#include "shell/wizard_page.h"

#include <QWidget>

#include <functional>
#include <map>
#include <optional>
#include <vector>

class QLabel;
class QPushButton;
class QStackedWidget;

enum class TWizardButton { Back, Next, Finish, Cancel, Help };

class TWizardFrame : public QWidget {
    Q_OBJECT

public:
    // The rule that picks the page after (aForward) or before the active one;
    // nothing keeps the wizard's own order.
    using TRoute = std::function<std::optional<TWizardPageId>(TWizardPageId aFrom, bool aForward)>;

    explicit TWizardFrame(QWidget *aParent = nullptr);

    // The frame takes the page as a child; pages are kept in the order added.
    void AddPage(TWizardPage *aPage);
    TWizardPage *Page(TWizardPageId aId) const;
    TWizardPageId ActivePage() const;
    // Shows aId without asking any handler (routing already done).
    void SetActivePage(TWizardPageId aId);
    void SetRoute(TRoute aRoute) { fRoute = std::move(aRoute); }
    // A Next handler of the window for one page, asked before the page's own;
    // false stops the move.
    void SetNextHandler(TWizardPageId aPage, std::function<bool()> aHandler);
    // Runs the buttons' actions (the window's guard: busy check, error dialog).
    // Without one they run directly.
    using TActionRunner = std::function<bool(const std::function<void()> &)>;
    void SetActionRunner(TActionRunner aRunner) { fRunner = std::move(aRunner); }
    bool NavigationLocked() const { return fLocked; }
    void SetHeaderPicture(const QPixmap &aPicture);

    void SetButtonEnabled(TWizardPageId aPage, TWizardButton aButton, bool aEnabled);
    bool IsButtonEnabled(TWizardPageId aPage, TWizardButton aButton) const;
    void SetButtonVisible(TWizardPageId aPage, TWizardButton aButton, bool aVisible);
    bool IsButtonVisible(TWizardPageId aPage, TWizardButton aButton) const;
    // All buttons off (during an operation) without touching the pages' sets.
    void SetNavigationLocked(bool aLocked);
    QPushButton *Button(TWizardButton aButton) const;

    // The button actions, also for tests and for the pages' own shortcuts.
    // False when the move did not happen.
    bool GoNext();
    bool GoBack();

signals:
    void PageChanged(TWizardPageId aPage);
    void CancelClicked();
    void FinishClicked();
    void HelpClicked();

private:
    struct TButtonSets {
        std::map<TWizardButton, bool> fEnabled;
        std::map<TWizardButton, bool> fVisible;
    };
    void ShowButtons();
    void RunButton(const std::function<void()> &aAction);
    std::optional<TWizardPageId> DefaultNeighbour(TWizardPageId aFrom, bool aForward) const;

    QLabel *fHeaderPicture = nullptr;
    QLabel *fTitle = nullptr;
    QLabel *fSubtitle = nullptr;
    QStackedWidget *fStack = nullptr;
    std::map<TWizardButton, QPushButton *> fButtons;
    std::vector<TWizardPage *> fPages;
    std::map<TWizardPageId, TButtonSets> fSets;
    TRoute fRoute;
    TActionRunner fRunner;
    std::map<TWizardPageId, std::function<bool()>> fNextHandlers;
    bool fLocked = false;
};
