#include "csv/cvs_text_stream.h"

#include "csv/csv_ansi_reader.h"
#include "csv/csv_text_probe.h"
#include "csv/csv_unicode_reader.h"
#include "streams/descriptor_parser.h"
#include "streams/import_frame.h"
#include "text/german_number.h"

#include <QElapsedTimer>

#include <algorithm>
#include <array>

namespace {

TCVSTextStream::TOptionFrameFactory &OptionFrameFactory() {
    static TCVSTextStream::TOptionFrameFactory factory;
    return factory;
}

// Blanks and control characters off both ends.
QStringView Trimmed(const QChar *aChars, qsizetype aLength) {
    qsizetype begin = 0;
    while (begin < aLength && aChars[begin].unicode() <= u' ')
        ++begin;
    while (aLength > begin && aChars[aLength - 1].unicode() <= u' ')
        --aLength;
    return QStringView(aChars + begin, aLength - begin);
}

int PositionPercent(const TCSVCustomReader &aReader) {
    const qint64 size = aReader.Size();
    const qint64 pos = aReader.Position();
    return static_cast<int>(size > 0 ? pos * 100 / size : pos * 100);
}

// What the record parser does with each finished value.
struct FieldNameSink { // the first record: field names
    static constexpr bool kStores = true;
    static constexpr bool kNotes = false;
    const QString &filename;
    QStringList names;
    void Value(int aIndex, QStringView aValue) {
        if (aIndex >= TCVSTextStream::kMaxColumns)
            throw EADEError(
                QStringLiteral("Die Datei \"%1\" hat in der ersten Zeile mehr als %2 Spalten und kann "
                               "nicht importiert werden: so viele Spalten hat keine Adressliste. Bitte "
                               "prüfen Sie das Feldtrennzeichen.")
                    .arg(filename, FormatGroupedInteger(TCVSTextStream::kMaxColumns)));
        names.append(aValue.toString());
    }
};

struct RecordSink { // the current record; surplus values are dropped
    static constexpr bool kStores = true;
    static constexpr bool kNotes = true;
    TImportFields *record;
    int fieldCount;
    int values = 0;
    bool firstEmpty = false;
    void Value(int aIndex, QStringView aValue) {
        values = aIndex + 1;
        if (aIndex == 0)
            firstEmpty = aValue.isEmpty();
        if (aIndex < fieldCount)
            record->GetImportField(aIndex)->AssignData(aValue.data(), aValue.size());
    }
    // An empty line is counted as such by the import, not as a short record.
    bool Irregular() const { return values != fieldCount && !(values == 1 && firstEmpty); }
};

struct FirstValueSink { // whether a value holds more than blanks and qualifiers
    static constexpr bool kStores = true;
    static constexpr bool kNotes = false;
    char16_t qualifier;
    bool found = false;
    void Value(int, QStringView aValue) {
        for (const QChar c : aValue)
            found = found || c.unicode() != qualifier;
    }
};

struct CountSink { // counting only
    static constexpr bool kStores = false;
    static constexpr bool kNotes = false;
    void Value(int, QStringView) {}
};

// "1 Zeile enthält", "1.200 Zeilen enthalten".
QString Counted(int aCount, const QString &aOne, const QString &aMany) {
    return aCount == 1 ? QStringLiteral("1 ") + aOne : FormatGroupedInteger(aCount) + u' ' + aMany;
}

const QString kCountMsg = QStringLiteral("Berechne Anzahl Datensätze...");
const QString kAnalyzeMsg = QStringLiteral("Untersuche Datei...");

} // namespace

void TCVSTextStream::SetOptionFrameFactory(TOptionFrameFactory aFactory) {
    OptionFrameFactory() = std::move(aFactory);
}

TCVSTextStream::~TCVSTextStream() {
    Close();
}

std::shared_ptr<IImportFrame> TCVSTextStream::GetOptionFrame(QObject *aOwner, QObject *aParent) {
    return OptionFrameFactory() ? OptionFrameFactory()(aOwner, aParent) : nullptr;
}

void TCVSTextStream::InitDefaults() {
    fFieldDelimiter = u';';
    fRecordDelimiter = QChar(13);
    fTextQualifier = u'"';
    fHasHeader = false;
}

