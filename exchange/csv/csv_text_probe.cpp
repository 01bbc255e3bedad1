#include "csv/csv_text_probe.h"

#include "text/single_byte_code_page.h"

#include <QFile>
#include <QStringDecoder>

#include <bitset>
#include <utility>

namespace {

// Zero bytes on one side of the 16-bit units only: UTF-16 of mostly Latin
// text. Binary data has them on both sides; a short line of one-byte text
// with one zero is no such pattern.
bool LooksLikeUTF16(qsizetype aZerosHere, qsizetype aZerosThere, qsizetype aUnits) {
    return aUnits > 0 && aZerosHere >= 2 && aZerosHere * 2 >= aUnits && aZerosThere * 10 <= aZerosHere;
}

char16_t UnitAt(const QByteArray &aBytes, qsizetype aIndex, bool aBigEndian) {
    const auto low = static_cast<unsigned char>(aBytes[aIndex + (aBigEndian ? 1 : 0)]);
    const auto high = static_cast<unsigned char>(aBytes[aIndex + (aBigEndian ? 0 : 1)]);
    return static_cast<char16_t>(low | (high << 8));
}

bool IsNoText(char32_t aChar) {
    if (aChar < 0x20)
        return aChar != u'\t' && aChar != u'\n' && aChar != u'\r';
    if (aChar >= 0x7F && aChar < 0xA0)
        return true;
    switch (QChar::category(aChar)) {
    case QChar::Other_NotAssigned:
    case QChar::Other_PrivateUse:
    case QChar::Other_Surrogate:
        return true;
    default:
        return false;
    }
}

// How the sample reads as UTF-16 in one byte order.
struct TUTF16Fit {
    qsizetype Units = 0;
    // Units that no text has: controls, unassigned and private characters,
    // surrogate halves without their partner.
    qsizetype NoText = 0;
    // Line ends written as the pair of units CR LF: one-byte text, whose CR
    // and LF bytes stand side by side, cannot make it.
    qsizetype CrLfUnits = 0;
    qsizetype LineEndUnits = 0;
    // Delimiters, digits and ASCII punctuation: the units a list holds besides
    // its letters. The other byte order turns them into ideographs (";",
    // U+003B, into U+3B00), while an ideograph it turns into one of these is
    // rare ("一", U+4E00, becomes "N").
    qsizetype Marks = 0;
    // Letters: of two orders that both decode, the other one turns a name
    // into symbols and marks of other blocks more often than into letters.
    qsizetype Letters = 0;
    // The high and low bytes of the characters beyond Latin-1.
    std::bitset<256> HighBytes;
    std::bitset<256> LowBytes;
    qsizetype Wide = 0;
    // Lines ended by a line-end unit, and whether each of them is short and
    // holds as many delimiter units as the first, at least one.
    qsizetype Lines = 0;
    bool LinesAgree = true;
    // A CR or LF byte as the high byte of a unit. Letters such as 上 (U+4E0A)
    // or ช (U+0E0A) hold theirs in the low byte.
    bool LineEndByteHigh = false;
    // Units whose high byte is a control byte other than tab, LF and CR: the
    // letters of Greek, Cyrillic, Hebrew, Arabic, Thai.
    qsizetype ControlHighUnits = 0;
    qsizetype NulUnits = 0;
    // Characters beyond Latin-1 whose low byte is a control byte other than
    // tab, LF and CR: ideographs and Hangul hold them, pairs of text bytes
    // never do.
    qsizetype ControlLowUnits = 0;
    bool DecodesAsText() const { return Units > 0 && NoText * 50 <= Units; }
    // What one-byte text never makes, whatever its zeros: a control byte in a
    // high byte never beside a line-end byte there (an alphabet's letters,
    // one line without a line end too), or lines that each hold the same
    // number of delimiter units. One-byte text with a zero at its line ends
    // leaves a line-end byte in a high byte (CR LF always does, LF wherever a
    // line's length changes parity), and its other units are pairs of text
    // bytes. A unit 0 (the reserved bytes of a dBase header, the high half of
    // a small binary number) rules it out.
    bool AlphabetOrAgreeingLines() const {
        if (!DecodesAsText() || NulUnits > 0 || LineEndByteHigh)
            return false;
        return ControlHighUnits >= std::max<qsizetype>(Lines, 1) || (Lines >= 2 && LinesAgree);
    }
    bool Clean() const { return Units > 0 && NoText == 0; }
    // The letters of one script share a few high bytes (one block or two,
    // or the surrogate halves of the planes beyond), while their low bytes
    // vary. One-byte text read in pairs has the same kind of byte on both
    // sides. UTF-8 of one alphabet has it too (Cyrillic: D0 or D1 before
    // each letter), and reads as UTF-8 words.
    bool OneScript(qsizetype aMostHighBytes) const {
        const auto high = static_cast<qsizetype>(HighBytes.count());
        return Wide >= 4 && high <= aMostHighBytes &&
               static_cast<qsizetype>(LowBytes.count()) >= 2 * high + 2;
    }
};

TUTF16Fit FitsUTF16(const QByteArray &aBytes, bool aBigEndian) {
    TUTF16Fit fit;
    fit.Units = aBytes.size() / 2;
    char16_t prev = 0;
    // The line being read: its units (line ends aside) and delimiters.
    qsizetype lineUnits = 0;
    qsizetype delimiters = 0;
    qsizetype firstLineDelimiters = -1;
    constexpr qsizetype kLongestLine = 1000; // longer lines are no address list's
    for (qsizetype u = 0; u < fit.Units; ++u) {
        const char16_t unit = UnitAt(aBytes, 2 * u, aBigEndian);
        const unsigned high = unit >> 8;
        const bool lineEndHigh = high == '\n' || high == '\r';
        fit.LineEndByteHigh = fit.LineEndByteHigh || lineEndHigh;
        if (high > 0 && high < 0x20 && high != '\t' && !lineEndHigh)
            ++fit.ControlHighUnits;
        if (unit == 0)
            ++fit.NulUnits;
        if (unit == u'\n' ||
            (unit == u'\r' && !(u + 1 < fit.Units && UnitAt(aBytes, 2 * (u + 1), aBigEndian) == u'\n'))) {
            if (lineUnits > 0) { // empty lines say nothing
                if (firstLineDelimiters < 0)
                    firstLineDelimiters = delimiters;
                fit.LinesAgree = fit.LinesAgree && delimiters > 0 && delimiters == firstLineDelimiters &&
                                 lineUnits <= kLongestLine;
                ++fit.Lines;
            }
            lineUnits = 0;
            delimiters = 0;
        } else if (unit != u'\r') {
            ++lineUnits;
            if (unit == u'\t' || unit == u';' || unit == u',' || unit == u'|')
                ++delimiters;
        }
        char32_t c = unit;
        if (QChar::isHighSurrogate(unit)) {
            if (u + 1 == fit.Units) // cut off by the end of the sample
                break;
            const char16_t next = UnitAt(aBytes, 2 * (u + 1), aBigEndian);
            if (QChar::isLowSurrogate(next)) {
                c = QChar::surrogateToUcs4(unit, next);
                fit.HighBytes.set(next >> 8);
                fit.LowBytes.set(next & 0xFF);
                ++u;
            }
        }
        if (IsNoText(c))
            ++fit.NoText;
        else if (c >= 0x100) {
            ++fit.Wide;
            const unsigned low = unit & 0xFF;
            if ((low > 0 && low < 0x20 && low != '\t' && low != '\n' && low != '\r') || low == 0x7F)
                ++fit.ControlLowUnits;
            fit.HighBytes.set(unit >> 8);
            fit.LowBytes.set(unit & 0xFF);
        }
        if (c >= u'\t' && c < u'A')
            ++fit.Marks;
        else if (QChar::isLetter(c))
            ++fit.Letters;
        if (unit == u'\n' || unit == u'\r')
            ++fit.LineEndUnits;
        if (unit == u'\n' && prev == u'\r')
            ++fit.CrLfUnits;
        prev = unit;
    }
    return fit;
}

bool IsSeparator(char16_t aChar) {
    switch (aChar) {
    case u'\t':
    case u'\n':
    case u'\r':
    case u' ':
    case 0xA0:
    case u';':
    case u',':
    case u'|':
        return true;
    default:
        return false;
    }
}

// Punctuation of one-byte text beyond ASCII: dashes, quotes, the ellipsis,
// the middle dot and the euro sign.
bool IsTextPunctuation(char16_t aChar) {
    return (aChar >= 0x2013 && aChar <= 0x2014) || (aChar >= 0x2018 && aChar <= 0x201E) || aChar == 0x2026 ||
           aChar == 0xB7 || aChar == 0x20AC;
}

// The text is of words: a word is a run of two or more letters, or of
// digits, or of letters then digits or digits then letters ("12a"); the
// other characters are ASCII or text punctuation. UTF-16 read byte by byte
// puts a high byte between its letters (a control byte, a tab or a line end
// for the alphabets, a digit for kana) or breaks them up with symbols and
// controls from its low bytes (ideographs, Hangul).
bool IsTextOfWords(const QString &text) {
    qsizetype chars = 0, odd = 0, inWords = 0;
    // The run being read: its length, its kind (letter or digit) and how
    // often the kind changed.
    qsizetype run = 0, switches = 0;
    bool digits = false;
    // Text punctuation stands beside a word, not inside one ("Müller – Weber").
    bool punctuationAfterWord = false;
    auto endRun = [&] {
        if (run >= 2 && switches <= 1)
            inWords += run;
        run = 0;
        switches = 0;
    };
    for (const QChar c : std::as_const(text)) {
        if (IsSeparator(c.unicode())) {
            punctuationAfterWord = false;
            endRun();
            continue;
        }
        ++chars;
        if (c.isLetter() || c.isMark() || c.isDigit()) {
            if (punctuationAfterWord)
                ++odd;
            punctuationAfterWord = false;
            const bool digit = c.isDigit();
            if (run > 0 && digit != digits)
                ++switches;
            digits = digit;
            ++run;
            continue;
        }
        punctuationAfterWord = run > 0 && IsTextPunctuation(c.unicode());
        endRun();
        if (!(c.unicode() > 0x20 && c.unicode() < 0x7F) && !IsTextPunctuation(c.unicode()))
            ++odd;
    }
    endRun();
    return chars > 0 && odd * 50 <= chars && inWords * 2 >= chars;
}

QByteArray WithoutZeros(const QByteArray &aBytes) {
    QByteArray bytes = aBytes;
    bytes.removeIf([](char b) { return b == 0; });
    return bytes;
}

// The bytes apart from the zeros are valid UTF-8 and read as words.
bool ReadsAsUTF8Words(const QByteArray &aBytes) {
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8(WithoutZeros(aBytes));
    return !utf8.hasError() && IsTextOfWords(text);
}

// The bytes apart from the zeros read as words in UTF-8 or in one of the
// code pages the program reads: the umlauts of MS-DOS are quote marks and
// controls in Windows-1252.
bool ReadsAsOneByteWords(const QByteArray &aBytes) {
    if (ReadsAsUTF8Words(aBytes))
        return true;
    const QByteArray bytes = WithoutZeros(aBytes);
    QString decoded(bytes.size(), Qt::Uninitialized);
    for (const int codePage : {1252, 850, 437}) {
        TSingleByteCodePage::Find(codePage)->Decode(bytes.constData(), bytes.size(),
                                                    reinterpret_cast<char16_t *>(decoded.data()));
        if (IsTextOfWords(decoded))
            return true;
    }
    return false;
}

} // namespace

