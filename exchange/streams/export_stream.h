#pragma once

#include "streams/export_fields.h"
#include "streams/export_import_stream.h"
#include "streams/field_type.h"

#include <QStringList>

#include <functional>
#include <memory>

class IExchangeDataset;
class TExportStream;

// Supplies the text of an export field.
using TOnGetExportText = std::function<QString(TExportField *aField)>;

// An export class as the format registry knows it: its name and how to make
// one with the common construction (constructor, then InitDefaults).
struct TExportStreamClass {
    const char *ClassName;
    std::unique_ptr<TExportStream> (*Create)();
};
using TExportClass = const TExportStreamClass *;

// Writes the rows of a dataset into a file. The calling order: Open(descriptor)
// once; Prepare(dataset), which builds one column per dataset column; set
// Ignore, AliasLabel and ExportZeroAsNull on the columns; WriteRecord(dataset)
// for each row, the dataset positioned on it; then Close or free the stream.
//
// Streams are made only through Create<T>() or the format registry: a
// concrete stream has no constructor of its own, sets its defaults in
// InitDefaults and acquires its file in DoOpen. Its destructor must call its
// own Close (the base destructor cannot reach the override).
class TExportStream : public TExportImportStream {
public:
    ~TExportStream() override;
    TExportStream(const TExportStream &) = delete;
    TExportStream &operator=(const TExportStream &) = delete;

    template <class T>
    static std::unique_ptr<TExportStream> Create() {
        std::unique_ptr<TExportStream> stream(new T());
        stream->InitDefaults();
        return stream;
    }

    // InitDefaults, then DoOpen.
    void Open(const QString &aDescriptor);

    // Kept for the caller; Open does not set it.
    const QString &Descriptor() const { return fDescriptor; }
    void SetDescriptor(const QString &aDescriptor) { fDescriptor = aDescriptor; }
    // The file that messages name: the one the user chose. A caller that lets
    // the stream write to a temporary stand-in sets it; empty, the messages
    // name the file of the descriptor.
    void SetShownFilename(const QString &aFilename) { fShownFilename = aFilename; }
    TExportFields *ActiveRecord() const { return fActiveRecord.get(); }
    int FieldCount() const { return fActiveRecord ? fActiveRecord->FieldCount() : 0; }
    const TOnGetExportText &OnGetText() const { return fOnGetText; }
    void SetOnGetText(TOnGetExportText aOnGetText) { fOnGetText = std::move(aOnGetText); }

    // The column at a 0-based index.
    TExportField *GetField(int aFieldNr) const { return fActiveRecord->GetExportField(aFieldNr); }
    bool FindField(const QString &aField) const { return fActiveRecord->ExistsField(aField); }
    // Raises "Das Feld '%s' wurde nicht gefunden" when there is no such column.
    TExportField *FieldByName(const QString &aField) const;

    // The empty text for no field, else OnGetText's text when assigned, else
    // the field's own value.
    virtual QString GetFieldText(TExportField *aField);
    virtual TFieldType GetFieldType(const QString &aField);
    virtual int GetFieldSize(const QString &aField);
    // What the file could not take as given, one German line each with its
    // count; complete once the last row is written. Empty when every value
    // went in as it is.
    virtual QStringList Warnings() const;
    // True when WriteRecord may run on another thread than the one that
    // opened the stream (with one thread at a time): it touches nothing but
    // its own file and the dataset it is given.
    virtual bool WritesOnAnyThread() const { return false; }

    // The second list of overridable operations, in its fixed order.
    virtual void InitDefaults();
    // Creates the target file the descriptor names.
    virtual void DoOpen(const QString &aDescriptor) = 0;
    // Builds one column per dataset column.
    virtual void Prepare(IExchangeDataset *aDataset) = 0;
    // Writes the dataset's current row.
    virtual void WriteRecord(IExchangeDataset *aDataset) = 0;
    // Finishes and releases the target; harmless when nothing is open.
    virtual void Close() = 0;

protected:
    TExportStream();

    void ClearFieldlist() { fActiveRecord->ClearFieldlist(); }
    // One column per dataset column, each reading its values from that column.
    void PrepareDatasetColumns(IExchangeDataset *aDataset);
    TExportField *AddField(const QString &aFieldname) { return fActiveRecord->AddField(aFieldname); }
    // The name for a message about aWritten, the file the stream writes.
    QString ShownFilename(const QString &aWritten) const {
        return fShownFilename.isEmpty() ? aWritten : fShownFilename;
    }

private:
    QString fDescriptor;
    QString fFilename; // the exporters keep their target in their own parser
    QString fShownFilename;
    TOnGetExportText fOnGetText;
    std::unique_ptr<TExportFields> fActiveRecord;
};

// The class reference of an exporter type, for the registry.
template <class T>
TExportClass ExportClassOf() {
    static const TExportStreamClass cls{T::kClassName, &TExportStream::Create<T>};
    return &cls;
}
