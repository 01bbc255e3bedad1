#pragma once

#include "csv/csv_custom_reader.h"
#include "csv/csv_line_list.h"
#include "streams/import_frame.h"
#include "streams/import_stream.h"

#include <QChar>

#include <functional>
#include <memory>

// The import stream for delimited text files ("*.txt", "*.csv"): with or
// without header line, any field and record delimiter, an optional text
// qualifier, in Windows-1252, DOS 850, UTF-8 or UTF-16 (a byte-order mark, or
// UTF-16 recognised without one, wins over the CHARSET of the descriptor; an
// empty CHARSET reads a file of valid UTF-8 as UTF-8 and anything else as
// Windows-1252). Only the qualifiers that open and close a quoted value are
// not kept: inside it a doubled qualifier stands for one, and one before
// neither a delimiter nor a line end is read as a character of the value and
// told among the reading notes; elsewhere every quote is a character.
// An empty file, zero bytes outside UTF-16 and a quoted value that is never
// closed are errors: such a file is not read in part.
// Bytes of a UTF-8 file that are no UTF-8 are read as their Windows-1252
// characters, and their lines told among the reading notes.
class TCVSTextStream : public TImportStream {
public:
    static constexpr const char *kClassName = "TCVSTextStream";
    // A value keeps at most this many characters; the rest is dropped.
    static constexpr qsizetype kMaxValueLength = 65535;
    // The most columns a first line may name: as many as a worksheet of Excel
    // or LibreOffice holds, far more than any address list has. A line with
    // more was cut at the wrong delimiter or is no list; its names alone
    // would take memory without end.
    static constexpr int kMaxColumns = 16384;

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
    // file: they land in the option fields and in Descriptor(). The double
    // quote becomes the qualifier when a value begins with it.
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
    QStringList ReadingNotes() const override;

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
    // aLine: the file line the reader is in, moved on past the record.
    template <class Sink>
    bool ParseRecord(TCSVCustomReader &aReader, Sink &aSink, int &aLine);
    [[noreturn]] void RaiseOpenQuote(int aLine, bool aTooLong) const;
    // Raises the German message when every value of the file, as read, is
    // empty: it holds no addresses to map or import. A fault of the reading
    // met on the way is raised as that fault.
    void RefuseBlankFile();
    // Called as line aLine ends (or a record in it).
    void NoteNotUTF8(TCSVCustomReader &aReader, int aLine) {
        if (aReader.TakeFallbacks() && aLine != fLastNotUTF8Line) {
            fNotUTF8Lines.Add(aLine);
            fLastNotUTF8Line = aLine;
        }
    }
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
    // Zero bytes are no text, except as half of a UTF-16 character.
    bool fRefuseZeroBytes = true;
    bool fAtEnd = true;
    int fNextLine = 1;
    // Records whose number of values differs from the field list (empty
    // lines aside), by the line they begin in.
    TLineList fIrregular;
    // Qualifiers inside a quoted value that neither close it nor are doubled:
    // the value may have swallowed delimiters and records. From the line the
    // value begins in to the line of the qualifier.
    TLineList fStrayQualifiers;
    // Lines holding bytes that are no UTF-8, read as Windows-1252 instead.
    TLineList fNotUTF8Lines;
    int fLastNotUTF8Line = 0;
    // The value being assembled; one buffer for the life of the stream.
    std::unique_ptr<QChar[]> fValueBuffer;
};
