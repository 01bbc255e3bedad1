#include "shell/wizard_frame.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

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
    headerPalette.setColor(QPalette::Window, QColor(0x46, 0x54, 0x66));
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
    QFont titleFont = fTitle->font();
    titleFont.setBold(true);
    titleFont.setPixelSize(16);
    fTitle->setFont(titleFont);
    fSubtitle = new QLabel(header);
    fSubtitle->setObjectName(QStringLiteral("wizardSubtitle"));
    fSubtitle->setWordWrap(true);
    texts->addWidget(fTitle);
    texts->addWidget(fSubtitle, 1);
    headerLayout->addLayout(texts, 1);
    layout->addWidget(header);

    fStack = new QStackedWidget(this);
    layout->addWidget(fStack, 1);

    auto *bar = new QWidget(this);
    bar->setMinimumHeight(42);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->addStretch(1);
    for (const auto &[kind, caption] : kButtonCaptions) {
        auto *button = new QPushButton(QString::fromUtf8(caption), bar);
        fButtons[kind] = button;
        barLayout->addWidget(button);
    }
    layout->addWidget(bar);

    connect(fButtons[TWizardButton::Next], &QPushButton::clicked, this, &TWizardFrame::GoNext);
    connect(fButtons[TWizardButton::Back], &QPushButton::clicked, this, &TWizardFrame::GoBack);
    connect(fButtons[TWizardButton::Cancel], &QPushButton::clicked, this, &TWizardFrame::CancelClicked);
    connect(fButtons[TWizardButton::Finish], &QPushButton::clicked, this, &TWizardFrame::FinishClicked);
    connect(fButtons[TWizardButton::Help], &QPushButton::clicked, this, &TWizardFrame::HelpClicked);
}

void TWizardFrame::AddPage(TWizardPage *aPage) {
    fStack->addWidget(aPage);
    fPages.push_back(aPage);
    TButtonSets &sets = fSets[aPage->Id()];
    for (const auto &entry : kButtonCaptions) {
        const bool shown = entry.first != TWizardButton::Finish && entry.first != TWizardButton::Help;
        sets.fVisible[entry.first] = shown;
        sets.fEnabled[entry.first] = true;
    }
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
    auto *page = static_cast<TWizardPage *>(fStack->currentWidget());
    return page ? page->Id() : TWizardPageId::Welcome;
}

void TWizardFrame::SetActivePage(TWizardPageId aId) {
    TWizardPage *page = Page(aId);
    if (!page)
        return;
    fStack->setCurrentWidget(page);
    fTitle->setText(page->Title());
    fSubtitle->setText(page->Subtitle());
    ShowButtons();
    page->Activated();
    emit PageChanged(aId);
    ShowButtons();
}

void TWizardFrame::SetHeaderPicture(const QPixmap &aPicture) {
    fHeaderPicture->setPixmap(aPicture);
}

void TWizardFrame::SetButtonEnabled(TWizardPageId aPage, TWizardButton aButton, bool aEnabled) {
    fSets[aPage].fEnabled[aButton] = aEnabled;
    ShowButtons();
}

bool TWizardFrame::IsButtonEnabled(TWizardPageId aPage, TWizardButton aButton) const {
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

void TWizardFrame::GoNext() {
    const TWizardPageId from = ActivePage();
    if (fLocked || !IsButtonEnabled(from, TWizardButton::Next) || !IsButtonVisible(from, TWizardButton::Next))
        return;
    TWizardPage *page = Page(from);
    if (page && !page->NextClicked())
        return;
    std::optional<TWizardPageId> target = fRoute ? fRoute(from, true) : std::nullopt;
    if (!target)
        target = DefaultNeighbour(from, true);
    if (target)
        SetActivePage(*target);
}

void TWizardFrame::GoBack() {
    const TWizardPageId from = ActivePage();
    if (fLocked || !IsButtonEnabled(from, TWizardButton::Back) || !IsButtonVisible(from, TWizardButton::Back))
        return;
    std::optional<TWizardPageId> target = fRoute ? fRoute(from, false) : std::nullopt;
    if (!target)
        target = DefaultNeighbour(from, false);
    if (target)
        SetActivePage(*target);
}
