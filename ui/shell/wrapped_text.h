#pragma once

// A text laid out in lines of a given width: broken at blanks where it can,
// and inside a word only where the word (a long file name) is wider than a
// line. Not a character of the text is changed, so what a user copies is
// what was said.

#include <QSizeF>
#include <QTextLayout>

class QPainter;

class TWrappedText {
public:
    TWrappedText(const QString &aText, const QFont &aFont, qreal aWidth);

    // The size of the lines: the widest line's width and their heights together.
    QSizeF Size() const { return fSize; }
    void Draw(QPainter &aPainter, const QPointF &aTopLeft) const;
    // The text of each line as laid out, line breaks of the text as U+2028.
    QStringList Lines() const;

private:
    QTextLayout fLayout;
    QSizeF fSize;
};
