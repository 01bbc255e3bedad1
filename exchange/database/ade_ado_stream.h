#pragma once

#include "streams/import_stream.h"

#include <memory>

class TADEDatabase;
class TADEDataset;

// The import stream over one SQL statement of any TADEDatabase. Opened for a
// preview it reads the first kPreviewRows rows and moves both ways, so a
// large table previews as fast as a small one; otherwise it reads the rows
// once, forward. Not registered as a file format.
//
// The database is not owned and must outlive the stream; a stream whose
// database went first reads nothing more.
class TADEADOStream : public TImportStream {
public:
    static constexpr const char *kClassName = "TADEADOStream";
    // As many as the preview statement of a database source asks for.
    static constexpr int kPreviewRows = 500;

    static std::unique_ptr<TADEADOStream> Create(TADEDatabase &aDatabase);
    ~TADEADOStream() override;

    // The rows are not counted in advance.
    int RecordCount() override { return -1; }
    int RecordPos() override { return fRecordPos; }
    TFieldType GetFieldType(const QString &aField) override;
    using TImportStream::GetFieldType;
    int GetFieldSize(const QString &aField) override;

    // The descriptor is the statement.
    void DoOpen(const QString &aDescriptor, bool aPreview, int aCount) override;
    void Close() override;
    void First() override;
    void Prev() override;
    void Next() override;
    void Last() override;
    bool Bof() override;
    bool Eof() override;

private:
    explicit TADEADOStream(TADEDatabase &aDatabase) : fDatabase(&aDatabase) {}
    void ReadRecord();
    TADEDataset &Recordset() const;

    int fRecordPos = -1;
    TADEDatabase *fDatabase; // not owned
    std::unique_ptr<TADEDataset> fRecordset;
};
