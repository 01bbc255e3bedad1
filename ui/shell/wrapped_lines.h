#pragma once

// The lines of a text layout broken at blanks where a word fits and anywhere
// else only inside a word wider than a line, in time that grows with the
// text's length. Qt's own wrapping looks for a word's end on every line it
// begins inside that word, so a long run without a break opportunity cost
// the square of its length.

#include <QSizeF>
#include <QTextLayout>

#include <climits>

// The widest line a text layout takes: a width that wraps no line.
inline constexpr qreal cUnwrappedWidth = qreal(INT_MAX / 256);

// Lays out aLayout, which holds aText and is not laid out yet, in lines of
// aWidth one below the other from (0, 0); the lines are the same as with
// QTextOption::WrapAtWordBoundaryOrAnywhere. Returns the widest line's
// natural width and the lines' heights together.
QSizeF LayOutWrapped(QTextLayout &aLayout, const QString &aText, qreal aWidth);
