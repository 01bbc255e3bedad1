#include "shell/message_list.h"

#include "common/look.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QTimer>

TMessageList::TMessageList(QWidget *aParent) : QTreeWidget(aParent) {
    setFont(VetakLook::ProgramFont(11));
    setColumnCount(2);
    setHeaderHidden(true);
    header()->setStretchLastSection(true);
    // 120 pixels hold the time in Tahoma; a wider substitute font gets what it needs.
    const int timeWidth = fontMetrics().horizontalAdvance(QStringLiteral("00:00:00 00.00.0000")) + 16;
    setColumnWidth(0, qMax(120, timeWidth));
    setColumnWidth(1, 700);
    setRootIsDecorated(false);
    setUniformRowHeights(true);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::ClickFocus);
    setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *copy = new QAction(QStringLiteral("In Zwischenablage kopieren"), this);
    connect(copy, &QAction::triggered, this, &TMessageList::CopyToClipboard);
    addAction(copy);
}

QString TMessageList::ClipboardText() const {
    QString text;
    for (int row = 0; row < topLevelItemCount(); ++row) {
        const QTreeWidgetItem *item = topLevelItem(row);
        text += item->text(0) + u'\t';
        for (int column = 1; column < columnCount(); ++column)
            text += item->text(column) + QStringLiteral("\r\n");
    }
    return text;
}

void TMessageList::CopyToClipboard() const {
    QGuiApplication::clipboard()->setText(ClipboardText());
}

TMessageList::~TMessageList() {
    Unbind();
}

void TMessageList::Bind() {
    TADEMessageServer *server = GetMessageServer();
    if (server == nullptr)
        return;
    // Add refreshes the list itself; the caller's long operation is not
    // interrupted by event processing (no automatic update).
    server->SetMessageControl(this, false);
    if (!fUpdated)
        fUpdated = connect(server, &TADEMessageServer::Updated, this, &TMessageList::ScheduleRefresh);
    Refresh();
}

void TMessageList::Unbind() {
    if (fUpdated) {
        disconnect(fUpdated);
        fUpdated = {};
    }
    TADEMessageServer *server = GetMessageServer();
    if (server != nullptr && server->MessageControl() == this)
        server->SetMessageControl(nullptr, false);
}

void TMessageList::Refresh() {
    UpdateMessageList(this);
}

void TMessageList::ScheduleRefresh() {
    if (fRefreshPending)
        return;
    fRefreshPending = true;
    QTimer::singleShot(0, this, [this] {
        fRefreshPending = false;
        Refresh();
    });
}

void TMessageList::BeginUpdateItems() {
    setUpdatesEnabled(false);
}

void TMessageList::ClearItems() {
    clear();
}

void TMessageList::AddItem(const QString &aTime, const QString &aCaption) {
    new QTreeWidgetItem(this, {aTime, aCaption});
}

void TMessageList::EndUpdateItems() {
    setUpdatesEnabled(true);
}
