/*
 * Keeps the registered targets and one TPVFieldDef per preview column, and moves targets between
 * the columns. SetDataset rebuilds the columns and applies the proposals of TAutoAssignRules;
 * Assign, SetFieldMappings, IgnoreAll and ImportAll change the targets afterwards. Columns point
 * at targets owned by fAvailable, so those pointers are cleared before the targets are freed. The
 * suffixes of MappedColumnName let SetFieldMappings find a column again among several of one name.
 */
#include "preview/preview_mapping.h"

#include "preview/auto_assign_rules.h"
#include "streams/mem_table.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <map>

TPreviewMapping::TPreviewMapping() = default;
TPreviewMapping::~TPreviewMapping() = default;

void TPreviewMapping::AddFieldAlias(const QString &aAliasField, const QString &aAliasLabel,
                                    bool aMultipleAssign) {
    // A second target whose key differs only in case is stored but never found by FindAvailable,
    // which returns the first match.
    fAvailable.push_back(std::make_unique<TPVAvailableField>(aAliasField, aAliasLabel, aMultipleAssign));
}

void TPreviewMapping::ClearFieldAliases() {
    // Cleared before fAvailable frees the targets, so no column keeps a pointer to a freed one.
    for (auto &def : fMapped)
        def->fAliasField = nullptr;
    fAvailable.clear();
}

const TPVAvailableField *TPreviewMapping::FindAvailable(const QString &aAliasField) const {
    for (const auto &target : fAvailable)
        if (target->AliasField().compare(aAliasField, Qt::CaseInsensitive) == 0)
            return target.get();
    return nullptr;
}

void TPreviewMapping::Reset() {
    fMapped.clear();
    fDataset = nullptr;
}

void TPreviewMapping::SetDataset(const TMemTable *aDataset) {
    fMapped.clear();
    fDataset = aDataset;
    if (!aDataset)
        return;
    QStringList names;
    for (int c = 0; c < aDataset->FieldCount(); ++c) {
        names << aDataset->Field(c).Name;
        fMapped.push_back(std::make_unique<TPVFieldDef>(c, aDataset->Field(c).Name));
    }
    // The rules get all column names at once, and the lookup turns a proposed key into a
    // registered target; proposal c becomes the target of column c.
    const auto proposals = TAutoAssignRules(fAutoAssignFields).Propose(names, [this](const QString &aKey) {
        return FindAvailable(aKey);
    });
    for (size_t c = 0; c < proposals.size(); ++c)
        fMapped[c]->fAliasField = proposals[c];
}

void TPreviewMapping::Assign(int aColumn, const TPVAvailableField *aTarget) {
    // Item uses at(), so a column out of range throws before any target moves.
    TPVFieldDef &def = Item(aColumn);
    // If column 0 holds the normal target Name, Assign(2, Name) clears column 0 and then gives
    // Name to column 2; a multiple-assign or null target leaves other columns alone.
    if (aTarget && !aTarget->MultipleAssign())
        for (auto &other : fMapped)
            if (other.get() != &def && other->fAliasField == aTarget)
                other->fAliasField = nullptr;
    def.fAliasField = aTarget;
}

bool TPreviewMapping::InUse(const TPVAvailableField &aTarget) const {
    return std::any_of(fMapped.begin(), fMapped.end(),
                       [&](const auto &def) { return def->fAliasField == &aTarget; });
}

QString TPreviewMapping::MappedColumnName(int aColumn) const {
    const QString &name = Item(aColumn).FieldName();
    // Counts earlier columns of the same name: for columns A, a, B, A, column 1 gives a_2 and
    // column 3 gives A_3.
    int occurrence = 1;
    for (int c = 0; c < aColumn; ++c)
        if (Item(c).FieldName().compare(name, Qt::CaseInsensitive) == 0)
            ++occurrence;
    return occurrence == 1 ? name : name + u'_' + QString::number(occurrence);
}

QStringList TPreviewMapping::MappedColumnNames() const {
    QStringList names;
    names.reserve(Count());
    QHash<QString, int> seen; // case-folded name: columns so far
    for (const auto &def : fMapped) {
        const int occurrence = ++seen[def->FieldName().toCaseFolded()];
        names << (occurrence == 1 ? def->FieldName() : def->FieldName() + u'_' + QString::number(occurrence));
    }
    return names;
}

