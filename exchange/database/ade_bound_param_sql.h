#pragma once

#include "database/ade_params.h"

#include <QStringList>

#include <vector>

// A statement written with ":name" parameters, cut at its markers: the text
// before, between and after them (one more than markers) and the marker
// names in order. Markers inside quotes, back-quotes or brackets are text;
// "::" is a plain ":".
struct TNamedParamSQL {
    QStringList Segments;
    QStringList Names;
};
TNamedParamSQL ParseNamedParams(const QString &aSQL);

// A parameter kept by value; the statement binds it when it runs.
class TADEValueParam : public TADEParam {
public:
    TADEValueParam(const QString &aName, TFieldType aType, int aSize)
        : fName(aName), fSize(aSize), fType(aType) {}
    QString Name() const override { return fName; }
    void SetName(const QString &aName) override { fName = aName; }
    int Size() const override { return fSize; }
    void SetSize(int aSize) override { fSize = aSize; }
    TFieldType FieldType() const override { return fType; }
    void SetFieldType(TFieldType aType) override { fType = aType; }
    QVariant Value() const override { return fValue; }
    void SetValue(const QVariant &aValue) override { fValue = aValue; }

private:
    QString fName;
    int fSize;
    TFieldType fType;
    QVariant fValue;
};

class TADEValueParams : public TADEParams {
public:
    std::unique_ptr<TADEParam> CreateParam(const QString &aName, TFieldType aType, int aSize) override {
        return std::make_unique<TADEValueParam>(aName, aType, aSize);
    }
    bool Prepared() const override { return fPrepared; }
    void SetPrepared(bool aPrepared) override { fPrepared = aPrepared; }
    void ClearParams() override {}

private:
    bool fPrepared = false;
};

// The sources' statements: setting the text makes one parameter per marker
// name (in any case, first spelling kept); values are bound, never pasted.
class TADEBoundParamSQL : public TADEParamSQL {
public:
    using TADEParamSQL::TADEParamSQL;

    TADEParams *Params() override { return &fParams; }
    QString SQL() const override { return fSQL; }
    void SetSQL(const QString &aSQL) override;
    void Prepare() override { fParams.SetPrepared(true); }

protected:
    const TNamedParamSQL &Parsed() const { return fParsed; }
    // The value of each marker, in marker order.
    std::vector<QVariant> MarkerValues() const;

private:
    QString fSQL;
    TNamedParamSQL fParsed;
    TADEValueParams fParams;
};