std::unique_ptr<TCSVCustomReader> TCVSTextStream::NewReader() const {
    switch (fReaderKind) {
    case TReaderKind::Dos850:
        return std::make_unique<TCSVASCIIReader>(850);
    case TReaderKind::UTF8:
        return std::make_unique<TCSVUnicodeReader>(TTextEncoding::UTF8);
    case TReaderKind::UTF16LE:
        return std::make_unique<TCSVUnicodeReader>(TTextEncoding::UTF16LE);
    case TReaderKind::UTF16BE:
        return std::make_unique<TCSVUnicodeReader>(TTextEncoding::UTF16BE);
    case TReaderKind::Ansi:
        break;
    }
    return std::make_unique<TCSVAnsiReader>();
}

void TCVSTextStream::DoOpen(const QString &aDescriptor, bool, int) {
    fRecordPos = 0;
    fCacheRecordCount = -1;
    fHasHeader = false;
    const TDescriptorParser parser(aDescriptor);
    fFilename = parser.Filename();
    fFieldDelimiter = parser.FieldDelimiter();
    fTextQualifier = parser.TextQualifier();
    fRecordDelimiter = parser.RecordDelimiter();
    fHasHeader = parser.HasHeader();
    fCharset = parser.Charset();

    Close();
    fErrorFieldSize = false;

    // A byte-order mark, or UTF-16 shown by what one-byte text does not
    // make, wins over the charset of the descriptor: a one-byte charset would
    // only refuse the zero bytes. A guess from the look of the bytes does not
    // overrule a charset the user chose; a one-byte charset then refuses the
    // zero bytes pointing to UTF16.
    const TTextProbe probe = ProbeTextFile(fFilename);
    auto is = [this](const char *name) {
        return fCharset.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
    };
    if (probe.Unicode && (probe.Certain || fCharset.isEmpty() || is("UTF16")))
        fReaderKind = probe.Encoding == TTextEncoding::UTF8      ? TReaderKind::UTF8
                      : probe.Encoding == TTextEncoding::UTF16LE ? TReaderKind::UTF16LE
                                                                 : TReaderKind::UTF16BE;
    else if (is("UTF8"))
        fReaderKind = TReaderKind::UTF8;
    else if (is("UTF16")) // without a mark, in the byte order the file decodes in
        fReaderKind =
            probe.UTF16Order == TTextEncoding::UTF16BE ? TReaderKind::UTF16BE : TReaderKind::UTF16LE;
    else if (is("MS-DOS"))
        fReaderKind = TReaderKind::Dos850;
    else if (fCharset.isEmpty() && TCSVUnicodeReader::IsUTF8Text(fFilename))
        fReaderKind = TReaderKind::UTF8;
    else
        fReaderKind = TReaderKind::Ansi;
    fRefuseZeroBytes = fReaderKind != TReaderKind::UTF16LE && fReaderKind != TReaderKind::UTF16BE;
    RefuseIfNotText(probe, fFilename, !fRefuseZeroBytes);

    if (!fValueBuffer)
        fValueBuffer.reset(new QChar[kMaxValueLength + 1]);
    fFileStream = NewReader();
    fFileStream->Open(fFilename);

    // Fields named by the header line, or Feld1, Feld2, ... by position.
    ClearFieldlist();
    Rewind();
    FieldNameSink names{fFilename, {}};
    ParseRecord(*fFileStream, names, fNextLine);
    if (std::all_of(names.names.cbegin(), names.names.cend(),
                    [](const QString &aName) { return aName.isEmpty(); }))
        RefuseBlankFile();
    for (int n = 1; n <= names.names.size(); ++n) {
        const QString &name = names.names[n - 1];
        AddField(fHasHeader && !name.isEmpty() ? name : QStringLiteral("Feld%1").arg(n));
    }
    fFileStream->ResetBuffer();
    First();
}

void TCVSTextStream::Close() {
    if (fFileStream) {
        fFileStream->ResetBuffer();
        fFileStream.reset();
    }
    fAtEnd = true;
}

void TCVSTextStream::CheckOpen() const {
    if (!fFileStream)
        throw EADEError(
            QStringLiteral("Fehler in der Importdefinition \"%1\": Fehlender Aufruf der Methode OPEN.")
                .arg(fFilename.isEmpty() ? QString::fromLatin1(kClassName) : fFilename));
}

void TCVSTextStream::Rewind() {
    fRecordPos = 0;
    fLine = 0;
    fFileStream->SetPosition(0);
    fFileStream->ResetBuffer();
    fAtEnd = false;
    fNextLine = 1;
    fIrregular = {};
    fStrayQualifiers = {};
    fNotUTF8Lines = {};
    fLastNotUTF8Line = 0;
}

