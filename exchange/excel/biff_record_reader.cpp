/*
 * Reads BIFF records from a workbook stream held in memory. TBiffStreamCursor walks the stream
 * header by header and gives each record to a TBiffRecordReader as segments: the record's body,
 * then the bodies of the CONTINUE records right after it. The reader takes little-endian values
 * and strings across these segments, with fSegment and fPos as its position. Any read past the
 * last segment raises EBiffDamaged.
 */
#include "excel/biff_record_reader.h"

#include "excel/biff_record_ids.h"

#include "text/single_byte_code_page.h"

#include <QtEndian>

#include <cstring>

namespace {

// A record header is a 16-bit id followed by a 16-bit body length.
constexpr qsizetype cHeaderSize = 4;

} // namespace

// The bytes left in the whole record: the sizes of the current and later segments, minus what was
// read of the current one.
qsizetype TBiffRecordReader::Remaining() const {
    qsizetype rest = 0;
    for (size_t i = fSegment; i < fSegments.size(); ++i)
        rest += fSegments[i].Size;
    return rest - fPos;
}

// At the last segment the position is left unchanged and false is returned, so each caller decides
// whether running out is damage.
bool TBiffRecordReader::NextSegment() {
    if (fSegment + 1 >= fSegments.size())
        return false;
    ++fSegment;
    fPos = 0;
    return true;
}

const uchar *TBiffRecordReader::Take(qsizetype aCount) {
    // Fixed-size values never straddle a CONTINUE boundary in files Excel
    // writes; one that would is treated as damage.
    while (fSegment < fSegments.size() && fPos == fSegments[fSegment].Size && NextSegment()) {
    }
    // Raises when all segments are used up or the value would cross the segment's end. With 1 byte
    // left, a 2-byte read raises rather than joining bytes from two segments.
    if (fSegment >= fSegments.size() || aCount > fSegments[fSegment].Size - fPos)
        throw EBiffDamaged();
    const uchar *p = fSegments[fSegment].Data + fPos;
    fPos += aCount;
    return p;
}

quint8 TBiffRecordReader::ReadU8() {
    return *Take(1);
}

quint16 TBiffRecordReader::ReadU16() {
    return qFromLittleEndian<quint16>(Take(2));
}

quint32 TBiffRecordReader::ReadU32() {
    return qFromLittleEndian<quint32>(Take(4));
}

