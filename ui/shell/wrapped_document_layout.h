#pragma once

// The layout of a read-only text document whose paragraphs are wrapped as a
// TWrappedText wraps them, in time that grows with the text's length: the
// text of a message box, selectable and copied as the text edit does it.

#include <QAbstractTextDocumentLayout>

class TWrappedDocumentLayout : public QAbstractTextDocumentLayout {
public:
    explicit TWrappedDocumentLayout(QTextDocument *aDocument);

    void draw(QPainter *aPainter, const PaintContext &aContext) override;
    int hitTest(const QPointF &aPoint, Qt::HitTestAccuracy aAccuracy) const override;
    int pageCount() const override { return 1; }
    QSizeF documentSize() const override { return fSize; }
    QRectF frameBoundingRect(QTextFrame *) const override { return {QPointF(), fSize}; }
    QRectF blockBoundingRect(const QTextBlock &aBlock) const override;

protected:
    // The text and the page width change as a whole: every paragraph is
    // laid out again.
    void documentChanged(int aFrom, int aCharsRemoved, int aCharsAdded) override;

private:
    QSizeF fSize;
};
