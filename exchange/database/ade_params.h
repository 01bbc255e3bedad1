#pragma once

#include "streams/field_type.h"

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

class TADEDatabase;
class TADEDataset;

// One parameter of a prepared statement. The operations a source does not
// provide raise EADEError.
class TADEParam {
public:
    virtual ~TADEParam() = default;
    virtual QString Name() const;
    virtual void SetName(const QString &aName);
    virtual int Size() const;
    virtual void SetSize(int aSize);
    virtual TFieldType FieldType() const;
    virtual void SetFieldType(TFieldType aType);
    virtual QVariant Value() const;
    virtual void SetValue(const QVariant &aValue);
};

// The parameters of one statement; owns them.
class TADEParams {
public:
    virtual ~TADEParams() = default;

    // A new parameter in the source's own collection, not yet in this list.
    virtual std::unique_ptr<TADEParam> CreateParam(const QString &aName, TFieldType aType, int aSize);
    virtual bool Prepared() const;
    virtual void SetPrepared(bool aPrepared);
    // Empties the source's own collection.
    virtual void ClearParams();

    int Count() const { return static_cast<int>(fItems.size()); }
    TADEParam *GetParam(int aIndex) const { return fItems.at(size_t(aIndex)).get(); }
    void Clear();
    virtual TADEParam *Add(const QString &aName, TFieldType aType, int aSize);
    virtual TADEParam *Add(std::unique_ptr<TADEParam> aParam);
    // The first parameter of that name in any case, else nullptr.
    TADEParam *Find(const QString &aName) const;
    // Find, else "Parameter '%s' nicht gefunden".
    TADEParam *ParamByName(const QString &aName) const;

private:
    std::vector<std::unique_ptr<TADEParam>> fItems;
};

// A statement with parameters.
class TADEParamSQL {
public:
    explicit TADEParamSQL(TADEDatabase *aDatabase) : fDatabase(aDatabase) {}
    virtual ~TADEParamSQL() = default;

    virtual TADEParams *Params();
    virtual TADEDataset *Dataset();
    virtual QString SQL() const;
    virtual void SetSQL(const QString &aSQL);
    virtual bool Open();
    virtual void Clear();
    virtual void Prepare() {}
    // Sets every parameter to NULL.
    virtual void Empty();
    virtual int Execute() { return -1; }

protected:
    TADEDatabase *Database() const { return fDatabase; }

private:
    TADEDatabase *fDatabase; // not owned
};

// What an operation a source leaves out raises.
[[noreturn]] void RaiseNotSupported(const char *aOperation);
