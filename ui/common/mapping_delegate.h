#pragma once

#include <QStyledItemDelegate>

class TPreviewMapping;

// The list over a mapping cell: an empty first entry (no target), then the
// registered targets sorted by their labels. Choosing an entry takes effect
// at once.
class TMappingDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit TMappingDelegate(const TPreviewMapping &aMapping, QObject *aParent = nullptr);

    QWidget *createEditor(QWidget *aParent, const QStyleOptionViewItem &aOption,
                          const QModelIndex &aIndex) const override;
    void setEditorData(QWidget *aEditor, const QModelIndex &aIndex) const override;
    void setModelData(QWidget *aEditor, QAbstractItemModel *aModel, const QModelIndex &aIndex) const override;

protected:
    bool eventFilter(QObject *aEditor, QEvent *aEvent) override;

private:
    const TPreviewMapping &fMapping;
};
