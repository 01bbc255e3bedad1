/*
 * Writes records of a dataset as delimited text lines in UTF-8, UTF-16LE or a single-byte code
 * page. DoOpen reads the descriptor's qualifier, delimiter, line end and charset, opens the file
 * and puts the byte order mark first in the byte buffer. Each WriteRecord builds one line in fLine
 * through WriteLine and AppendValue, after a header line on the first record only. EndLine then
 * encodes that line into fBuffer, which Flush writes out once it reaches 64 KiB. Close writes what
 * is left and releases the file, and Warnings reports the unquoted values and unencodable
 * characters counted along the way.
 */
#include "csv/ade_csv_exporter.h"

#include "files/file_write.h"
#include "files/system_error_text.h"
#include "streams/exchange_dataset.h"
#include "text/german_number.h"
#include "text/single_byte_code_page.h"

namespace {

constexpr qsizetype cWriteBufferSize = 64 * 1024;
constexpr qsizetype cSampleSize = 5;

} // namespace

TADECSVExporter::~TADECSVExporter() {
    try {
        Close();
    } catch (...) {
        // A destructor cannot report; callers that care call Close themselves.
    }
}

void TADECSVExporter::DoOpen(const QString &aDescriptor) {
    // Any file still open is flushed and released first, so that reopening starts with empty
    // counters and no header written.
    Close();
    fHeaderWritten = false;
    fUnquotedValues = fUnencodable = 0;
    fUnencodableSample.clear();
    fParser = std::make_unique<TDescriptorParser>(aDescriptor);

    fQualifier = fParser->TextQualifier();
    fDelimiter = fParser->FieldDelimiter();
    const QChar record = fParser->RecordDelimiter();
    // A missing record delimiter or a lone carriage return both give CRLF; any other character,
    // such as a line feed, ends each line on its own.
    fLineEnd = record.isNull() || record == u'\r' ? QStringLiteral("\r\n") : QString(record);
    const QString charset = fParser->Charset();
    QByteArray bom;
    if (charset.compare(QLatin1String("UTF8"), Qt::CaseInsensitive) == 0) {
        fEncoding = TEncoding::UTF8;
        fEncoder = QStringEncoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
        bom = QByteArrayLiteral("\xEF\xBB\xBF");
    } else if (charset.compare(QLatin1String("UTF16"), Qt::CaseInsensitive) == 0) {
        fEncoding = TEncoding::UTF16LE;
        fEncoder = QStringEncoder(QStringConverter::Utf16LE, QStringConverter::Flag::Stateless);
        bom = QByteArrayLiteral("\xFF\xFE");
    } else {
        fEncoding = TEncoding::CodePage;
        const bool dos = charset.compare(QLatin1String("MS-DOS"), Qt::CaseInsensitive) == 0;
        // Every charset other than the two Unicode names falls back to a code page: 437 for
        // MS-DOS, 1252 for all others, with no byte order mark.
        fCodePage = TSingleByteCodePage::Find(dos ? 437 : 1252);
    }

    const QString filename = fParser->Filename();
    if (filename.isEmpty())
        throw EADEError(QStringLiteral("Es ist keine Exportdatei angegeben!"));
    // Unbuffered: the lines are buffered here, and Flush writes them to the
    // descriptor itself to learn the system's reason when that fails.
    auto file = std::make_unique<QFile>();
    if (const int error = OpenForWriting(filename, *file))
        throw EADEError(QStringLiteral("Die Datei \"%1\" kann nicht erstellt werden: %2")
                            .arg(ShownFilename(filename), CreateErrorText(error, filename)));
    fWriter = std::move(file);
    fBuffer.clear();
    // The extra kilobyte leaves room for the line that pushes the buffer past the flush threshold.
    fBuffer.reserve(cWriteBufferSize + 1024);
    fBuffer.append(bom);
}

void TADECSVExporter::Prepare(IExchangeDataset *aDataset) {
    PrepareDatasetColumns(aDataset);
}

void TADECSVExporter::AppendValue(QStringView aValue) {
    if (fQualifier.isNull()) {
        // Without a qualifier, a value holding the delimiter or a line break cannot be read back
        // in its columns; it is written as it is and only counted for Warnings.
        for (QChar c : aValue)
            if (c == fDelimiter || c == u'\r' || c == u'\n') {
                ++fUnquotedValues;
                break;
            }
        Append(aValue.utf16(), aValue.size());
        return;
    }
    fLine += fQualifier.unicode();
    // Values are short and seldom hold a qualifier: a plain loop finds it
    // faster than a search call, and the parts between go in whole.
    const char16_t *const chars = aValue.utf16();
    const char16_t qualifier = fQualifier.unicode();
    qsizetype from = 0;
    // Each qualifier is doubled: for ab"c and a double quote, the part ab" goes in, then one more
    // quote, then c, giving "ab""c" with the enclosing pair.
    for (qsizetype i = 0; i < aValue.size(); ++i)
        if (chars[i] == qualifier) {
            Append(chars + from, i + 1 - from);
            fLine += qualifier;
            from = i + 1;
        }
    Append(chars + from, aValue.size() - from);
    fLine += qualifier;
}

template <class TWriteColumn>
void TADECSVExporter::WriteLine(TWriteColumn aWriteColumn) {
    bool first = true;
    for (int i = 0; i < FieldCount(); ++i) {
        const TExportField *field = GetField(i);
        // A delimiter goes only between fields that are written, so skipped fields leave no empty
        // columns.
        if (field->Ignore() || field->DataColumn() < 0)
            continue;
        if (!first)
            fLine += fDelimiter.unicode();
        first = false;
        aWriteColumn(*field);
    }
    EndLine();
}

