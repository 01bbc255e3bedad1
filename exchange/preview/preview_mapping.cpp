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

void TPreviewMapping::SetFieldMappings(const QStringList &aFieldMappings) {
    for (const QString &line : aFieldMappings) {
        const qsizetype eq = line.indexOf(u'=');
        if (eq < 0)
            continue;
        const QString key = line.left(eq);
        const QString column = line.mid(eq + 1);
        auto def = std::find_if(fMapped.begin(), fMapped.end(), [&](const auto &d) {
            return !d->FieldName().isEmpty() && d->FieldName().compare(column, Qt::CaseInsensitive) == 0;
        });
        const TPVAvailableField *target = FindAvailable(key);
        if (def == fMapped.end() || !target)
            continue;
        Assign((*def)->Column(), target);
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
