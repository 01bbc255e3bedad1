#pragma once

#include "preview/preview_mapping.h"

#include <QWidget>

class QPushButton;
class QTableView;
class TMemTable;
class TPreviewGridModel;

// The preview and field-mapping frame: the first rows of an import source in
// a grid whose second row holds the chosen target of each column, a list over
// that cell to choose it, and two buttons that assign every free column at
// once. The mapping itself (targets, rules, moves) is TPreviewMapping.
class TADEDataPreview : public QWidget {
    Q_OBJECT

public:
    explicit TADEDataPreview(QWidget *aParent = nullptr);
    ~TADEDataPreview() override;

    TPreviewMapping &Mapping() { return fMapping; }
    const TPreviewMapping &Mapping() const { return fMapping; }

    // Key first, shown text second; takes effect at the next SetDataset.
    void AddFieldAlias(const QString &aAliasField, const QString &aAliasLabel, bool aMultiSelect);
    void ClearFieldAliases();
    QStringList &AutoAssignFields() { return fMapping.AutoAssignFields(); }
    void SetNotAssignedLabel(const QString &aLabel);
    void SetIgnoreValue(const QString &aValue) { fMapping.SetIgnoreValue(aValue); }

    // Changes allowed again, no columns, no table; both buttons off until the next table.
    void Reset();
    // Shows the table (not owned: the owner keeps it alive until Reset) and
    // proposes targets. Null disables both buttons.
    void SetDataset(const TMemTable *aDataset);
    void SetFieldMappings(const QStringList &aFieldMappings);
    bool AllFieldsAssigned() const { return fMapping.AllFieldsAssigned(); }
    bool ExistsField(const QString &aAliasName) const { return fMapping.ExistsField(aAliasName); }

    // A read-only view of the mapping, and back.
    void DisableCombobox();
    void EnableCombobox();
    void RedrawPreview();

    void btnIgnoreAllClick();
    void btnImportAllClick();

    QTableView *Grid() const { return fGrid; }
    QPushButton *IgnoreAllButton() const { return fIgnoreAll; }
    QPushButton *ImportAllButton() const { return fImportAll; }

private:
    void ApplyColumnWidths();

    TPreviewMapping fMapping;
    TPreviewGridModel *fModel = nullptr;
    QTableView *fGrid = nullptr;
    QPushButton *fIgnoreAll = nullptr;
    QPushButton *fImportAll = nullptr;
    bool fReadOnly = false;
};
