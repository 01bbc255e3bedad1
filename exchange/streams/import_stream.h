#pragma once

#include "streams/export_import_stream.h"
#include "streams/field_type.h"
#include "streams/import_fields.h"

#include <QStringList>

#include <memory>

class IImportFrame;
class QObject;
class TImportStream;
class TMemTable;

// A stream class as the format registry knows it: its name and how to make
// one with the common construction (constructor, then InitDefaults).
struct TImportStreamClass {
    const char *ClassName;
    std::unique_ptr<TImportStream> (*Create)();
};
using TImportClass = const TImportStreamClass *;

// A forward cursor over the records of one source. The current record is a
// list of named text values numbered from 1 in source order.
//
// Streams are made only through Create<T>() or the format registry: a
// concrete stream has no constructor of its own, sets its default options in
// InitDefaults and acquires its source in DoOpen. Its destructor must call
// its own Close (the base destructor cannot reach the override).
class TImportStream : public TExportImportStream {
public:
    ~TImportStream() override;
    TImportStream(const TImportStream &) = delete;
    TImportStream &operator=(const TImportStream &) = delete;

    template <class T>
    static std::unique_ptr<TImportStream> Create() {
        std::unique_ptr<TImportStream> stream(new T());
        stream->InitDefaults();
        return stream;
    }

    // Close, then DoOpen; the descriptor is kept only when DoOpen succeeded.
    // A failed open leaves the stream closed.
    void Open(const QString &aDescriptor, bool aPreview = false, int aCount = 0);

    const QString &Descriptor() const { return fDescriptor; }
    // What the source said of itself since Open, in German, for the import's
    // log and result (a table shorter than its header says, ...).
    const QStringList &Warnings() const { return fWarnings; }
    void SetDescriptor(const QString &aDescriptor) { fDescriptor = aDescriptor; }
    TImportFields *ActiveRecord() const { return fActiveRecord.get(); }
    int FieldCount() const { return fActiveRecord ? fActiveRecord->FieldCount() : 0; }

    // The field of the current record at a 0-based index.
    TImportField *GetField(int aFieldNr) const { return fActiveRecord->GetImportField(aFieldNr); }
    bool FindField(const QString &aField) const { return fActiveRecord->ExistsField(aField); }
    // Raise "Das Feld '%s' wurde nicht gefunden" when there is no such field.
    TImportField *FieldByName(const QString &aField) const;
    TImportField *FieldByFieldNo(int aFieldNo) const;

    // Overridable operations, in their fixed order.
    // The number of records; counting does not move the cursor.
    virtual int RecordCount();
    virtual int RecordPos();
    // True when every value of the current record is blank.
    virtual bool EmptyLine();
    // RecordPos in percent of RecordCount (0 while the count is not positive).
    virtual int Percent();
    // The stream's option frame, or none.
    virtual std::shared_ptr<IImportFrame> GetOptionFrame(QObject *aOwner, QObject *aParent);
    virtual TFieldType GetFieldType(const QString &aFieldname);
    virtual TFieldType GetFieldType(int aFieldNo);
    virtual int GetFieldSize(const QString &aField);

    // The second list of overridable operations, in its fixed order.
    virtual void InitDefaults();
    // Opens the source, builds the field list and reads the first record.
    virtual void DoOpen(const QString &aDescriptor, bool aPreview, int aCount) = 0;
    // Guesses the options of a file (nothing in the base).
    virtual void AnalyzeFile(const QString &aFilename);
    // Releases the source; harmless when nothing is open.
    virtual void Close() = 0;
    // Reads the first records into a new table (at most aPreviewCount + 1
    // rows) and leaves the stream closed, also when it fails.
    virtual std::unique_ptr<TMemTable> PreviewData(const QString &aDescriptor, int aPreviewCount);
    virtual void First() = 0;
    virtual void Prev() = 0;
    virtual void Next() = 0;
    virtual void Last() = 0;
    virtual bool Bof() = 0;
    // True once the cursor is past the last record.
    virtual bool Eof() = 0;
    // True when another thread may read the open stream record by record
    // (Next, Eof, the fields) while the thread that opened it leaves it alone:
    // moving on calls back nothing and uses nothing bound to a thread.
    virtual bool ReadsOnAnyThread() const { return false; }
    // German notes, one a line, on what was irregular in the records read
    // since the last First (records with more or fewer values than fields,
    // values cut); empty when nothing was.
    virtual QStringList ReadingNotes() const { return {}; }

protected:
    TImportStream();

    // For the concrete streams: the current record's field list and values.
    void ClearFieldlist() { fActiveRecord->ClearFieldlist(); }
    void ClearValues() { fActiveRecord->Clear(); }
    TImportField *AddField(const QString &aFieldname) { return fActiveRecord->AddField(aFieldname); }
    void AddWarning(const QString &aText) { fWarnings.append(aText); }

private:
    QString fDescriptor;
    QStringList fWarnings;
    std::unique_ptr<TImportFields> fActiveRecord;
};

// The class reference of a stream type, for the registry.
template <class T>
TImportClass ImportClassOf() {
    static const TImportStreamClass cls{T::kClassName, &TImportStream::Create<T>};
    return &cls;
}
