#include "common/column_width.h"

#include <QFontMetricsF>
#include <QStyle>
#include <QTableView>
#include <QtMath>

int CharacterColumnWidth(const QTableView &aGrid, int aCharacters) {
    if (aCharacters <= 0)
        return 0;
    // A character counts as the widest digit: postcodes, house numbers, phone
    // numbers and keys are read digit by digit and must never be cut, and a
    // word of as many letters in upper and lower case is narrower. The
    // fractional advance of the whole run counts: rounded per digit, a run of
    // five lost up to two pixels and the last digit with them.
    const QFontMetricsF metrics(aGrid.font());
    QChar widest = u'0';
    for (char16_t digit = u'1'; digit <= u'9'; ++digit)
        if (metrics.horizontalAdvance(QChar(digit)) > metrics.horizontalAdvance(widest))
            widest = QChar(digit);
    const qreal text = metrics.horizontalAdvance(QString(aCharacters, widest));
    // The item view leaves this margin left and right of a cell's text, and
    // the grid line takes the cell's last pixel.
    const int margin = aGrid.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &aGrid) + 1;
    return qCeil(text) + 2 * margin + (aGrid.showGrid() ? 1 : 0);
}
