#pragma once

#include "preview/pv_available_field.h"
#include "preview/pv_field_def.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

class TMemTable;

// What the preview and mapping frame knows without its widgets: the targets
// its owner registers, the auto-assign rules, one mapping per shown column of
// the preview table, and the rules by which targets move between columns. A
// normal target is held by at most one column; the ignore and import targets
// (multiple-assign) by any number, and choosing them never takes them from
// another column.
class TPreviewMapping {
public:
    TPreviewMapping();
    ~TPreviewMapping();
    TPreviewMapping(const TPreviewMapping &) = delete;
    TPreviewMapping &operator=(const TPreviewMapping &) = delete;

    const QString &NotAssignedLabel() const { return fNotAssignedLabel; }
    void SetNotAssignedLabel(const QString &aLabel) { fNotAssignedLabel = aLabel; }
    const QString &IgnoreValue() const { return fIgnoreValue; }
    void SetIgnoreValue(const QString &aValue) { fIgnoreValue = aValue; }
    const QString &ImportValue() const { return fImportValue; }

    // Targets, in registration order; they take effect at the next SetDataset.
    void AddFieldAlias(const QString &aAliasField, const QString &aAliasLabel, bool aMultipleAssign);
    // Drops every target; the columns keep their mappings without target.
    void ClearFieldAliases();
    int AvailableCount() const { return static_cast<int>(fAvailable.size()); }
    const TPVAvailableField &Available(int aIndex) const { return *fAvailable.at(size_t(aIndex)); }
    // A target of that key (any case); null when none.
    const TPVAvailableField *FindAvailable(const QString &aAliasField) const;
    bool ExistsAvailable(const QString &aAliasField) const { return FindAvailable(aAliasField) != nullptr; }

    // The auto-assign rules ("KEY=[Item],..."), filled by the owner.
    QStringList &AutoAssignFields() { return fAutoAssignFields; }

    // Frees all mappings; the preview table is forgotten.
    void Reset();
    // One mapping per column of aDataset, with the proposals of the rules.
    // Null or a table without columns leaves no mapping.
    void SetDataset(const TMemTable *aDataset);
    const TMemTable *Dataset() const { return fDataset; }

    int Count() const { return static_cast<int>(fMapped.size()); }
    const TPVFieldDef &Item(int aColumn) const { return *fMapped.at(size_t(aColumn)); }
    TPVFieldDef &Item(int aColumn) { return *fMapped.at(size_t(aColumn)); }

    // Gives aColumn the target (null: none); a normal target leaves the
    // column that held it. The choice of the mapping row's list.
    void Assign(int aColumn, const TPVAvailableField *aTarget);
    // Whether a column holds the target.
    bool InUse(const TPVAvailableField &aTarget) const;

    // The name a field map keeps for aColumn: its own name, with "_2", "_3"
    // when earlier columns have the same name, so the column is found again.
    QString MappedColumnName(int aColumn) const;
    // MappedColumnName of every column, in time linear in the columns.
    QStringList MappedColumnNames() const;
    // Saved lines "KEY=COLUMN": each gives the column of that name (any case,
    // or as MappedColumnName wrote it) the target of that key; a second line
    // of the same name takes the next column of that name. Lines naming no
    // shown column or no target are passed over.
    void SetFieldMappings(const QStringList &aFieldMappings);
    // Every column without target gets the ignore target (when registered).
    void IgnoreAll();
    // Every column without target or with the ignore target gets the import
    // target (when registered).
    void ImportAll();

    // At least one column, and every column ignored or with a target.
    bool AllFieldsAssigned() const;
    // A column not ignored has the target of that key (any case).
    bool ExistsField(const QString &aAliasName) const;

    // Text width in pixels in the grid's font, bold or not.
    using TTextWidth = std::function<int(const QString &aText, bool aBold)>;
    // A column wide enough for its name (at most 200 pixels) and never
    // narrower than the widest target label or the not-assigned text.
    int ColumnWidth(int aColumn, const TTextWidth &aTextWidth) const;

private:
    QString fNotAssignedLabel = QStringLiteral("Select Field");
    QString fIgnoreValue = QStringLiteral("IGNORE");
    QString fImportValue = QStringLiteral("IMPORT");
    const TMemTable *fDataset = nullptr;
    std::vector<std::unique_ptr<TPVAvailableField>> fAvailable;
    QStringList fAutoAssignFields;
    std::vector<std::unique_ptr<TPVFieldDef>> fMapped;
};
