#include "shell/wrapped_label.h"

#include <QTextDocument>

#include <cmath>
#include <memory>

TWrappedLabel::TWrappedLabel(const QString &aText, QWidget *aParent) : QTextEdit(aParent), fText(aText) {
    setReadOnly(true);
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    setFocusPolicy(Qt::ClickFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // It reads as the box's text, not as a field to type into.
    QPalette colours = palette();
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
    document()->setDocumentMargin(0);
    setPlainText(aText);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize TWrappedLabel::sizeHint() const {
    const std::unique_ptr<QTextDocument> oneLine(document()->clone());
    oneLine->setTextWidth(-1);
    const int width =
        int(std::ceil(qMin<qreal>(oneLine->idealWidth(), 60 * fontMetrics().averageCharWidth())));
    return {width, heightForWidth(width)};
}

int TWrappedLabel::heightForWidth(int aWidth) const {
    const std::unique_ptr<QTextDocument> wrapped(document()->clone());
    wrapped->setTextWidth(aWidth);
    return int(std::ceil(wrapped->size().height()));
}