void TPreviewMapping::SetFieldMappings(const QStringList &aFieldMappings) {
    // The columns of each name, and of each name as MappedColumnName wrote it
    // ("Name_2": the second column named "Name"), as groups found by the
    // case-folded name: a wide list costs its columns once, then each line
    // about as much as it changes.
    std::vector<std::vector<int>> groups;
    // For columns Name, Name, City: byName keeps name for the group of columns 0 and 1, and
    // byMappedName keeps name, name_2 and city, each in a group of its own.
    QHash<QString, int> byName, byMappedName;
    // For each column, its byName group and its byMappedName group; the entry is -1 where the
    // column has none, as a column without name has in byName.
    std::vector<std::array<int, 2>> groupsOf(fMapped.size(), {-1, -1});
    auto join = [&](QHash<QString, int> &aIndex, const QString &aName, int aColumn, int &aGroup) {
        const QString key = aName.toCaseFolded();
        auto at = aIndex.find(key);
        if (at == aIndex.end()) {
            at = aIndex.insert(key, int(groups.size()));
            groups.emplace_back();
        }
        aGroup = *at;
        groups[size_t(aGroup)].push_back(aColumn);
    };
    const QStringList mappedNames = MappedColumnNames();
    for (int c = 0; c < Count(); ++c) {
        if (!Item(c).FieldName().isEmpty())
            join(byName, Item(c).FieldName(), c, groupsOf[size_t(c)][0]);
        join(byMappedName, mappedNames[c], c, groupsOf[size_t(c)][1]);
    }
    // The column holding each normal target, so giving it to another column
    // needs no search.
    QHash<const TPVAvailableField *, int> holder;
    // When several columns hold one normal target, the last of them is recorded.
    for (int c = 0; c < Count(); ++c)
        if (const TPVAvailableField *target = Item(c).AliasField(); target && !target->MultipleAssign())
            holder.insert(target, c);
    // Columns placed by an earlier line: a later line of the same name takes
    // the next column of that name, never one an earlier line placed. Per
    // group: where its unplaced columns begin, and how many placed columns
    // hold each target.
    std::vector<bool> placed(fMapped.size(), false);
    std::vector<size_t> firstFree(groups.size(), 0);
    std::map<std::pair<int, const TPVAvailableField *>, int> placedWith;
    // Counts only placed columns, in each group the column belongs to; aStep is +1 when the column
    // gets a target and -1 when it loses one.
    auto count = [&](int aColumn, const TPVAvailableField *aTarget, int aStep) {
        if (placed[size_t(aColumn)] && aTarget)
            for (const int group : groupsOf[size_t(aColumn)])
                if (group >= 0)
                    placedWith[{group, aTarget}] += aStep;
    };
    for (const QString &line : aFieldMappings) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const TPVAvailableField *target = FindAvailable(line.left(eq));
        if (!target)
            continue;
        const QString column = line.mid(eq + 1).toCaseFolded();
        // The column's own name is tried first, so Name_2 reaches the second Name column only when
        // no column is really named Name_2.
        int group = byName.value(column, -1);
        if (group < 0)
            group = byMappedName.value(column, -1);
        if (group < 0)
            continue;
        const auto held = placedWith.find({group, target});
        // A repeated line is passed over: a placed column of this group already holds the target,
        // so the line neither moves it nor takes another column.
        if (held != placedWith.end() && held->second > 0)
            continue;
        const std::vector<int> &candidates = groups[size_t(group)];
        size_t &free = firstFree[size_t(group)];
        // firstFree only moves forward, so over all lines each group's columns are stepped past
        // once.
        while (free < candidates.size() && placed[size_t(candidates[free])])
            ++free;
        // When every column of the group is placed, the first one is taken again: with two Name
        // columns, the lines A=Name, B=Name, C=Name leave C on column 0 and B on column 1.
        const int chosen = free < candidates.size() ? candidates[free] : candidates.front();
        TPVFieldDef &def = Item(chosen);
        count(chosen, def.fAliasField, -1);
        if (def.fAliasField && holder.value(def.fAliasField, -1) == chosen)
            holder.remove(def.fAliasField);
        if (!target->MultipleAssign()) {
            if (const int other = holder.value(target, -1); other >= 0 && other != chosen) {
                count(other, target, -1);
                Item(other).fAliasField = nullptr;
            }
            holder.insert(target, chosen);
        }
        def.fAliasField = target;
        placed[size_t(chosen)] = true;
        count(chosen, target, 1);
    }
}

void TPreviewMapping::IgnoreAll() {
    const TPVAvailableField *ignore = FindAvailable(fIgnoreValue);
    // Without a registered ignore target nothing changes; columns that already have a target keep
    // it.
    if (!ignore)
        return;
    for (auto &def : fMapped)
        if (!def->fAliasField)
            def->fAliasField = ignore;
}

void TPreviewMapping::ImportAll() {
    const TPVAvailableField *import = FindAvailable(fImportValue);
    if (!import)
        return;
    const TPVAvailableField *ignore = FindAvailable(fIgnoreValue);
    for (auto &def : fMapped)
        if (!def->fAliasField || def->fAliasField == ignore)
            def->fAliasField = import;
}

bool TPreviewMapping::AllFieldsAssigned() const {
    // An empty mapping counts as not assigned; a column with the Ignore flag counts as assigned
    // even without a target.
    return !fMapped.empty() && std::all_of(fMapped.begin(), fMapped.end(),
                                           [](const auto &d) { return d->Ignore() || d->fAliasField; });
}

bool TPreviewMapping::ExistsField(const QString &aAliasName) const {
    return std::any_of(fMapped.begin(), fMapped.end(), [&](const auto &d) {
        return !d->Ignore() && d->fAliasField &&
               d->fAliasField->AliasField().compare(aAliasName, Qt::CaseInsensitive) == 0;
    });
}

int TPreviewMapping::ColumnWidth(int aColumn, const TTextWidth &aTextWidth) const {
    // The not-assigned text at 80 px bold and a widest label of 60 px give a base of 90; a name of
    // 100 px gives 125, so the column is 125. The 200 cap limits only the name's share.
    int base = aTextWidth(fNotAssignedLabel, true);
    for (const auto &target : fAvailable)
        base = std::max(base, static_cast<int>(1.5 * aTextWidth(target->AliasLabel(), false)));
    const int own = std::min(static_cast<int>(1.25 * aTextWidth(Item(aColumn).FieldName(), true)), 200);
    return std::max(own, base);
}
