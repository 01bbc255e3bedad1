#pragma once

#include <QAbstractTableModel>
#include <QColor>

#include <functional>

class TPreviewMapping;

// The preview grid's rows: row 0 is the mapping row (the chosen target of
// each column), the rows below hold the preview table's values. The column
// labels are the header. Colours are the design's: the mapping row by its
// state, the data rows alternating as in every grid of the program.
class TPreviewGridModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The key of a column's target, or an empty text, in the mapping row.
    static constexpr int TargetKeyRole = Qt::UserRole + 1;

    static const QColor cIgnoreColor;      // $C0FFD8
    static const QColor cTargetColor;      // $90EE90
    static const QColor cNotAssignedColor; // $A0A0FF
    static const QColor cOddRowColor;      // $FFEBDF
    static const QColor cEvenRowColor;     // $E1FFF9

    explicit TPreviewGridModel(TPreviewMapping &aMapping, QObject *aParent = nullptr);

    // Runs a change of the whole mapping or its table as a model reset.
    void ResetWith(const std::function<void()> &aChange);
    void SetReadOnly(bool aReadOnly) { fReadOnly = aReadOnly; }

    int rowCount(const QModelIndex &aParent = QModelIndex()) const override;
    int columnCount(const QModelIndex &aParent = QModelIndex()) const override;
    QVariant data(const QModelIndex &aIndex, int aRole = Qt::DisplayRole) const override;
    QVariant headerData(int aSection, Qt::Orientation aOrientation,
                        int aRole = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &aIndex) const override;
    // Row 0 takes a target key (empty: none), as the list of the mapping row gives it.
    bool setData(const QModelIndex &aIndex, const QVariant &aValue, int aRole = Qt::EditRole) override;

private:
    TPreviewMapping &fMapping;
    bool fReadOnly = false;
};
