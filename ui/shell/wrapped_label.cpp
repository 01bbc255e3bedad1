#include "shell/wrapped_label.h"

#include "shell/wrapped_document_layout.h"
#include "shell/wrapped_lines.h"
#include "shell/wrapped_text.h"

#include <QTextDocument>

#include <cmath>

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
    // Qt's own layout would cost the square of a long word's length.
    document()->setDocumentLayout(new TWrappedDocumentLayout(document()));
    setPlainText(aText);
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

QSize TWrappedLabel::sizeHint() const {
    // The text on one line, the widest of its lines where it has several.
    const qreal oneLine = TWrappedText(fText, font(), cUnwrappedWidth).Size().width();
    const int width = int(std::ceil(qMin<qreal>(oneLine, 60 * fontMetrics().averageCharWidth())));
    return {width, heightForWidth(width)};
}

int TWrappedLabel::heightForWidth(int aWidth) const {
    return int(std::ceil(TWrappedText(fText, font(), aWidth).Size().height()));
}