TTextProbe ProbeTextFile(const QString &aFilename) {
    QFile file(aFilename);
    TCSVCustomReader::OpenFile(file);
    const QByteArray head = file.read(TCSVCustomReader::kBlockSize);
    TTextProbe probe;
    const TBOMProbe bom = TCSVUnicodeReader::ProbeBOM(head);
    const qsizetype start = bom.Length;
    probe.Empty = head.size() <= start;
    probe.ZeroBytes = head.indexOf('\0', start) >= 0;
    if (bom.Found) {
        probe.Unicode = true;
        probe.Certain = true;
        probe.Encoding = bom.Encoding;
        probe.UTF16Order = bom.Encoding == TTextEncoding::UTF16BE ? bom.Encoding : TTextEncoding::UTF16LE;
        return probe;
    }
    if (!probe.ZeroBytes)
        return probe;
    qsizetype zerosEven = 0, zerosOdd = 0;
    for (qsizetype i = 0; i < head.size(); ++i)
        if (head[i] == 0)
            ++(i % 2 ? zerosOdd : zerosEven);
    const qsizetype units = head.size() / 2;
    const TUTF16Fit le = FitsUTF16(head, false);
    const TUTF16Fit be = FitsUTF16(head, true);
    const bool denseLE = LooksLikeUTF16(zerosOdd, zerosEven, units);
    const bool denseBE = LooksLikeUTF16(zerosEven, zerosOdd, units);
    bool isLE = false, isBE = false;
    if (denseLE || denseBE) {
        isLE = denseLE && le.DecodesAsText();
        isBE = denseBE && be.DecodesAsText();
        probe.Certain = true;
    } else {
        // Sparse zero bytes: UTF-16 of mostly non-Latin text, whose zeros are
        // the high bytes of its line ends, delimiters and digits, or one-byte
        // text with stray zeros. The order must decode without a fault (a
        // stray last byte, as a cut copy leaves, is no fault of it); of
        // two such, the one with CR LF units, else the one with more
        // delimiters and digits, else the one with more letters, else the one
        // that puts more zeros in the high bytes (一, U+4E00, has one in the
        // low byte).
        const auto rank = [](const TUTF16Fit &aFit, qsizetype aHighZeros) {
            return std::make_tuple(aFit.CrLfUnits > 0, aFit.Marks, aFit.Letters, aHighZeros);
        };
        const bool bigEndian = be.Clean() && (!le.Clean() || rank(be, zerosEven) > rank(le, zerosOdd));
        const TUTF16Fit &fit = bigEndian ? be : le;
        probe.UTF16Order = bigEndian ? TTextEncoding::UTF16BE : TTextEncoding::UTF16LE;
        // Lines of one-byte text put their line ends inside the units: UTF-16
        // has units of its own for them, unless it is one line (上, U+4E0A,
        // holds a line-feed byte). One-byte text with stray zeros decodes
        // too, in any script and code page: only what it does not make
        // decides for UTF-16. Else the guess leaves the file to the charset.
        const qsizetype lineEndBytes = head.count('\n') + head.count('\r');
        const bool lines = fit.LineEndUnits > 0 || lineEndBytes < 2;
        const bool unlikeOneByte =
            fit.CrLfUnits >= 2 || fit.ControlLowUnits > 0 || (fit.OneScript(2) && !ReadsAsUTF8Words(head));
        // One CR LF unit can be two stray zeros, and a few high bytes the
        // letters of a short text: then the bytes must not read as words in
        // any code page the program reads either.
        const bool rareInOneByte = (fit.CrLfUnits > 0 || fit.OneScript(5)) && !ReadsAsOneByteWords(head);
        const bool certain = fit.AlphabetOrAgreeingLines() || (lines && unlikeOneByte);
        if (fit.Clean() && (certain || (lines && rareInOneByte))) {
            (bigEndian ? isBE : isLE) = true;
            probe.Certain = certain;
        } else if (fit.Clean() && lines)
            probe.MaybeUTF16 = fit.LineEndUnits == lineEndBytes;
    }
    if (isLE || isBE) {
        probe.Unicode = true;
        probe.Encoding = isLE ? TTextEncoding::UTF16LE : TTextEncoding::UTF16BE;
        probe.UTF16Order = probe.Encoding;
    }
    return probe;
}

