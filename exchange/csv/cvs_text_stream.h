#pragma once

#include "csv/csv_custom_reader.h"
#include "streams/import_frame.h"
#include "streams/import_stream.h"

#include <QChar>

#include <functional>
#include <memory>

// The import stream for delimited text files ("*.txt", "*.csv"): with or
// without header line, any field and record delimiter, an optional text
// qualifier, in Windows-1252, DOS 850, UTF-8 or UTF-16 (a byte-order mark
// wins over the CHARSET of the descriptor; an empty CHARSET reads a file of
// valid UTF-8 as UTF-8 and anything else as Windows-1252).
class TCVSTextStream : public TImportStream {
public:
    static constexpr const char *kClassName = "TCVSTextStream";
    // A value keeps at most this many characters; the rest is dropped.
    static constexpr qsizetype kMaxValueLength = 65535;

    // Builds the CSV option frame; set by the user interface, which owns the
    // widgets. Without it the stream offers no frame.
    using TOptionFrameFactory = TImportFrameFactory;
    static void SetOptionFrameFactory(TOptionFrameFactory aFactory);

    ~TCVSTextStream() override;

    // Counted on a reader of its own, so the current record and the read
    // position stay where they are; -1 while the stream is not open.
    int RecordCount() override;
    int RecordPos() override { return fRecordPos; }
    std::shared_ptr<IImportFrame> GetOptionFrame(QObject *aOwner, QObject *aParent) override;

    void InitDefaults() override;
    void DoOpen(const QString &aDescriptor, bool aPreview, int aCount) override;
    // Proposes charset, record and field delimiter and text qualifier for a
    // file: they land in the option fields and in Descriptor().
    void AnalyzeFile(const QString &aFilename) override;
    void Close() override;
    void First() override;
    void Prev() override;
    void Next() override;
    void Last() override;
    bool Bof() override { return false; }
    bool Eof() override;
    // A file and a buffer of its own, no progress while moving on.
    bool ReadsOnAnyThread() const override { return true; }

    const QString &Filename() const { return fFilename; }
    bool HasHeader() const { return fHasHeader; }
    QChar FieldDelimiter() const { return fFieldDelimiter; }
    QChar RecordDelimiter() const { return fRecordDelimiter; }
    QChar TextQualifier() const { return fTextQualifier; }
    const QString &Charset() const { return fCharset; }
    // A value was cut at kMaxValueLength characters since the last open.
    bool ErrorFieldSize() const { return fErrorFieldSize; }
    // Records read since the last rewind.
    int Line() const { return fLine; }

private:
    enum class TReaderKind { Ansi, Dos850, UTF8, UTF16LE, UTF16BE };

    std::unique_ptr<TCSVCustomReader> NewReader() const;
    void CheckOpen() const;
    void Rewind();
    void ReadRecord();
    template <class Sink>
    bool ParseRecord(TCSVCustomReader &aReader, Sink &aSink);
    void ReportProgress(const QString &aMsg, const TCSVCustomReader &aReader);

    std::unique_ptr<TCSVCustomReader> fFileStream;
    int fCacheRecordCount = -1;
    QString fFilename;
    int fLine = 0;
    int fRecordPos = 0;
    bool fHasHeader = false;
    QChar fFieldDelimiter = u';';
    QChar fRecordDelimiter = QChar(13);
    QChar fTextQualifier = u'"';
    QString fCharset;
    bool fErrorFieldSize = false;

    TReaderKind fReaderKind = TReaderKind::Ansi;
    bool fAtEnd = true;
    // The value being assembled; one buffer for the life of the stream.
    std::unique_ptr<QChar[]> fValueBuffer;
};
