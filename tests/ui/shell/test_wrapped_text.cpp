#include "shell/wrapped_label.h"
#include "shell/wrapped_text.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QClipboard>

#include <QFont>
#include <QFontMetricsF>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

#include <random>

namespace {

// The text a layout holds: its own separator for each line break.
QString AsLaidOut(QString aText) {
    return aText.replace(QLatin1String("\r\n"), QStringLiteral("\n")).replace(u'\n', QChar::LineSeparator);
}

// A line may be wider than the width only when it holds one character
// (with its accents, or both halves of a character beyond 16 bits).
bool OneCharacter(const QString &aLine) {
    const QString line = aLine.trimmed();
    qsizetype length = line.isEmpty() ? 0 : (line[0].isHighSurrogate() ? 2 : 1);
    while (length < line.size() && line[length].isMark())
        ++length;
    return length == line.size();
}

// The lines as Qt's own wrapping makes them, whose only fault is its time.
QStringList ReferenceLines(const QString &aText, const QFont &aFont, qreal aWidth) {
    QTextLayout layout(AsLaidOut(aText), aFont);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine())
        line.setLineWidth(qMax<qreal>(aWidth, 1));
    layout.endLayout();
    QStringList lines;
    for (int i = 0; i < layout.lineCount(); ++i)
        lines << layout.text().mid(layout.lineAt(i).textStart(), layout.lineAt(i).textLength());
    return lines;
}

void ExpectWrappedWhole(const QString &aText, const QFont &aFont, qreal aWidth) {
    const TWrappedText wrapped(aText, aFont, aWidth);
    const QStringList lines = wrapped.Lines();
    EXPECT_EQ(lines, ReferenceLines(aText, aFont, aWidth));
    // Not a character added, lost or changed.
    EXPECT_EQ(lines.join(QString()), AsLaidOut(aText));
    EXPECT_FALSE(lines.join(QString()).contains(QChar(0x200B)));
    const QFontMetricsF metrics(aFont);
    for (const QString &line : lines) {
        SCOPED_TRACE(line.toStdString());
        if (!OneCharacter(line)) {
            EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), aWidth + 0.5);
        }
        // Never between a letter and its accent, nor between the halves of a character.
        if (!line.isEmpty()) {
            EXPECT_FALSE(line[0].isMark());
            EXPECT_FALSE(line[0].isLowSurrogate());
        }
    }
    EXPECT_GE(wrapped.Size().height(), lines.size() * metrics.height() - 0.5);
}

