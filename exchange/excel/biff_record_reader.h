#pragma once

#include <QString>
#include <QtGlobal>

#include <vector>

class TSingleByteCodePage;

// The byte layout of a workbook stream as it is read: records of a 16-bit id
// and a 16-bit length, a long record continued in CONTINUE records. Every
// read is bounds-checked; a read past the end raises EBiffDamaged, which the
// workbook turns into the user's message.
struct EBiffDamaged {};

// One record with the CONTINUE records that follow it, read as one run of
// bytes. A string whose characters cross into a CONTINUE record restarts
// there with a flags byte; ReadUnicode knows that, the plain reads do not.
class TBiffRecordReader {
public:
    TBiffRecordReader() = default;

    quint16 Id() const { return fId; }
    // Bytes of the record body itself (without its CONTINUE records).
    qsizetype Size() const { return fSegments.empty() ? 0 : fSegments.front().Size; }
    qsizetype Remaining() const;

    quint8 ReadU8();
    quint16 ReadU16();
    quint32 ReadU32();
    double ReadDouble();
    void Skip(qsizetype aCount);

    // A BIFF8 string: character count (8 or 16 bits), flags, optional rich
    // text runs and phonetic block, then the characters, compressed (one byte
    // each, U+0000 to U+00FF) or UTF-16LE.
    void ReadUnicode(bool aLongLength, QString &aText);
    // A BIFF5 string: byte count (8 or 16 bits), bytes in the workbook's code page.
    void ReadByteString(bool aLongLength, const TSingleByteCodePage &aCodePage, QString &aText);

private:
    friend class TBiffStreamCursor;
    struct TSegment {
        const uchar *Data;
        qsizetype Size;
    };

    const uchar *Take(qsizetype aCount);
    // Moves to the next CONTINUE record; false when there is none.
    bool NextSegment();

    quint16 fId = 0;
    std::vector<TSegment> fSegments;
    size_t fSegment = 0;
    qsizetype fPos = 0;
};

// Walks the records of a workbook stream from an offset.
class TBiffStreamCursor {
public:
    TBiffStreamCursor(const uchar *aData, qsizetype aSize) : fData(aData), fSize(aSize) {}

    // Positions on the record at that stream offset; raises EBiffDamaged
    // when the offset lies outside the stream.
    void Seek(qsizetype aOffset);
    // Reads the next record with its CONTINUE records into aRecord; false
    // at the end of the stream. A record longer than the stream raises.
    bool Next(TBiffRecordReader &aRecord);

private:
    const uchar *fData;
    qsizetype fSize;
    qsizetype fPos = 0;
};
