#pragma once

#include "dbase/dbf_table.h"
#include "streams/import_frame.h"
#include "streams/import_stream.h"

#include <memory>

// The import stream for dBase tables ("*.dbf"): one field per table column,
// one record per row; rows marked deleted are skipped. The CHARSET of the
// descriptor, "MS-DOS" or "Windows" exactly, sets the process-wide code page
// (437 or 1252) of tables whose header names no language driver; any other
// value leaves the one an earlier open set.
class TADEDBASEStream : public TImportStream {
public:
    static constexpr const char *kClassName = "TADEDBASEStream";

    // Builds the dBase option frame; set by the user interface, which owns
    // the widgets. Without it the stream offers no frame.
    static void SetOptionFrameFactory(TImportFrameFactory aFactory);

    ~TADEDBASEStream() override;

    // The count is not offered: always -1.
    int RecordCount() override { return -1; }
    int RecordPos() override { return fRecordPos; }
    std::shared_ptr<IImportFrame> GetOptionFrame(QObject *aOwner, QObject *aParent) override;
    // By name the table's own types (memo and logical columns as text); by
    // number the base answer.
    using TImportStream::GetFieldType;
    TFieldType GetFieldType(const QString &aFieldname) override;
    int GetFieldSize(const QString &aField) override;

    void DoOpen(const QString &aDescriptor, bool aPreview, int aCount) override;
    void Close() override;
    void First() override;
    void Prev() override;
    void Next() override;
    void Last() override;
    bool Bof() override { return !fRecordset || fBof; }
    bool Eof() override { return !fRecordset || fEof; }

    // The open table; none while closed.
    const TDbfTable *Table() const { return fRecordset.get(); }

private:
    void CheckOpen() const;
    const TDbfField *FindTableField(const QString &aName) const;
    // The nearest row not marked deleted from aRow on in steps of aStep; -1 for none.
    int FindRow(int aRow, int aStep);
    void ReadRow(int aRow);

    int fRecordPos = 0;
    std::unique_ptr<TDbfTable> fRecordset;
    int fRow = -1;
    bool fBof = true;
    bool fEof = true;
};
