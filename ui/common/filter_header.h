#pragma once

// The column headings of a grid with an optional filter row below them: one
// edit per column, kept under its heading when columns are resized, moved,
// hidden or scrolled. Enter in an edit confirms its text and goes no further,
// so it presses no default button of the dialog around the grid; Escape
// empties an edit that holds text instead of closing the dialog.

#include <QHeaderView>

#include <vector>

class QLineEdit;

class TFilterHeader : public QHeaderView {
    Q_OBJECT

public:
    explicit TFilterHeader(QWidget *aParent);

    void SetFilterRowVisible(bool aVisible);
    bool FilterRowVisible() const { return fVisible; }
    // One edit per column; the texts of columns that stay are kept.
    void SetColumnCount(int aCount);
    int ColumnCount() const { return int(fEdits.size()); }
    // Null for a column that does not exist.
    QLineEdit *FilterEdit(int aColumn) const;

    // Puts every edit under its heading (also after the grid scrolled).
    void PlaceEdits();

    QSize sizeHint() const override;

signals:
    // The text of one of the edits changed.
    void FilterTextChanged();
    // An edit took the focus (Tab comes to edits scrolled out of view too).
    void EditFocused(int aColumn);

protected:
    void updateGeometries() override;
    void changeEvent(QEvent *aEvent) override;
    bool eventFilter(QObject *aWatched, QEvent *aEvent) override;

private:
    int RowHeight() const;

    std::vector<QLineEdit *> fEdits;
    bool fVisible = false;
    mutable int fRowHeight = 0;
};
