/*
 * An item delegate that edits the mapping row (row 0) of the preview grid with a non-editable
 * combo of the targets in TPreviewMapping. Other rows get the default editor. Each entry carries
 * its target key as item data, and setModelData writes that key with EditRole. The model then
 * resolves the key to a target. The mapping is held by reference and must outlive the delegate.
 */
#include "common/mapping_delegate.h"

#include "common/preview_grid_model.h"
#include "common/tab_key.h"
#include "preview/preview_mapping.h"

#include <QComboBox>
#include <QLabel>

#include <algorithm>
#include <vector>

TMappingDelegate::TMappingDelegate(const TPreviewMapping &aMapping, QObject *aParent)
    : QStyledItemDelegate(aParent), fMapping(aMapping) {}

QWidget *TMappingDelegate::createEditor(QWidget *aParent, const QStyleOptionViewItem &aOption,
                                        const QModelIndex &aIndex) const {
    if (aIndex.row() != 0)
        return QStyledItemDelegate::createEditor(aParent, aOption, aIndex);
    auto *list = new QComboBox(aParent);
    list->setEditable(false);
    // A screen reader names a list by the label it belongs to: one out of sight, gone with the list.
    auto *label = new QLabel(QStringLiteral("Zuordnung ") +
                                 aIndex.model()->headerData(aIndex.column(), Qt::Horizontal).toString(),
                             aParent);
    label->hide();
    label->setBuddy(list);
    // The label is parented to aParent, not to the list, so without this connection it would
    // outlive the list.
    connect(list, &QObject::destroyed, label, &QObject::deleteLater);
    std::vector<const TPVAvailableField *> targets;
    for (int i = 0; i < fMapping.AvailableCount(); ++i)
        targets.push_back(&fMapping.Available(i));
    // The stable sort keeps registration order among targets with equal labels.
    std::stable_sort(targets.begin(), targets.end(), [](const auto *a, const auto *b) {
        return a->AliasLabel().localeAwareCompare(b->AliasLabel()) < 0;
    });
    // The empty key stands for no target; the model's setData unassigns the column for it.
    list->addItem(QString(), QString());
    for (const TPVAvailableField *target : targets)
        list->addItem(target->AliasLabel(), target->AliasField());
    // The choice counts when it is made, not when the cell loses focus.
    connect(list, &QComboBox::activated, this, [this, list] {
        // createEditor is const but emitting signals is not, hence the cast.
        auto *self = const_cast<TMappingDelegate *>(this);
        emit self->commitData(list);
        emit self->closeEditor(list);
    });
    return list;
}

void TMappingDelegate::setEditorData(QWidget *aEditor, const QModelIndex &aIndex) const {
    auto *list = qobject_cast<QComboBox *>(aEditor);
    if (!list)
        return QStyledItemDelegate::setEditorData(aEditor, aIndex);
    const int found = list->findData(aIndex.data(TPreviewGridModel::TargetKeyRole).toString());
    // An empty or unknown key gives -1, which falls back to index 0, the empty entry.
    list->setCurrentIndex(std::max(found, 0));
}

void TMappingDelegate::setModelData(QWidget *aEditor, QAbstractItemModel *aModel,
                                    const QModelIndex &aIndex) const {
    auto *list = qobject_cast<QComboBox *>(aEditor);
    if (!list)
        return QStyledItemDelegate::setModelData(aEditor, aModel, aIndex);
    aModel->setData(aIndex, list->currentData(), Qt::EditRole);
}

bool TMappingDelegate::eventFilter(QObject *aEditor, QEvent *aEvent) {
    // For a Tab key the event is not filtered here, so the base delegate's Tab handling is skipped
    // and the event continues to the editor.
    if (IsTabKey(*aEvent))
        return false;
    return QStyledItemDelegate::eventFilter(aEditor, aEvent);
}