void TCVSTextStream::First() {
    CheckOpen();
    Rewind();
    ReadRecord();
    if (fHasHeader)
        ReadRecord();
}

void TCVSTextStream::Next() {
    CheckOpen();
    if (fAtEnd)
        return;
    ReadRecord();
    ++fRecordPos;
}

void TCVSTextStream::Prev() {
    throw EADEError(QStringLiteral("Methode Prev wird vom Text-Import nicht unterstuetzt!"));
}

void TCVSTextStream::Last() {
    // Counting no longer moves the cursor, so the record position is left as
    // it is: the cursor has not moved either.
    Prev();
}

bool TCVSTextStream::Eof() {
    return !fFileStream || fAtEnd;
}

void TCVSTextStream::ReadRecord() {
    ClearValues();
    RecordSink sink{ActiveRecord(), FieldCount()};
    const int line = fNextLine;
    if (!ParseRecord(*fFileStream, sink, fNextLine)) {
        fAtEnd = true;
        return;
    }
    ++fLine;
    if (sink.Irregular())
        fIrregular.Add(line, line);
}

QStringList TCVSTextStream::ReadingNotes() const {
    QStringList notes;
    if (fIrregular.Count() > 0)
        notes << Counted(fIrregular.Count(), QStringLiteral("Datensatz hat"),
                         QStringLiteral("Datensätze haben")) +
                     QStringLiteral(
                         " eine andere Anzahl von Werten als die %1 Felder (%2): überzählige Werte werden "
                         "nicht übernommen, fehlende Felder bleiben leer.")
                         .arg(FormatGroupedInteger(FieldCount()), fIrregular.Text());
    if (fStrayQualifiers.Count() > 0) {
        const bool one = fStrayQualifiers.Count() == 1;
        notes << QStringLiteral("%1 Texterkennungszeichen %2 weder vor einem Trennzeichen noch am "
                                "Zeilenende (%3): %4 Bitte prüfen Sie die Texterkennungszeichen.")
                     .arg(FormatGroupedInteger(fStrayQualifiers.Count()),
                          one ? QStringLiteral("innerhalb eines Werts in Texterkennungszeichen steht")
                              : QStringLiteral("innerhalb von Werten in Texterkennungszeichen stehen"),
                          fStrayQualifiers.Text(),
                          one ? QStringLiteral("Es wurde als Teil des Werts gelesen, der dadurch weitere "
                                               "Werte oder Datensätze enthalten kann.")
                              : QStringLiteral("Sie wurden als Teil der Werte gelesen, die dadurch weitere "
                                               "Werte oder Datensätze enthalten können."));
    }
    if (fNotUTF8Lines.Count() > 0)
        notes << Counted(fNotUTF8Lines.Count(), QStringLiteral("Zeile enthält"),
                         QStringLiteral("Zeilen enthalten")) +
                     QStringLiteral(
                         " Bytes, die kein UTF-8 sind (%1): sie wurden als Zeichen in Windows-1252 "
                         "gelesen. Bitte prüfen Sie dort die Umlaute und Sonderzeichen.")
                         .arg(fNotUTF8Lines.Text());
    if (fErrorFieldSize)
        notes << QStringLiteral("Werte mit mehr als %1 Zeichen wurden gekürzt.")
                     .arg(FormatGroupedInteger(kMaxValueLength));
    return notes;
}

void TCVSTextStream::RaiseOpenQuote(int aLine, bool aTooLong) const {
    throw EADEError(
        QStringLiteral(
            "Die Datei \"%1\" kann nicht gelesen werden: der Wert in Texterkennungszeichen, der in "
            "Zeile %2 beginnt, %3. Bitte prüfen Sie das Texterkennungszeichen.")
            .arg(fFilename, QString::number(aLine),
                 aTooLong
                     ? QStringLiteral("ist länger als %1 Zeichen").arg(FormatGroupedInteger(kMaxValueLength))
                     : QStringLiteral("wird bis zum Ende der Datei nicht geschlossen")));
}

void TCVSTextStream::RefuseBlankFile() {
    // Read as the import reads, up to the first value: a fault met before it
    // (a quote never closed, zero bytes) is that fault, not a blank file.
    const std::unique_ptr<TCSVCustomReader> reader = NewReader();
    reader->Open(fFilename);
    const bool cut = fErrorFieldSize;
    FirstValueSink sink{fTextQualifier.unicode()};
    int line = 1;
    while (!sink.found && ParseRecord(*reader, sink, line)) {
    }
    // The reading proper notes a value it cuts.
    fErrorFieldSize = cut;
    if (!sink.found)
        throw EADEError(
            QStringLiteral("Die Datei \"%1\" enthält keine Adressen: sie besteht nur aus leeren Zeilen.")
                .arg(fFilename));
}

