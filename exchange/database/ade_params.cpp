/*
 * Gives the parameter interfaces their default behaviour. Each virtual accessor a source does not
 * override raises EADEError through RaiseNotSupported. TADEParams keeps the owned list that Add,
 * Find and ParamByName work on, and Add with a name builds its parameter through the virtual
 * CreateParam. TADEParamSQL's Clear and Empty reach the list through the virtual Params, so they
 * act on whatever list a subclass returns.
 */
#include "database/ade_params.h"

#include "database/ade_types.h"

// The message names aOperation, so the caller learns which member the source left out; it never
// returns.
void RaiseNotSupported(const char *aOperation) {
    throw EADEError(QStringLiteral("Die Operation %1 wird von dieser Datenquelle nicht unterstützt.")
                        .arg(QLatin1String(aOperation)));
}

QString TADEParam::Name() const {
    RaiseNotSupported("Name");
}
void TADEParam::SetName(const QString &) {
    RaiseNotSupported("Name");
}
int TADEParam::Size() const {
    RaiseNotSupported("Size");
}
void TADEParam::SetSize(int) {
    RaiseNotSupported("Size");
}
TFieldType TADEParam::FieldType() const {
    RaiseNotSupported("FieldType");
}
void TADEParam::SetFieldType(TFieldType) {
    RaiseNotSupported("FieldType");
}
QVariant TADEParam::Value() const {
    RaiseNotSupported("Value");
}
void TADEParam::SetValue(const QVariant &) {
    RaiseNotSupported("Value");
}

std::unique_ptr<TADEParam> TADEParams::CreateParam(const QString &, TFieldType, int) {
    RaiseNotSupported("CreateParam");
}
bool TADEParams::Prepared() const {
    RaiseNotSupported("Prepared");
}
void TADEParams::SetPrepared(bool) {
    RaiseNotSupported("Prepared");
}
void TADEParams::ClearParams() {
    RaiseNotSupported("ClearParams");
}

void TADEParams::Clear() {
    // The owned parameters are destroyed before ClearParams empties the source's own collection.
    fItems.clear();
    ClearParams();
}

TADEParam *TADEParams::Add(const QString &aName, TFieldType aType, int aSize) {
    // A null result of CreateParam is passed on: the second Add stores nothing and returns
    // nullptr.
    return Add(CreateParam(aName, aType, aSize));
}

TADEParam *TADEParams::Add(std::unique_ptr<TADEParam> aParam) {
    // Null is never stored, so every entry of fItems can be dereferenced by Find and GetParam.
    if (!aParam)
        return nullptr;
    fItems.push_back(std::move(aParam));
    return fItems.back().get();
}

TADEParam *TADEParams::Find(const QString &aName) const {
    // Case is ignored and the first match wins: of "Id" and "ID" only the earlier one is ever
    // found.
    for (const auto &param : fItems)
        if (param->Name().compare(aName, Qt::CaseInsensitive) == 0)
            return param.get();
    return nullptr;
}

TADEParam *TADEParams::ParamByName(const QString &aName) const {
    if (TADEParam *param = Find(aName))
        return param;
    throw EADEDatabaseError(QStringLiteral("Parameter '%1' nicht gefunden").arg(aName));
}

TADEParams *TADEParamSQL::Params() {
    RaiseNotSupported("Params");
}
TADEDataset *TADEParamSQL::Dataset() {
    RaiseNotSupported("Dataset");
}
QString TADEParamSQL::SQL() const {
    RaiseNotSupported("SQL");
}
void TADEParamSQL::SetSQL(const QString &) {
    RaiseNotSupported("SQL");
}
bool TADEParamSQL::Open() {
    RaiseNotSupported("Open");
}

void TADEParamSQL::Clear() {
    Params()->Clear();
}

void TADEParamSQL::Empty() {
    TADEParams *params = Params();
    // Each value becomes a null QVariant; name, type and size stay as they were.
    for (int i = 0; i < params->Count(); ++i)
        params->GetParam(i)->SetValue(QVariant());
}
