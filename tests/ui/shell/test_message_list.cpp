#include "messages/ade_message_server.h"
#include "shell/message_list.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

TEST(MessageList, CopiesItsLinesNewestFirstToTheClipboard) {
    TMessageList list;
    list.Bind();
    AddMessage(QStringLiteral("Projektdatenbank geladen"), 0, TADEMessageState::msStarting);
    AddMessage(QStringLiteral("Export in Datei \"liste.csv\" abgeschlossen"), 0,
               TADEMessageState::msStarting);
    list.Refresh();
    const QString text = list.ClipboardText();
    const QRegularExpression lines(
        QStringLiteral("^[^\\t\\r\\n]*\\tExport in Datei \"liste.csv\" abgeschlossen\\r\\n"
                       "[^\\t\\r\\n]*\\tProjektdatenbank geladen\\r\\n"));
    EXPECT_TRUE(lines.match(text).hasMatch()) << text.toStdString();
    list.CopyToClipboard();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), text);
    list.Unbind();
}

} // namespace
