#pragma once

// The message panel's list: the process-wide log, newest line first, in two
// columns (time, text) without a header.

#include "messages/ade_message_server.h"

#include <QTreeWidget>

class TMessageList : public QTreeWidget, public TADEMessageListView {
    Q_OBJECT

public:
    explicit TMessageList(QWidget *aParent = nullptr);
    // Unbinds itself from the log when it is still bound.
    ~TMessageList() override;

    // Makes this list the log's list (the log is created when missing); lines
    // that change later are redrawn once control returns to the event loop.
    void Bind();
    void Unbind();
    // Redraws from the log when anything changed.
    void Refresh();
    // The lines as shown, newest first: time, a tab, the text, CR LF each;
    // "In Zwischenablage kopieren" of the list's popup menu puts it on the clipboard.
    QString ClipboardText() const;
    void CopyToClipboard() const;

    void BeginUpdateItems() override;
    void ClearItems() override;
    void AddItem(const QString &aTime, const QString &aCaption) override;
    void EndUpdateItems() override;

protected:
    // Rows wrap at the text column's width: a new width lays them out anew.
    void resizeEvent(QResizeEvent *aEvent) override;

private:
    void ScheduleRefresh();

    QMetaObject::Connection fUpdated;
    bool fRefreshPending = false;
};
