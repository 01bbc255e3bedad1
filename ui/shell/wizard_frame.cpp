/*
 * Builds the header, page stack and button bar, and moves between pages. Button clicks go through
 * RunButton, which hands each action to the window's runner when one is set. GoNext and GoBack
 * check the lock and the active page's button sets, ask the handlers, pick a target through fRoute
 * or the neighbour in added order, and show it with SetActivePage. The button setters,
 * SetNavigationLocked and SetActivePage all end in ShowButtons, which works out every button again
 * from the active page's sets.
 */
#include "shell/wizard_frame.h"

#include "common/look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

// This order sets the order of the buttons on the bar and the entries each page's sets get in
// AddPage.
const std::pair<TWizardButton, const char *> kButtonCaptions[] = {
    {TWizardButton::Back, "< &Zurück"},  {TWizardButton::Next, "&Weiter >"},
    {TWizardButton::Finish, "&Beenden"}, {TWizardButton::Cancel, "&Beenden"},
    {TWizardButton::Help, "&Hilfe"},
};

} // namespace

TWizardFrame::TWizardFrame(QWidget *aParent) : QWidget(aParent) {
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto *header = new QWidget(this);
    header->setObjectName(QStringLiteral("wizardHeader"));
    header->setAutoFillBackground(true);
    QPalette headerPalette = header->palette();
    headerPalette.setColor(QPalette::Window, VetakLook::HeaderColor);
    headerPalette.setColor(QPalette::WindowText, Qt::white);
    header->setPalette(headerPalette);
    header->setMinimumHeight(80);
    auto *headerLayout = new QHBoxLayout(header);
    fHeaderPicture = new QLabel(header);
    fHeaderPicture->setFixedSize(144, 48);
    headerLayout->addWidget(fHeaderPicture, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    fTitle = new QLabel(header);
    fTitle->setObjectName(QStringLiteral("wizardTitle"));
    fTitle->setFont(VetakLook::ProgramFont(16, true));
    fSubtitle = new QLabel(header);
    fSubtitle->setObjectName(QStringLiteral("wizardSubtitle"));
    fSubtitle->setWordWrap(true);
    fSubtitle->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    texts->addWidget(fTitle);
    texts->addWidget(fSubtitle, 1);
    headerLayout->addLayout(texts, 1);
    layout->addWidget(header);

    fStack = new QStackedWidget(this);
    layout->addWidget(fStack, 1);

    auto *bar = new QWidget(this);
    bar->setObjectName(QStringLiteral("wizardButtonBar"));
    bar->setMinimumHeight(42);
    auto *barLayout = new QHBoxLayout(bar);
    // The stretch before the buttons pushes them to the right end of the bar.
    barLayout->addStretch(1);
    for (const auto &[kind, caption] : kButtonCaptions) {
        auto *button = new QPushButton(QString::fromUtf8(caption), bar);
        fButtons[kind] = button;
        barLayout->addWidget(button);
    }
    layout->addWidget(bar);

    // Each click runs through RunButton, so the window's runner can turn it away or report its
    // error; the results of GoNext and GoBack are dropped here.
    connect(fButtons[TWizardButton::Next], &QPushButton::clicked, this,
            [this] { RunButton([this] { GoNext(); }); });
    connect(fButtons[TWizardButton::Back], &QPushButton::clicked, this,
            [this] { RunButton([this] { GoBack(); }); });
    connect(fButtons[TWizardButton::Cancel], &QPushButton::clicked, this,
            [this] { RunButton([this] { emit CancelClicked(); }); });
    connect(fButtons[TWizardButton::Finish], &QPushButton::clicked, this,
            [this] { RunButton([this] { emit FinishClicked(); }); });
    connect(fButtons[TWizardButton::Help], &QPushButton::clicked, this,
            [this] { RunButton([this] { emit HelpClicked(); }); });
}

void TWizardFrame::AddPage(TWizardPage *aPage) {
    fStack->addWidget(aPage);
    fPages.push_back(aPage);
    TButtonSets &sets = fSets[aPage->Id()];
    // Every page starts with Back, Next and Cancel shown and all five buttons enabled; Finish and
    // Help stay hidden until they are shown for that page.
    for (const auto &entry : kButtonCaptions) {
        const bool shown = entry.first != TWizardButton::Finish && entry.first != TWizardButton::Help;
        sets.fVisible[entry.first] = shown;
        sets.fEnabled[entry.first] = true;
    }
    // The first page added becomes the active one, so from then on ActivePage names a page that
    // was added.
    if (fPages.size() == 1)
        SetActivePage(aPage->Id());
}

TWizardPage *TWizardFrame::Page(TWizardPageId aId) const {
    for (TWizardPage *page : fPages)
        if (page->Id() == aId)
            return page;
    return nullptr;
}

TWizardPageId TWizardFrame::ActivePage() const {
    // fStack gets widgets only through AddPage; while it holds none, Welcome is returned.
    auto *page = static_cast<TWizardPage *>(fStack->currentWidget());
    return page ? page->Id() : TWizardPageId::Welcome;
}

void TWizardFrame::SetActivePage(TWizardPageId aId) {
    TWizardPage *page = Page(aId);
    // An id with no page changes nothing: the header, the stack and the buttons stay, and no
    // signal is emitted.
    if (!page)
        return;
    fStack->setCurrentWidget(page);
    // The projects page has the larger title.
    fTitle->setFont(VetakLook::ProgramFont(aId == TWizardPageId::Overview ? 19 : 16, true));
    fTitle->setText(page->Title());
    fSubtitle->setText(page->Subtitle());
    // The bar already fits the new page while Activated and the PageChanged slots run, and it is
    // set again after them.
    ShowButtons();
    page->Activated();
    emit PageChanged(aId);
    ShowButtons();
}

void TWizardFrame::SetHeaderPicture(const QPixmap &aPicture) {
    fHeaderPicture->setPixmap(aPicture);
}

void TWizardFrame::SetNextHandler(TWizardPageId aPage, std::function<bool()> aHandler) {
    fNextHandlers[aPage] = std::move(aHandler);
}

void TWizardFrame::RunButton(const std::function<void()> &aAction) {
    if (fRunner)
        fRunner(aAction);
    else
        aAction();
}

void TWizardFrame::SetButtonEnabled(TWizardPageId aPage, TWizardButton aButton, bool aEnabled) {
    fSets[aPage].fEnabled[aButton] = aEnabled;
    ShowButtons();
}

bool TWizardFrame::IsButtonEnabled(TWizardPageId aPage, TWizardButton aButton) const {
    // A page with no sets counts as off; for a page added through AddPage, at() finds every
    // button.
    auto sets = fSets.find(aPage);
    return sets != fSets.end() && sets->second.fEnabled.at(aButton);
}

void TWizardFrame::SetButtonVisible(TWizardPageId aPage, TWizardButton aButton, bool aVisible) {
    fSets[aPage].fVisible[aButton] = aVisible;
    ShowButtons();
}

bool TWizardFrame::IsButtonVisible(TWizardPageId aPage, TWizardButton aButton) const {
    auto sets = fSets.find(aPage);
    return sets != fSets.end() && sets->second.fVisible.at(aButton);
}

void TWizardFrame::SetNavigationLocked(bool aLocked) {
    fLocked = aLocked;
    ShowButtons();
}

QPushButton *TWizardFrame::Button(TWizardButton aButton) const {
    return fButtons.at(aButton);
}

// A button is enabled only when its set allows it and navigation is unlocked; Back and Next also
// need a page before or after in added order, even when fRoute would find one. Example: on the
// last of three pages, Next is greyed although its set says enabled. The lock never hides a
// button; visibility comes from the set alone.
void TWizardFrame::ShowButtons() {
    if (fPages.empty())
        return;
    const TWizardPageId active = ActivePage();
    const TButtonSets &sets = fSets[active];
    for (const auto &[kind, button] : fButtons) {
        bool enabled = sets.fEnabled.at(kind) && !fLocked;
        if (kind == TWizardButton::Back)
            enabled = enabled && DefaultNeighbour(active, false).has_value();
        if (kind == TWizardButton::Next)
            enabled = enabled && DefaultNeighbour(active, true).has_value();
        button->setVisible(sets.fVisible.at(kind));
        button->setEnabled(enabled);
    }
}

std::optional<TWizardPageId> TWizardFrame::DefaultNeighbour(TWizardPageId aFrom, bool aForward) const {
    // The first page with id aFrom decides: the first page has nothing before it and the last has
    // nothing after it, and an id that was never added gives nothing.
    for (std::size_t i = 0; i < fPages.size(); ++i) {
        if (fPages[i]->Id() != aFrom)
            continue;
        if (aForward && i + 1 < fPages.size())
            return fPages[i + 1]->Id();
        if (!aForward && i > 0)
            return fPages[i - 1]->Id();
        return std::nullopt;
    }
    return std::nullopt;
}

bool TWizardFrame::GoNext() {
    const TWizardPageId from = ActivePage();
    // The checks behind the bar are made again here, because tests and shortcuts call GoNext
    // directly.
    if (fLocked || !IsButtonEnabled(from, TWizardButton::Next) || !IsButtonVisible(from, TWizardButton::Next))
        return false;
    // The window's handler is asked first, then the page's NextClicked; either one returning false
    // leaves the active page as it is.
    if (auto handler = fNextHandlers.find(from);
        handler != fNextHandlers.end() && handler->second && !handler->second())
        return false;
    TWizardPage *page = Page(from);
    if (page && !page->NextClicked())
        return false;
    // When the route gives nothing, the next page in added order is taken.
    std::optional<TWizardPageId> target = fRoute ? fRoute(from, true) : std::nullopt;
    if (!target)
        target = DefaultNeighbour(from, true);
    if (!target)
        return false;
    SetActivePage(*target);
    return true;
}

bool TWizardFrame::GoBack() {
    // Unlike GoNext, no handler or page hook is asked before moving back.
    const TWizardPageId from = ActivePage();
    if (fLocked || !IsButtonEnabled(from, TWizardButton::Back) || !IsButtonVisible(from, TWizardButton::Back))
        return false;
    std::optional<TWizardPageId> target = fRoute ? fRoute(from, false) : std::nullopt;
    if (!target)
        target = DefaultNeighbour(from, false);
    if (!target)
        return false;
    SetActivePage(*target);
    return true;
}