// Lines break at blanks where a word fits and inside a word only where it is
// wider than a line; the text stays as it was, so what is copied is what was said.
TEST(WrappedText, BreaksAtBlanksAndInsideOnlyAWordTooLongForALine) {
    const QFont font(QStringLiteral("DejaVu Sans"), 10);
    const qreal width = 40 * QFontMetricsF(font).averageCharWidth();
    const QString longName =
        QStringLiteral("/home/anna/Exporte/") + QString(200, u'x') + QStringLiteral(".csv");
    struct Case {
        const char *name;
        QString text;
        int lines;       // 0: more than one
        bool wordsWhole; // every line ends at a blank or a line break, or is the last
    };
    const Case cases[] = {
        {"a short text", QStringLiteral("Export abgeschlossen"), 1, true},
        {"words wider than a line",
         QStringLiteral("Die Datei konnte nicht geschrieben werden, weil der Ordner "
                        "schreibgeschützt ist oder nicht mehr besteht."),
         0, true},
        {"a long name without blanks", longName, 0, false},
        {"a long name after words", QStringLiteral("Fehler beim Schreiben von \"%1\"").arg(longName), 0,
         false},
        {"line breaks of the text", QStringLiteral("Erste Zeile\nZweite Zeile\r\nDritte"), 3, true},
        {"accents after their letters",
         QString(120, u'x').replace(QStringLiteral("x"), QStringLiteral("e\u0301")), 0, false},
        {"characters beyond 16 bits", QString::fromUtf8("\xF0\x9F\x98\x80").repeated(60), 0, false},
        {"nothing", QString(), 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ExpectWrappedWhole(c.text, font, width);
        const QStringList lines = TWrappedText(c.text, font, width).Lines();
        if (c.lines > 0) {
            EXPECT_EQ(lines.size(), c.lines);
        } else {
            EXPECT_GT(lines.size(), 1);
        }
        for (int i = 0; c.wordsWhole && i + 1 < lines.size(); ++i) {
            EXPECT_TRUE(lines[i].endsWith(u' ') || lines[i].endsWith(QChar::LineSeparator))
                << lines[i].toStdString();
        }
    }
    // The words before a long name stay whole on their line.
    const QStringList mixed =
        TWrappedText(QStringLiteral("Fehler beim Schreiben von \"%1\"").arg(longName), font, width).Lines();
    EXPECT_TRUE(mixed.first().startsWith(QStringLiteral("Fehler beim Schreiben von ")))
        << mixed.first().toStdString();
}

// Over generated texts of letters, accents, blanks, slashes and long runs,
// at widths from a few characters to many, nothing is lost or run past the edge.
TEST(WrappedText, GeneratedTextsStayWholeAtEveryWidth) {
    const QFont font(QStringLiteral("DejaVu Sans"), 10);
    const qreal character = QFontMetricsF(font).averageCharWidth();
    std::mt19937 random(20261214);
    const QString pieces[] = {QStringLiteral("a"), QStringLiteral("Ü"), QStringLiteral(" "),
                              QStringLiteral("/"), QStringLiteral("-"), QStringLiteral("e\u0301"),
                              QStringLiteral("\n"), QString(30, u'w'), QString::fromUtf8("\xF0\x9F\x98\x80"),
                              // Runs longer than a line or than a word looked at by words.
                              QString(90, u'x'), QStringLiteral("e\u0301").repeated(50),
                              QString::fromUtf8("\xF0\x9F\x98\x80").repeated(40)};
    for (int round = 0; round < 300; ++round) {
        QString text;
        const int count = int(random() % 80);
        for (int i = 0; i < count; ++i)
            text += pieces[random() % std::size(pieces)];
        const qreal width = character * qreal(2 + random() % 60);
        SCOPED_TRACE(text.toStdString() + " at " + std::to_string(width));
        ExpectWrappedWhole(text, font, width);
        if (HasFailure())
            break;
    }
}

// The message box's text shows the wrapped text's lines at its width, none
// cut off below; a click at a line's start lands there, and what is selected
// and copied is the message.
TEST(WrappedLabel, ShowsTheWrappedLinesAndCopiesTheMessage) {
    const QString longName =
        QStringLiteral("/home/anna/Exporte/") + QString(300, u'x') + QStringLiteral(".csv");
    const QString cases[] = {
        longName,
        QStringLiteral("Fehler beim Schreiben von \"%1\": Zugriff verweigert.").arg(longName),
        QStringLiteral("Erste Zeile\n\nDritte Zeile ") + QString(200, u'y'),
        QStringLiteral("e\u0301").repeated(150),
        QString(),
    };
    for (const QString &text : cases) {
        SCOPED_TRACE(text.toStdString());
        TWrappedLabel label(text, nullptr);
        label.setFont(QFont(QStringLiteral("DejaVu Sans"), 10));
        const int width = label.sizeHint().width();
        label.resize(width, label.heightForWidth(width));
        label.show();
        const QTextDocument &document = *label.document();
        QStringList shown;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
            const QTextLayout &layout = *block.layout();
            for (int i = 0; i < layout.lineCount(); ++i) {
                const QTextLine line = layout.lineAt(i);
                shown << block.text().mid(line.textStart(), line.textLength());
                const QPointF start = layout.position() + line.position() + QPointF(0, 1);
                EXPECT_EQ(document.documentLayout()->hitTest(start, Qt::FuzzyHit),
                          block.position() + line.textStart());
            }
        }
        QStringList wrapped = TWrappedText(text, label.font(), label.viewport()->width()).Lines();
        for (QString &line : wrapped)
            line.remove(QChar::LineSeparator);
        EXPECT_EQ(shown, wrapped);
        EXPECT_LE(document.size().height(), label.viewport()->height());
        QApplication::clipboard()->clear();
        label.selectAll();
        label.copy();
        EXPECT_EQ(QApplication::clipboard()->text(), text);
        EXPECT_EQ(label.Text(), text);
    }
}

} // namespace