double TBiffRecordReader::ReadDouble() {
    // The eight little-endian bytes hold the bits of an IEEE double, and memcpy reinterprets them
    // as one.
    const quint64 bits = qFromLittleEndian<quint64>(Take(8));
    double value;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

void TBiffRecordReader::Skip(qsizetype aCount) {
    // Skipped blocks (rich text runs, phonetic data) may run over CONTINUE
    // boundaries without a flags byte.
    while (aCount > 0) {
        if (fSegment >= fSegments.size())
            throw EBiffDamaged();
        // here is at most what the current segment still holds. Skipping 10 bytes with 4 left
        // takes 4 here and 6 from the next segment.
        const qsizetype here = std::min(aCount, fSegments[fSegment].Size - fPos);
        fPos += here;
        aCount -= here;
        if (aCount > 0 && !NextSegment())
            throw EBiffDamaged();
    }
}

void TBiffRecordReader::ReadUnicode(bool aLongLength, QString &aText) {
    // A string header is a character count of 8 or 16 bits and a flags byte. Bit 0 means wide
    // characters. Bits 3 and 2 add a rich-text run count and a phonetic size, both of which come
    // before the characters.
    qsizetype count = aLongLength ? ReadU16() : ReadU8();
    const quint8 flags = ReadU8();
    const qsizetype runs = (flags & 0x08) ? ReadU16() : 0;
    const qsizetype phonetic = (flags & 0x04) ? ReadU32() : 0;
    bool wide = flags & 0x01;
    // Never more characters than bytes are left: a hostile count cannot
    // make a large allocation.
    if (count > Remaining())
        throw EBiffDamaged();
    aText.resize(count);
    char16_t *out = reinterpret_cast<char16_t *>(aText.data());
    while (count > 0) {
        if (fSegment >= fSegments.size())
            throw EBiffDamaged();
        // A CONTINUE segment starts with its own flags byte, whose bit 0 sets the width of the
        // characters still to come. One string may therefore switch between 8-bit and 16-bit
        // characters part-way through.
        if (fPos == fSegments[fSegment].Size) {
            if (!NextSegment())
                throw EBiffDamaged();
            wide = ReadU8() & 0x01;
            continue;
        }
        const qsizetype avail = fSegments[fSegment].Size - fPos;
        const uchar *p = fSegments[fSegment].Data + fPos;
        if (wide) {
            const qsizetype n = std::min(count, avail / 2);
            // A wide segment with one odd byte left gives n of 0, and without this raise the loop
            // would never advance.
            if (n == 0)
                throw EBiffDamaged();
            for (qsizetype i = 0; i < n; ++i)
                out[i] = qFromLittleEndian<quint16>(p + 2 * i);
            fPos += 2 * n;
            out += n;
            count -= n;
        } else {
            const qsizetype n = std::min(count, avail);
            for (qsizetype i = 0; i < n; ++i)
                out[i] = p[i];
            fPos += n;
            out += n;
            count -= n;
        }
    }
    // Each rich-text run takes 4 bytes. The runs and the phonetic block follow the characters and
    // are skipped.
    Skip(4 * runs + phonetic);
}

void TBiffRecordReader::ReadByteString(bool aLongLength, const TSingleByteCodePage &aCodePage,
                                       QString &aText) {
    const qsizetype count = aLongLength ? ReadU16() : ReadU8();
    // A byte string has no flags and no continuation, so Take raises unless all count bytes lie in
    // the current segment. aCodePage then decodes them.
    const uchar *p = Take(count);
    aText.resize(count);
    aCodePage.Decode(reinterpret_cast<const char *>(p), count, reinterpret_cast<char16_t *>(aText.data()));
}

void TBiffStreamCursor::Seek(qsizetype aOffset) {
    // Seeking to exactly fSize is allowed, and Next then returns false.
    if (aOffset < 0 || aOffset > fSize)
        throw EBiffDamaged();
    fPos = aOffset;
}

bool TBiffStreamCursor::Next(TBiffRecordReader &aRecord) {
    // Fewer bytes left than a header needs end the stream without error.
    if (fSize - fPos < cHeaderSize)
        return false;
    auto header = [this](quint16 &aId, qsizetype &aLength) {
        aId = qFromLittleEndian<quint16>(fData + fPos);
        aLength = qFromLittleEndian<quint16>(fData + fPos + 2);
        // A length that reaches past the stream raises: for example, 100 bytes left after the
        // header and a length of 200.
        if (aLength > fSize - fPos - cHeaderSize)
            throw EBiffDamaged();
    };
    quint16 id;
    qsizetype length;
    header(id, length);
    // The reader is reused: its old segments are cleared and its position set to the start of the
    // first segment.
    aRecord.fId = id;
    aRecord.fSegments.clear();
    aRecord.fSegment = 0;
    aRecord.fPos = 0;
    aRecord.fSegments.push_back({fData + fPos + cHeaderSize, length});
    fPos += cHeaderSize + length;
    // Each CONTINUE record directly after this one joins it as a further segment, so the caller
    // sees one record. The cursor ends past the last of them.
    while (fSize - fPos >= cHeaderSize && qFromLittleEndian<quint16>(fData + fPos) == rtContinue) {
        header(id, length);
        aRecord.fSegments.push_back({fData + fPos + cHeaderSize, length});
        fPos += cHeaderSize + length;
    }
    return true;
}
