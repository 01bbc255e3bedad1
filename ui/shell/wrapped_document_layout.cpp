/*
 * Lays out every paragraph with LayOutWrapped after each change, stacking the blocks downward from
 * the margin, and keeps the document's size in fSize. draw, hitTest and blockBoundingRect only
 * read the layouts and positions that documentChanged set.
 */
#include "shell/wrapped_document_layout.h"

#include "shell/wrapped_lines.h"

#include <QPainter>
#include <QTextBlock>
#include <QTextDocument>

TWrappedDocumentLayout::TWrappedDocumentLayout(QTextDocument *aDocument)
    : QAbstractTextDocumentLayout(aDocument) {}

void TWrappedDocumentLayout::documentChanged(int, int, int) {
    QTextDocument *text = document();
    const qreal margin = text->documentMargin();
    // Without a page width the paragraphs are not wrapped.
    const qreal page = text->pageSize().width();
    // Example: a page 300 wide with margin 4 gives lines up to 292 wide.
    const qreal width = page > 0 ? page - 2 * margin : cUnwrappedWidth;
    qreal top = margin;
    qreal widest = 0;
    for (QTextBlock block = text->begin(); block.isValid(); block = block.next()) {
        QTextLayout *layout = block.layout();
        // The document's default option gives each block its alignment and other settings;
        // LayOutWrapped changes only the wrap mode.
        layout->setTextOption(text->defaultTextOption());
        layout->setPosition(QPointF(margin, top));
        const QSizeF size = LayOutWrapped(*layout, block.text(), width);
        top += size.height();
        widest = qMax(widest, size.width());
    }
    // Height ends with the bottom margin; width is the page's when set, else the widest line plus
    // both margins.
    const QSizeF size(page > 0 ? page : widest + 2 * margin, top + margin);
    if (size != fSize) {
        fSize = size;
        emit documentSizeChanged(fSize);
    }
    emit update(QRectF(QPointF(), fSize));
}

QRectF TWrappedDocumentLayout::blockBoundingRect(const QTextBlock &aBlock) const {
    const QTextLayout *layout = aBlock.layout();
    if (!layout || layout->lineCount() == 0)
        return {};
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    // The width is the document's, not the line's; the height runs from the block's top to the
    // bottom of its last line.
    return {layout->position(), QSizeF(fSize.width(), last.y() + last.height())};
}

void TWrappedDocumentLayout::draw(QPainter *aPainter, const PaintContext &aContext) {
    aPainter->save();
    aPainter->setPen(aContext.palette.color(QPalette::Text));
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        const int from = block.position();
        const int length = block.length();
        QList<QTextLayout::FormatRange> selected;
        for (const Selection &selection : aContext.selections) {
            // Each selection is clipped to this block. Example: a selection from 10 to 30 over a
            // block at 20 of length 5 gives 0 to 5.
            const int start = qMax(selection.cursor.selectionStart() - from, 0);
            const int end = qMin(selection.cursor.selectionEnd() - from, length);
            if (start < end)
                selected.append({start, end - start, selection.format});
        }
        layout->draw(aPainter, QPointF(), selected, aContext.clip);
        if (aContext.cursorPosition >= from && aContext.cursorPosition < from + length)
            layout->drawCursor(aPainter, QPointF(), aContext.cursorPosition - from);
    }
    aPainter->restore();
}

int TWrappedDocumentLayout::hitTest(const QPointF &aPoint, Qt::HitTestAccuracy aAccuracy) const {
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        const QTextLayout *layout = block.layout();
        const QPointF point = aPoint - layout->position();
        for (int i = 0; i < layout->lineCount(); ++i) {
            const QTextLine line = layout->lineAt(i);
            const bool below = point.y() >= line.y() + line.height();
            // A point below a line moves on to the next line; only the last line of the last block
            // takes points below it, so a point under the text maps to its end.
            if (below && (block.next().isValid() || i + 1 < layout->lineCount()))
                continue;
            if (aAccuracy == Qt::ExactHit && (below || point.y() < line.y() || point.x() < line.x() ||
                                              point.x() > line.x() + line.naturalTextWidth()))
                return -1;
            return block.position() + line.xToCursor(point.x());
        }
    }
    return -1;
}
