#include "shell/message_list.h"

#include "common/look.h"
#include "shell/wrapped_text.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QTimer>

#include <cmath>

namespace {

// A tree view sizes its rows without regard to the column's width, and the
// style wraps only at blanks, cutting a long file name at the right edge:
// this delegate lays the text out in lines that hold it whole.
class TWrappingDelegate : public QStyledItemDelegate {
public:
    explicit TWrappingDelegate(QTreeView *aView) : QStyledItemDelegate(aView), fView(aView) {}

    QSize sizeHint(const QStyleOptionViewItem &aOption, const QModelIndex &aIndex) const override {
        const QSize single = QStyledItemDelegate::sizeHint(aOption, aIndex);
        QStyleOptionViewItem option(aOption);
        initStyleOption(&option, aIndex);
        const int width = fView->columnWidth(aIndex.column()) - 2 * TextMargin(*fView);
        if (width <= 0)
            return single;
        // The style's margins: what the plain hint adds to the text's own rows,
        // which already count the line breaks the text holds.
        const QRect unwrapped =
            option.fontMetrics.boundingRect(QRect(0, 0, 1 << 24, 1 << 24), 0, option.text);
        const int wrapped = int(std::ceil(TWrappedText(option.text, option.font, width).Size().height()));
        return {single.width(), qMax(single.height(), wrapped + single.height() - unwrapped.height())};
    }

    void paint(QPainter *aPainter, const QStyleOptionViewItem &aOption,
               const QModelIndex &aIndex) const override {
        QStyleOptionViewItem option(aOption);
        initStyleOption(&option, aIndex);
        const QWidget *widget = fView;
        QStyle *style = fView->style();
        const QRect textRect = style->subElementRect(QStyle::SE_ItemViewItemText, &option, widget);
        const QString text = option.text;
        // The row's background and selection as the style draws them, the text here.
        option.text.clear();
        style->drawControl(QStyle::CE_ItemViewItem, &option, aPainter, widget);
        const int margin = TextMargin(*fView);
        const QRect area = textRect.adjusted(margin, 0, -margin, 0);
        const TWrappedText wrapped(text, option.font, area.width());
        const QPalette::ColorGroup group =
            option.state & QStyle::State_Enabled ? QPalette::Normal : QPalette::Disabled;
        aPainter->save();
        aPainter->setPen(option.palette.color(
            group, option.state & QStyle::State_Selected ? QPalette::HighlightedText : QPalette::Text));
        aPainter->setClipRect(textRect);
        // Every line begins at the top: the lines of a long one beside their time.
        wrapped.Draw(*aPainter, area.topLeft());
        aPainter->restore();
    }

private:
    // The margin the style keeps on either side of an item's text.
    static int TextMargin(const QWidget &aView) {
        return aView.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &aView) + 1;
    }

    QTreeView *fView;
};

} // namespace

TMessageList::TMessageList(QWidget *aParent) : QTreeWidget(aParent) {
    setFont(VetakLook::ProgramFont(11));
    setColumnCount(2);
    setHeaderHidden(true);
    header()->setStretchLastSection(true);
    // 120 pixels hold the time in Tahoma; a wider substitute font gets what it needs.
    const int timeWidth = fontMetrics().horizontalAdvance(QStringLiteral("00:00:00 00.00.0000")) + 16;
    setColumnWidth(0, qMax(120, timeWidth));
    // The text takes the rest of the width, so a long line can wrap within it.
    header()->setSectionResizeMode(1, QHeaderView::Stretch);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setRootIsDecorated(false);
    // A long line (a reason with its file) wraps rather than ending in "...".
    setWordWrap(true);
    setTextElideMode(Qt::ElideNone);
    setItemDelegate(new TWrappingDelegate(this));
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setFocusPolicy(Qt::ClickFocus);
    setAccessibleName(QStringLiteral("Meldungen"));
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

void TMessageList::resizeEvent(QResizeEvent *aEvent) {
    QTreeWidget::resizeEvent(aEvent);
    scheduleDelayedItemsLayout();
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
    auto *item = new QTreeWidgetItem(this, {aTime, aCaption});
    // Time and text begin at the first row of a wrapped line.
    item->setTextAlignment(0, Qt::AlignLeft | Qt::AlignTop);
    item->setTextAlignment(1, Qt::AlignLeft | Qt::AlignTop);
}

void TMessageList::EndUpdateItems() {
    setUpdatesEnabled(true);
}