void TADECSVExporter::WriteRecord(IExchangeDataset *aDataset) {
    if (!fWriter)
        throw EADEError(QStringLiteral("Die Exportdatei ist nicht geöffnet!"));
    // The header comes with the first record, so an export of no records leaves only the byte
    // order mark in the file.
    if (!fHeaderWritten) {
        fHeaderWritten = true;
        if (fParser->HasHeader())
            WriteLine([&](const TExportField &aField) {
                const QString label = aField.AliasLabel();
                AppendValue(label.isEmpty() ? aDataset->FieldDisplayLabel(aField.DataColumn()) : label);
            });
    }
    WriteLine([&](const TExportField &aField) {
        const QStringView value = aDataset->FieldText(aField.DataColumn(), fValue);
        // Only the exact text 0 is blanked; with a qualifier it becomes an empty quoted value.
        AppendValue(aField.ExportZeroAsNull() && value == u"0" ? QStringView() : value);
    });
}

void TADECSVExporter::EndLine() {
    Append(reinterpret_cast<const char16_t *>(fLineEnd.constData()), fLineEnd.size());
    const qsizetype used = fBuffer.size();
    const auto size = static_cast<qsizetype>(fLine.size());
    if (fEncoding == TEncoding::CodePage) {
        // A code page gives one byte per character, so the line's length is the most it can need;
        // the buffer is cut back after the loop.
        fBuffer.resize(used + size);
        char *out = fBuffer.data() + used;
        const QChar *c = reinterpret_cast<const QChar *>(fLine.data());
        const QChar *const end = c + size;
        for (; c != end; ++c) {
            const char byte = fCodePage->FromUnicode(c->unicode());
            // A question mark from a character other than a question mark means the code page has
            // no byte for it.
            if (byte == '?' && *c != u'?') {
                // A character beyond the 16-bit plane (an emoji) is one "?".
                const qsizetype length =
                    c->isHighSurrogate() && c + 1 != end && c[1].isLowSurrogate() ? 2 : 1;
                CountUnencodable(QStringView(c, length));
                // Skipping the low surrogate writes one question mark for the whole pair.
                c += length - 1;
            }
            *out++ = byte;
        }
        fBuffer.resize(out - fBuffer.constData());
    } else {
        // The encoder's worst case is reserved first, and the buffer is trimmed to what it
        // actually wrote.
        fBuffer.resize(used + fEncoder.requiredSpace(size));
        char *end = fEncoder.appendToBuffer(fBuffer.data() + used, QStringView(fLine.data(), size));
        fBuffer.resize(end - fBuffer.constData());
    }
    fLine.clear();
    if (fBuffer.size() >= cWriteBufferSize)
        Flush(*fWriter);
}

void TADECSVExporter::CountUnencodable(QStringView aCharacter) {
    ++fUnencodable;
    // The sample keeps at most five distinct characters, while the count includes every
    // occurrence.
    if (fUnencodableSample.size() < cSampleSize && !fUnencodableSample.contains(aCharacter))
        fUnencodableSample << aCharacter.toString();
}

QStringList TADECSVExporter::Warnings() const {
    QStringList warnings;
    if (fUnquotedValues > 0)
        warnings << (fUnquotedValues == 1
                         ? QStringLiteral("Warnung: 1 Wert enthält das Feldtrennzeichen oder einen "
                                          "Zeilenumbruch und steht ohne Texterkennungszeichen in der "
                                          "Datei; beim Einlesen verschieben sich dort die Spalten.")
                         : QStringLiteral("Warnung: %1 Werte enthalten das Feldtrennzeichen oder einen "
                                          "Zeilenumbruch und stehen ohne Texterkennungszeichen in der "
                                          "Datei; beim Einlesen verschieben sich dort die Spalten.")
                               .arg(FormatGroupedInteger(fUnquotedValues)));
    if (fUnencodable > 0) {
        const QString charset =
            fCodePage && fCodePage->Number() == 437 ? QStringLiteral("MS-DOS") : QStringLiteral("Windows");
        const QString sample = fUnencodableSample.join(u' ');
        warnings << (fUnencodable == 1
                         ? QStringLiteral("Warnung: 1 Zeichen fehlt im Zeichensatz \"%1\" und wurde als "
                                          "\"?\" geschrieben (%2).")
                               .arg(charset, sample)
                         : QStringLiteral("Warnung: %1 Zeichen fehlen im Zeichensatz \"%2\" und wurden als "
                                          "\"?\" geschrieben (z. B. %3).")
                               .arg(FormatGroupedInteger(fUnencodable), charset, sample));
    }
    return warnings;
}

void TADECSVExporter::Flush(QFile &aFile) {
    const int error = WriteFully(aFile.handle(), fBuffer.constData(), fBuffer.size());
    // The buffer is emptied before the error is thrown, so a later Close does not write the failed
    // bytes again.
    fBuffer.resize(0);
    if (error != 0)
        throw EADEError(QStringLiteral("Die Datei \"%1\" konnte nicht geschrieben werden: %2")
                            .arg(ShownFilename(fParser->Filename()), SystemErrorText(error)));
}

void TADECSVExporter::Close() {
    if (!fWriter)
        return;
    // The file is released also when the last write fails.
    const std::unique_ptr<QFile> writer = std::move(fWriter);
    Flush(*writer);
}
