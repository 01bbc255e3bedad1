#include "shell/wrapped_text.h"

#include "shell/wrapped_lines.h"

#include <QFontMetricsF>
#include <QPainter>

namespace {

// A text layout takes only its own separator for a line break.
QString WithLayoutBreaks(QString aText) {
    aText.replace(QLatin1String("\r\n"), QStringLiteral("\n"));
    aText.replace(u'\n', QChar::LineSeparator);
    return aText;
}

} // namespace

TWrappedText::TWrappedText(const QString &aText, const QFont &aFont, qreal aWidth)
    : fLayout(WithLayoutBreaks(aText), aFont) {
    fLayout.setCacheEnabled(true);
    fSize = LayOutWrapped(fLayout, fLayout.text(), aWidth);
    // An empty text still takes the height of a line.
    fSize.setHeight(qMax(fSize.height(), QFontMetricsF(aFont).height()));
}

void TWrappedText::Draw(QPainter &aPainter, const QPointF &aTopLeft) const {
    fLayout.draw(&aPainter, aTopLeft);
}

QStringList TWrappedText::Lines() const {
    QStringList lines;
    for (int i = 0; i < fLayout.lineCount(); ++i) {
        const QTextLine line = fLayout.lineAt(i);
        lines << fLayout.text().mid(line.textStart(), line.textLength());
    }
    return lines;
}
