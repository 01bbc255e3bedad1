#include "preview/preview_mapping.h"

#include "preview/auto_assign_rules.h"
#include "streams/mem_table.h"

#include <algorithm>

TPreviewMapping::TPreviewMapping() = default;
TPreviewMapping::~TPreviewMapping() = default;

void TPreviewMapping::AddFieldAlias(const QString &aAliasField, const QString &aAliasLabel,
                                    bool aMultipleAssign) {
    fAvailable.push_back(std::make_unique<TPVAvailableField>(aAliasField, aAliasLabel, aMultipleAssign));
}

void TPreviewMapping::ClearFieldAliases() {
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
    const auto proposals = TAutoAssignRules(fAutoAssignFields).Propose(names, [this](const QString &aKey) {
        return FindAvailable(aKey);
    });
    for (size_t c = 0; c < proposals.size(); ++c)
        fMapped[c]->fAliasField = proposals[c];
}

void TPreviewMapping::Assign(int aColumn, const TPVAvailableField *aTarget) {
    TPVFieldDef &def = Item(aColumn);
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
    int occurrence = 1;
    for (int c = 0; c < aColumn; ++c)
        if (Item(c).FieldName().compare(name, Qt::CaseInsensitive) == 0)
            ++occurrence;
    return occurrence == 1 ? name : name + u'_' + QString::number(occurrence);
}

void TPreviewMapping::SetFieldMappings(const QStringList &aFieldMappings) {
    // Columns placed by an earlier line: a later line of the same name takes
    // the next column of that name, never one an earlier line placed.
    std::vector<bool> placed(fMapped.size(), false);
    for (const QString &line : aFieldMappings) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const TPVAvailableField *target = FindAvailable(line.left(eq));
        if (!target)
            continue;
        const QString column = line.mid(eq + 1);
        std::vector<int> candidates;
        for (const auto &def : fMapped)
            if (!def->FieldName().isEmpty() && def->FieldName().compare(column, Qt::CaseInsensitive) == 0)
                candidates.push_back(def->Column());
        // "Name_2": the second column named "Name", as MappedColumnName wrote it.
        if (candidates.empty())
            for (int c = 0; c < Count(); ++c)
                if (MappedColumnName(c).compare(column, Qt::CaseInsensitive) == 0)
                    candidates.push_back(c);
        if (candidates.empty())
            continue;
        if (std::any_of(candidates.begin(), candidates.end(),
                        [&](int c) { return placed[size_t(c)] && Item(c).AliasField() == target; }))
            continue;
        const auto free =
            std::find_if(candidates.begin(), candidates.end(), [&](int c) { return !placed[size_t(c)]; });
        const int chosen = free != candidates.end() ? *free : candidates.front();
        Assign(chosen, target);
        placed[size_t(chosen)] = true;
    }
}

void TPreviewMapping::IgnoreAll() {
    const TPVAvailableField *ignore = FindAvailable(fIgnoreValue);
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
    int base = aTextWidth(fNotAssignedLabel, true);
    for (const auto &target : fAvailable)
        base = std::max(base, static_cast<int>(1.5 * aTextWidth(target->AliasLabel(), false)));
    const int own = std::min(static_cast<int>(1.25 * aTextWidth(Item(aColumn).FieldName(), true)), 200);
    return std::max(own, base);
}