// Reads one record from aReader and hands its values to aSink. False when
// the data ended before any character of a new record.
template <class Sink>
bool TCVSTextStream::ParseRecord(TCSVCustomReader &aReader, Sink &aSink, int &aLine) {
    const char16_t fieldDelim = fFieldDelimiter.unicode();
    const char16_t recordDelim = fRecordDelimiter.unicode();
    const char16_t qualifier = fTextQualifier.unicode();
    QChar *const buffer = fValueBuffer.get();
    qsizetype length = 0;
    int index = 0;
    char16_t prev = 0;
    bool inQuote = false;
    int quoteLine = 0;
    bool any = false;
    // A quote that is never closed would swallow the rest of the file: a
    // quoted value stops at the cap with an error.
    auto store = [&](char16_t c) {
        if constexpr (Sink::kStores) {
            if (length < kMaxValueLength)
                buffer[length++] = QChar(c);
            else if (inQuote)
                RaiseOpenQuote(quoteLine, true);
            else
                fErrorFieldSize = true;
        }
    };
    // Counting stores nothing and measures a quoted value only where it ends:
    // the characters read since it opened less those not kept.
    qint64 quoteStart = 0;
    qint64 dropped = 0;
    auto drop = [&](int aCount) {
        if constexpr (!Sink::kStores)
            dropped += aCount;
    };
    auto checkQuotedLength = [&] {
        if constexpr (!Sink::kStores)
            if (aReader.CharsRead() - quoteStart - dropped > kMaxValueLength)
                RaiseOpenQuote(quoteLine, true);
    };
    // Takes a line end (CR LF is one) and counts the line; inside quotes its
    // characters belong to the value.
    auto lineEnd = [&](char16_t c) {
        if (c == 13 && aReader.PeekChar() == 10 && !aReader.Eof()) {
            aReader.ReadChar();
            if (inQuote)
                store(c);
            c = 10;
        }
        if constexpr (Sink::kNotes)
            NoteNotUTF8(aReader, aLine);
        ++aLine;
        if (inQuote)
            store(c);
        return c;
    };
    for (;;) {
        const char16_t c = aReader.ReadChar();
        // Most characters are none of the special ones: take them first.
        if (c > 34 && c != fieldDelim && c != recordDelim && c != qualifier) {
            store(c);
            prev = c;
            any = true;
            continue;
        }
        if (aReader.Eof()) {
            if (inQuote) {
                checkQuotedLength();
                RaiseOpenQuote(quoteLine, false);
            }
            break;
        }
        any = true;
        if (c == 0 && fRefuseZeroBytes)
            throw EADEError(ZeroBytesMessage(fFilename, aLine));
        if (!inQuote) {
            if (c == 13 || c == 10) {
                lineEnd(c);
                break;
            }
            if (c == recordDelim)
                break;
            if (c == fieldDelim) {
                aSink.Value(index++, Trimmed(buffer, length));
                length = 0;
                prev = c;
                continue;
            }
        }
        if (qualifier != 0 && c == qualifier) {
            if (!inQuote) {
                // Opens only at the start of a value.
                if (prev == fieldDelim || prev == 0) {
                    inQuote = true;
                    quoteLine = aLine;
                    quoteStart = aReader.CharsRead();
                    dropped = 0;
                    prev = c;
                    continue;
                }
            } else {
                const char16_t next = aReader.PeekChar();
                const bool end = aReader.Eof();
                if (!end && next == qualifier) {
                    // Doubled, it is one qualifier of the value and closes nothing.
                    aReader.ReadChar();
                    store(c);
                    drop(1);
                    prev = c;
                    continue;
                }
                // Closes only before a delimiter or the end of the data.
                if (end || next == fieldDelim || next == 13 || next == 10 || next == recordDelim) {
                    drop(1);
                    checkQuotedLength();
                    inQuote = false;
                    prev = c;
                    continue;
                }
                if constexpr (Sink::kNotes)
                    fStrayQualifiers.Add(quoteLine, aLine);
            }
        }
        if (c == 13 || c == 10) {
            prev = lineEnd(c);
            continue;
        }
        // Control characters are dropped. A quote that opens or closes nothing
        // is part of the value, as a spreadsheet or a database keeps it.
        if (c >= 32)
            store(c);
        else
            drop(1);
        prev = c;
    }
    if constexpr (Sink::kNotes)
        NoteNotUTF8(aReader, aLine);
    if (!any)
        return false;
    aSink.Value(index, Trimmed(buffer, length));
    return true;
}

