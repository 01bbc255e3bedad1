/*
 * Checks the message list's clipboard text and its row heights. Messages go in through AddMessage,
 * and each check reads the list after a Refresh, between Bind and Unbind. The first test fixes the
 * clipboard format: one line per message, newest first, with a field before a tab and a line end
 * of CR LF. The second test checks that a long line keeps all its characters in the text column,
 * and that its row is as tall as the lines TWrappedText measures for that column's width.
 */
#include "messages/ade_message_server.h"
#include "shell/message_list.h"
#include "shell/wrapped_text.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(MessageList, CopiesItsLinesNewestFirstToTheClipboard) {
    TMessageList list;
    // Refresh is called before reading, so the list holds both messages added after Bind.
    list.Bind();
    AddMessage(QStringLiteral("Projektdatenbank geladen"), 0, TADEMessageState::msStarting);
    AddMessage(QStringLiteral("Export in Datei \"liste.csv\" abgeschlossen"), 0,
               TADEMessageState::msStarting);
    list.Refresh();
    const QString text = list.ClipboardText();
    // Each line is a field without tabs, a tab, the message and CR LF; the export line must come
    // before the earlier load line.
    const QRegularExpression lines(
        QStringLiteral("^[^\\t\\r\\n]*\\tExport in Datei \"liste.csv\" abgeschlossen\\r\\n"
                       "[^\\t\\r\\n]*\\tProjektdatenbank geladen\\r\\n"));
    EXPECT_TRUE(lines.match(text).hasMatch()) << text.toStdString();
    list.CopyToClipboard();
    // CopyToClipboard puts exactly ClipboardText on the system clipboard.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    list.Unbind();
}

// A long line wraps within the text column, a long name without blanks too,
// and keeps every character: its row is as tall as all its lines.
TEST(MessageList, ALongLineGetsTheRowsOfAllItsLines) {
    const QString longName =
        QStringLiteral("/home/anna/Exporte/") + QString(180, u'x') + QStringLiteral(".csv");
    struct Case {
        const char *name;
        QString text;
        bool wraps;
    };
    const Case cases[] = {
        {"a short line", QStringLiteral("Projektdatenbank geladen"), false},
        {"a long name without blanks",
         QStringLiteral("Die Datei \"%1\" kann nicht erstellt werden").arg(longName), true},
        {"words", QStringLiteral("Die Datei kann nicht erstellt werden. ").repeated(6), true},
    };
    TMessageList list;
    list.resize(500, 400);
    list.show();
    list.Bind();
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        AddMessage(c.text, 0, TADEMessageState::msStarting);
        list.Refresh();
        QApplication::processEvents();
        // The newest message is the top item, as the first test's order shows.
        QTreeWidgetItem *item = list.topLevelItem(0);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(1), c.text);
        const int row = list.visualItemRect(item).height();
        // The expected lines are measured with the list's font at the text column's width minus 8
        // px.
        const TWrappedText lines(c.text, list.font(), list.columnWidth(1) - 8);
        EXPECT_GE(row, int(lines.Size().height()));
        EXPECT_EQ(lines.Lines().size() > 1, c.wraps);
        // Only wrapping texts get a row taller than two font lines.
        EXPECT_EQ(row > list.fontMetrics().height() * 2, c.wraps);
    }
    list.Unbind();
}

} // namespace
