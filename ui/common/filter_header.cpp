#include "common/filter_header.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

class TFilterEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    void keyPressEvent(QKeyEvent *aEvent) override {
        // Escape takes back the filter first (the rows come back); only in an
        // empty edit it goes on and closes the dialog.
        if (aEvent->key() == Qt::Key_Escape && !text().isEmpty()) {
            clear();
            aEvent->accept();
            return;
        }
        QLineEdit::keyPressEvent(aEvent);
        // QLineEdit leaves Enter to its parents, and a dialog takes it for its default button.
        if (aEvent->key() == Qt::Key_Return || aEvent->key() == Qt::Key_Enter)
            aEvent->accept();
    }
};

} // namespace

TFilterHeader::TFilterHeader(QWidget *aParent) : QHeaderView(Qt::Horizontal, aParent) {
    // What a QTableView sets up for its own heading.
    setSectionsClickable(true);
    setHighlightSections(false);
    connect(this, &QHeaderView::sectionResized, this, &TFilterHeader::PlaceEdits);
    connect(this, &QHeaderView::sectionMoved, this, &TFilterHeader::PlaceEdits);
    connect(this, &QHeaderView::geometriesChanged, this, &TFilterHeader::PlaceEdits);
}

void TFilterHeader::SetFilterRowVisible(bool aVisible) {
    if (fVisible == aVisible)
        return;
    fVisible = aVisible;
    // The table view lays its heading out again from the new size hint.
    updateGeometries();
    emit geometriesChanged();
}

void TFilterHeader::SetColumnCount(int aCount) {
    aCount = qMax(aCount, 0);
    while (int(fEdits.size()) > aCount) {
        delete fEdits.back();
        fEdits.pop_back();
    }
    while (int(fEdits.size()) < aCount) {
        // Tab runs from the grid through the edits, column by column, and on to
        // the control after the grid.
        QWidget *previous = fEdits.empty() ? parentWidget() : fEdits.back();
        auto *edit = new TFilterEdit(this);
        edit->setPlaceholderText(QStringLiteral("Filter"));
        edit->setClearButtonEnabled(false);
        edit->hide();
        connect(edit, &QLineEdit::textChanged, this, &TFilterHeader::FilterTextChanged);
        edit->installEventFilter(this);
        fEdits.push_back(edit);
        if (previous)
            QWidget::setTabOrder(previous, edit);
    }
    PlaceEdits();
}

QLineEdit *TFilterHeader::FilterEdit(int aColumn) const {
    if (aColumn < 0 || aColumn >= int(fEdits.size()))
        return nullptr;
    return fEdits[std::size_t(aColumn)];
}

int TFilterHeader::RowHeight() const {
    // The height of an edit in the heading's font.
    if (fRowHeight == 0) {
        QLineEdit probe;
        probe.setFont(font());
        fRowHeight = probe.sizeHint().height();
    }
    return fRowHeight;
}

void TFilterHeader::changeEvent(QEvent *aEvent) {
    if (aEvent->type() == QEvent::FontChange || aEvent->type() == QEvent::StyleChange)
        fRowHeight = 0;
    QHeaderView::changeEvent(aEvent);
}

bool TFilterHeader::eventFilter(QObject *aWatched, QEvent *aEvent) {
    if (aEvent->type() == QEvent::FocusIn)
        for (std::size_t column = 0; column < fEdits.size(); ++column)
            if (fEdits[column] == aWatched)
                emit EditFocused(int(column));
    return QHeaderView::eventFilter(aWatched, aEvent);
}

QSize TFilterHeader::sizeHint() const {
    QSize size = QHeaderView::sizeHint();
    if (fVisible)
        size.rheight() += RowHeight();
    return size;
}

void TFilterHeader::updateGeometries() {
    // The headings keep the upper part; the edits sit in the margin below.
    setViewportMargins(0, 0, 0, fVisible ? RowHeight() : 0);
    QHeaderView::updateGeometries();
    PlaceEdits();
}

void TFilterHeader::PlaceEdits() {
    const int top = viewport()->geometry().bottom() + 1;
    const int height = this->height() - top;
    for (std::size_t column = 0; column < fEdits.size(); ++column) {
        QLineEdit *edit = fEdits[column];
        const int index = int(column);
        if (!fVisible || index >= count() || isSectionHidden(index) || sectionSize(index) <= 0 ||
            height <= 0) {
            edit->hide();
            continue;
        }
        edit->setGeometry(viewport()->geometry().left() + sectionViewportPosition(index), top,
                          sectionSize(index), height);
        edit->show();
    }
}
