#include "csv/csv_text_probe.h"

#include <QFile>

#include <algorithm>

namespace {

// Zero bytes on one side of the 16-bit units only: UTF-16 of mostly Latin
// text. Binary data has them on both sides.
bool LooksLikeUTF16(qsizetype aZerosHere, qsizetype aZerosThere, qsizetype aUnits) {
    return aUnits > 0 && aZerosHere * 2 >= aUnits && aZerosThere * 10 <= aZerosHere;
}

char16_t UnitAt(const QByteArray &aBytes, qsizetype aIndex, bool aBigEndian) {
    const auto low = static_cast<unsigned char>(aBytes[aIndex + (aBigEndian ? 1 : 0)]);
    const auto high = static_cast<unsigned char>(aBytes[aIndex + (aBigEndian ? 0 : 1)]);
    return static_cast<char16_t>(low | (high << 8));
}

bool IsFieldDelimiter(char16_t aUnit) {
    return aUnit == u'\t' || aUnit == u';' || aUnit == u',' || aUnit == u'|';
}

bool IsLineEnd(unsigned aByte) {
    return aByte == '\n' || aByte == '\r';
}

bool IsNoText(char16_t aUnit) {
    if (aUnit < 0x20)
        return aUnit != u'\t' && aUnit != u'\n' && aUnit != u'\r';
    if (aUnit >= 0x7F && aUnit < 0xA0)
        return true;
    switch (QChar::category(char32_t(aUnit))) {
    case QChar::Other_NotAssigned:
    case QChar::Other_PrivateUse:
        return true;
    default:
        return false;
    }
}

// How the sample reads as UTF-16 in one byte order.
struct TUTF16Fit {
    // Longer lines are no address list's: the units only happen to hold line ends.
    static constexpr qsizetype kLongestLine = 1000;
    qsizetype Units = 0;
    qsizetype NoText = 0;
    qsizetype NulUnits = 0;
    // A CR or LF byte as the high byte of a unit. Letters such as 上 (U+4E0A)
    // or ญ (U+0E0D) hold theirs in the low byte.
    bool LineEndByteHigh = false;
    // Units whose high byte is a control byte other than tab, LF and CR: the
    // letters of Greek, Cyrillic, Hebrew, Arabic, Thai.
    qsizetype ControlHighUnits = 0;
    // Lines ended by a line-end unit, and whether each of them is short and
    // holds as many delimiter units as the first, at least one.
    qsizetype Lines = 0;
    bool LinesAgree = true;
    bool DecodesAsText() const { return Units > 0 && NoText * 50 <= Units; }
    // UTF-16 of mostly non-Latin text has few zero bytes: its line ends,
    // delimiters and digits carry them, in the high bytes. One-byte text with
    // a zero at its line ends can make line-end units, but never without
    // leaving a line-end byte in a high byte (CR LF always does, LF wherever
    // a line's length changes parity), and its other units are pairs of text
    // bytes: so it never holds a control byte in a high byte, nor delimiter
    // units on every line. A unit 0 (the reserved bytes of a dBase header,
    // the high half of a small binary number) rules UTF-16 out.
    bool SparseText() const {
        if (!DecodesAsText() || NulUnits > 0 || LineEndByteHigh)
            return false;
        return ControlHighUnits >= std::max<qsizetype>(Lines, 1) || (Lines >= 2 && LinesAgree);
    }
};

TUTF16Fit FitsUTF16(const QByteArray &aBytes, bool aBigEndian) {
    TUTF16Fit fit;
    fit.Units = aBytes.size() / 2;
    // The line being read: its units (line ends aside) and delimiters.
    qsizetype lineUnits = 0;
    qsizetype delimiters = 0;
    qsizetype firstLineDelimiters = -1;
    for (qsizetype u = 0; u < fit.Units; ++u) {
        const char16_t unit = UnitAt(aBytes, 2 * u, aBigEndian);
        const unsigned high = unit >> 8;
        fit.LineEndByteHigh = fit.LineEndByteHigh || IsLineEnd(high);
        if (high > 0 && high < 0x20 && high != '\t' && !IsLineEnd(high))
            ++fit.ControlHighUnits;
        if (unit == u'\n' || unit == u'\r') {
            // CR LF ends one line; empty lines say nothing.
            if (unit == u'\r' && u + 1 < fit.Units && UnitAt(aBytes, 2 * (u + 1), aBigEndian) == u'\n')
                continue;
            if (lineUnits > 0) {
                if (firstLineDelimiters < 0)
                    firstLineDelimiters = delimiters;
                fit.LinesAgree = fit.LinesAgree && delimiters > 0 && delimiters == firstLineDelimiters &&
                                 lineUnits <= TUTF16Fit::kLongestLine;
                ++fit.Lines;
            }
            lineUnits = 0;
            delimiters = 0;
            continue;
        }
        ++lineUnits;
        if (QChar::isHighSurrogate(unit)) {
            if (u + 1 == fit.Units) // cut off by the end of the sample
                break;
            if (QChar::isLowSurrogate(UnitAt(aBytes, 2 * (u + 1), aBigEndian)))
                ++u;
            else
                ++fit.NoText;
        } else if (QChar::isLowSurrogate(unit) || IsNoText(unit)) {
            ++fit.NoText;
            if (unit == 0)
                ++fit.NulUnits;
        } else if (IsFieldDelimiter(unit)) {
            ++delimiters;
        }
    }
    return fit;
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
    if (bom.Found) {
        probe.Unicode = true;
        probe.Encoding = bom.Encoding;
    } else {
        qsizetype zerosEven = 0, zerosOdd = 0;
        for (qsizetype i = 0; i < head.size(); ++i)
            if (head[i] == 0)
                ++(i % 2 ? zerosOdd : zerosEven);
        const qsizetype units = head.size() / 2;
        if (zerosEven + zerosOdd > 0) {
            const TUTF16Fit le = FitsUTF16(head, false);
            const TUTF16Fit be = FitsUTF16(head, true);
            const bool denseLE = LooksLikeUTF16(zerosOdd, zerosEven, units);
            const bool denseBE = LooksLikeUTF16(zerosEven, zerosOdd, units);
            // Sparse text: the order that puts more zeros in the high bytes
            // (一, U+4E00, has one in the low byte).
            const bool isLE =
                denseLE ? le.DecodesAsText() : !denseBE && zerosOdd > zerosEven && le.SparseText();
            const bool isBE =
                denseBE ? be.DecodesAsText() : !denseLE && zerosEven > zerosOdd && be.SparseText();
            if (isLE || isBE) {
                probe.Unicode = true;
                probe.Encoding = isLE ? TTextEncoding::UTF16LE : TTextEncoding::UTF16BE;
            }
        }
    }
    probe.ZeroBytes = head.indexOf('\0', start) >= 0;
    return probe;
}

void RefuseIfNotText(const TTextProbe &aProbe, const QString &aFilename, bool aReadAsUTF16) {
    if (aProbe.Empty)
        throw EADEError(
            QStringLiteral("Die Datei \"%1\" ist leer und kann nicht importiert werden.").arg(aFilename));
    if (aProbe.ZeroBytes && !aReadAsUTF16)
        throw EADEError(ZeroBytesMessage(aFilename, 0));
}

QString ZeroBytesMessage(const QString &aFilename, int aLine) {
    const QString where = aLine > 0 ? QStringLiteral(" in Zeile %1").arg(aLine) : QString();
    return QStringLiteral("Die Datei \"%1\" ist keine Textdatei (sie enthält Nullbytes%2) und kann nicht "
                          "importiert werden.")
        .arg(aFilename, where);
}