void RefuseIfNotText(const TTextProbe &aProbe, const QString &aFilename, bool aReadAsUTF16) {
    if (aProbe.Empty)
        throw EADEError(
            QStringLiteral("Die Datei \"%1\" ist leer und kann nicht importiert werden.").arg(aFilename));
    const bool guessedUTF16 = aProbe.Unicode && aProbe.Encoding != TTextEncoding::UTF8;
    if (aProbe.ZeroBytes && !aReadAsUTF16 && (aProbe.MaybeUTF16 || guessedUTF16))
        throw EADEError(
            QStringLiteral("Die Datei \"%1\" enthält Nullbytes: als Text mit einem Byte je Zeichen "
                           "kann sie nicht importiert werden. Ist sie in UTF-16 gespeichert, wählen "
                           "Sie bitte in den Dateioptionen den Zeichensatz UTF16.")
                .arg(aFilename));
    if (aProbe.ZeroBytes && !aReadAsUTF16)
        throw EADEError(ZeroBytesMessage(aFilename, 0));
}

QString ZeroBytesMessage(const QString &aFilename, int aLine) {
    const QString where = aLine > 0 ? QStringLiteral(" in Zeile %1").arg(aLine) : QString();
    return QStringLiteral("Die Datei \"%1\" ist keine Textdatei (sie enthält Nullbytes%2) und kann nicht "
                          "importiert werden.")
        .arg(aFilename, where);
}
