#include "common/page_button.h"

#include <QPushButton>

// Creates an unparented button 25 pixels high and at least 200 wide. The layout it is added to
// takes ownership.
QPushButton *PageButton(const QString &aCaption, const QString &aHint) {
    auto *button = new QPushButton(aCaption);
    button->setMinimumSize(200, 25);
    button->setFixedHeight(25);
    button->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    if (!aHint.isEmpty())
        button->setToolTip(aHint);
    return button;
}
