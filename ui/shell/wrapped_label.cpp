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

void TWrappedLabel::ForgetHintsOfAnotherFont() const {
    if (!(fHintFont == font())) {
        fHintFont = font();
        fHeights.clear();
    }
}

QSize TWrappedLabel::sizeHint() const {
    // The text on one line, the widest of its lines where it has several.
    ForgetHintsOfAnotherFont();
    int width = fHeights.value(-1, -1);
    if (width < 0) {
        const qreal oneLine = TWrappedText(fText, font(), cUnwrappedWidth).Size().width();
        width = int(std::ceil(qMin<qreal>(oneLine, 60 * fontMetrics().averageCharWidth())));
        fHeights.insert(-1, width);
    }
    return {width, heightForWidth(width)};
}

int TWrappedLabel::heightForWidth(int aWidth) const {
    ForgetHintsOfAnotherFont();
    int height = fHeights.value(aWidth, -1);
    if (height < 0) {
        height = int(std::ceil(TWrappedText(fText, font(), aWidth).Size().height()));
        fHeights.insert(aWidth, height);
    }
    return height;
}
