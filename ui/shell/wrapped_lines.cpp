#include "shell/wrapped_lines.h"

#include <QTextBoundaryFinder>

#include <vector>

namespace {

// Up to this length a word is laid out by words right away: its end is
// near, so looking for it costs little.
constexpr qsizetype cShortWord = 64;

// Every position where the layout may end a word: a line break opportunity
// or a blank, and the text's end. More positions than the layout's own only
// cost a second try of a line, never change a line.
std::vector<qsizetype> WordEnds(const QString &aText) {
    std::vector<qsizetype> ends;
    QTextBoundaryFinder finder(QTextBoundaryFinder::Line, aText);
    for (qsizetype i = 1; i < aText.size(); ++i) {
        finder.setPosition(i);
        if (aText[i].isSpace() || finder.isAtBoundary())
            ends.push_back(i);
    }
    ends.push_back(aText.size());
    return ends;
}

} // namespace

QSizeF LayOutWrapped(QTextLayout &aLayout, const QString &aText, qreal aWidth) {
    QTextOption byWords = aLayout.textOption();
    byWords.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    QTextOption anywhere = byWords;
    anywhere.setWrapMode(QTextOption::WrapAnywhere);
    // A text no longer than a short word needs no word ends.
    const std::vector<qsizetype> ends =
        aText.size() > cShortWord ? WordEnds(aText) : std::vector<qsizetype>();
    auto end = ends.cbegin();
    const qreal width = qMax<qreal>(aWidth, 1);
    qreal height = 0;
    qreal widest = 0;
    aLayout.setTextOption(byWords);
    aLayout.beginLayout();
    for (QTextLine line = aLayout.createLine(); line.isValid(); line = aLayout.createLine()) {
        const qsizetype start = line.textStart();
        while (end != ends.cend() && *end <= start)
            ++end;
        const qsizetype wordEnd = end == ends.cend() ? aText.size() : *end;
        if (wordEnd - start > cShortWord) {
            // A word wider than the line is broken where the line is full,
            // as by words, but without looking for its end again on every
            // line; a word that fits is laid out again by words.
            aLayout.setTextOption(anywhere);
            line.setLineWidth(width);
            aLayout.setTextOption(byWords);
            if (line.textStart() + line.textLength() >= wordEnd)
                line.setLineWidth(width);
        } else {
            line.setLineWidth(width);
        }
        line.setPosition(QPointF(0, height));
        height += line.height();
        widest = qMax(widest, line.naturalTextWidth());
    }
    aLayout.endLayout();
    return {widest, height};
}