void TCVSTextStream::ReportProgress(const QString &aMsg, const TCSVCustomReader &aReader) {
    if (IdleProgress())
        DoIdleProgress(aMsg, PositionPercent(aReader), 100);
}

int TCVSTextStream::RecordCount() {
    if (!fFileStream)
        return -1;
    if (fCacheRecordCount <= 0) {
        // A reader of its own: the current record and position stay put, and
        // counting needs no value buffer, so no record is too long for it.
        const std::unique_ptr<TCSVCustomReader> reader = NewReader();
        reader->Open(fFilename);
        CountSink sink;
        int count = 0;
        int line = 1;
        ReportProgress(kCountMsg, *reader);
        while (ParseRecord(*reader, sink, line)) {
            ++count;
            ReportProgress(kCountMsg, *reader);
        }
        fCacheRecordCount = count;
    }
    return std::max(0, fCacheRecordCount - (fHasHeader ? 1 : 0));
}

void TCVSTextStream::AnalyzeFile(const QString &aFilename) {
    std::array<qint64, 256> counts{};
    // How often a double quote follows each character: one after a line end
    // or a delimiter begins a value.
    std::array<qint64, 256> quoteAfter{};
    const TTextProbe probe = ProbeTextFile(aFilename);
    const bool utf16 = probe.Unicode && probe.Encoding != TTextEncoding::UTF8;
    RefuseIfNotText(probe, aFilename, utf16);
    std::unique_ptr<TCSVCustomReader> reader;
    QString charset;
    if (probe.Unicode) {
        reader = std::make_unique<TCSVUnicodeReader>(probe.Encoding);
        charset = utf16 ? QStringLiteral("UTF16") : QStringLiteral("UTF8");
    } else {
        reader = std::make_unique<TCSVAnsiReader>();
        charset = QStringLiteral("Windows");
    }
    reader->Open(aFilename);

    QElapsedTimer sinceReport;
    sinceReport.start();
    char16_t prev = 10; // the file begins a line
    for (unsigned n = 1;; ++n) {
        const char16_t c = reader->ReadChar();
        if (reader->Eof())
            break;
        if (c < 256) {
            ++counts[c];
            if (c == u'"' && prev < 256)
                ++quoteAfter[prev];
        }
        prev = c;
        // Looking at the clock for every character would cost more than the count.
        if ((n & 0xFFF) == 0 && sinceReport.elapsed() > 125) {
            ReportProgress(kAnalyzeMsg, *reader);
            sinceReport.restart();
        }
    }
    ReportProgress(kAnalyzeMsg, *reader);
    if (counts[0] > 0 && !utf16)
        throw EADEError(ZeroBytesMessage(aFilename, 0));

    // Many lead bytes of two-byte UTF-8 letters (umlauts) mean UTF-8; so does
    // a file that is valid UTF-8 throughout, as opening it without a charset
    // would read it.
    if (charset == QLatin1String("Windows") &&
        (counts[194] + counts[195] > 49 || TCSVUnicodeReader::IsUTF8Text(aFilename)))
        charset = QStringLiteral("UTF8");
    fRecordDelimiter = counts[10] > 0 && counts[13] < counts[10] - 1 ? QChar(10) : QChar(13);
    // On equal counts the later candidate wins.
    char16_t fieldDelim = 9;
    for (char16_t candidate : {u';', u',', u'|'})
        if (counts[candidate] >= counts[fieldDelim])
            fieldDelim = candidate;
    fFieldDelimiter = QChar(fieldDelim);
    // A single value that begins with a double quote is enough: read without
    // qualifier, its quoted delimiters and line breaks would split the record.
    if (quoteAfter[10] + quoteAfter[13] + quoteAfter[fieldDelim] > 0)
        fTextQualifier = u'"';

    TDescriptorParser parser;
    parser.SetFilename(aFilename);
    parser.SetRecordDelimiter(fRecordDelimiter);
    parser.SetFieldDelimiter(fFieldDelimiter);
    parser.SetTextQualifier(fTextQualifier);
    parser.SetHasHeader(fHasHeader);
    parser.SetCharset(charset);
    SetDescriptor(parser.Descriptor());
}
