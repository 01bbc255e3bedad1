#pragma once

#include "streams/descriptor_parser.h"
#include "streams/export_stream.h"

#include <QByteArray>
#include <QFile>
#include <QStringEncoder>
#include <QStringList>

#include <string>

class TSingleByteCodePage;

// Writes delimited text files ("*.txt", "*.dat", "*.csv"). The descriptor
// gives file, field delimiter, text qualifier, header line and CHARSET:
// "UTF8" (with EF BB BF), "UTF16" (little-endian with FF FE), "MS-DOS" (code
// page 437) or anything else Windows-1252; characters a code page lacks become
// "?". Lines end with CR LF whatever RECORDCHAR says. Header names and values
// alike stand in the qualifier, a qualifier inside doubled, so the file reads
// back value for value. What cannot read back (a character the code page
// lacks, a delimiter or line break in a value without a qualifier) is still
// written, and counted for Warnings().
class TADECSVExporter : public TExportStream {
public:
    static constexpr const char *kClassName = "TADECSVExporter";

    ~TADECSVExporter() override;

    // Replaces an existing file. Raises EADEError when the file cannot be
    // created; nothing stays open then.
    void DoOpen(const QString &aDescriptor) override;
    void Prepare(IExchangeDataset *aDataset) override;
    // The header line comes before the first row, when the descriptor asks
    // for one. Raises EADEError when the file cannot be written.
    void WriteRecord(IExchangeDataset *aDataset) override;
    void Close() override;
    QStringList Warnings() const override;
    bool WritesOnAnyThread() const override { return true; }

    // The descriptor of the open (or last opened) file.
    const TDescriptorParser *Parser() const { return fParser.get(); }

private:
    enum class TEncoding { CodePage, UTF8, UTF16LE };

    // One line of the columns that are written, with the field delimiter
    // between them; aWriteColumn appends a column's text to fLine.
    template <class TWriteColumn>
    void WriteLine(TWriteColumn aWriteColumn);
    void AppendValue(QStringView aValue);
    void Append(const char16_t *aChars, qsizetype aCount) {
        fLine.append(aChars, static_cast<size_t>(aCount));
    }
    void EndLine();
    void CountUnencodable(QStringView aCharacter);
    // Writes the buffered lines; raises EADEError when they cannot be written.
    void Flush(QFile &aFile);

    bool fHeaderWritten = false;
    TEncoding fEncoding = TEncoding::CodePage;
    const TSingleByteCodePage *fCodePage = nullptr;
    QStringEncoder fEncoder;
    std::unique_ptr<TDescriptorParser> fParser;
    std::unique_ptr<QFile> fWriter;
    // The line being built, reused from row to row: a plain buffer, as a
    // line takes a dozen short appends.
    std::u16string fLine;
    QString fValue; // a value being read, when the dataset needs a string for it
    QChar fQualifier;
    QChar fDelimiter;
    // CR stands for the usual CR LF; LF, TAB or another character alone as chosen.
    QString fLineEnd = QStringLiteral("\r\n");
    QByteArray fBuffer; // encoded lines not yet written
    // Since the last open: values holding the delimiter or a line break
    // written without a qualifier, characters written as "?" and the first
    // few of those characters.
    qint64 fUnquotedValues = 0;
    qint64 fUnencodable = 0;
    QStringList fUnencodableSample;
};
