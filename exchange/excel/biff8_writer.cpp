#include "excel/biff8_writer.h"

#include "excel/biff_record_ids.h"

#include "excel/gsf_object.h"
#include "files/file_write.h"
#include "files/system_error_text.h"
#include "streams/ade_base.h"

#include <QtEndian>

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <cmath>
#include <cstring>

namespace {

// The most bytes a record body holds; longer ones continue in CONTINUE records.
constexpr int cMaxRecordData = 8224;
// The cell XF: the general format of the default style.
constexpr quint16 cCellXF = 15;

void PutU8(QByteArray &aOut, quint8 aValue) {
    aOut.append(static_cast<char>(aValue));
}

void PutU16(QByteArray &aOut, quint16 aValue) {
    char bytes[2];
    qToLittleEndian(aValue, bytes);
    aOut.append(bytes, 2);
}

void PutU32(QByteArray &aOut, quint32 aValue) {
    char bytes[4];
    qToLittleEndian(aValue, bytes);
    aOut.append(bytes, 4);
}

void PutDouble(QByteArray &aOut, double aValue) {
    quint64 bits;
    std::memcpy(&bits, &aValue, sizeof bits);
    char bytes[8];
    qToLittleEndian(bits, bytes);
    aOut.append(bytes, 8);
}

void PutRecord(QByteArray &aOut, quint16 aId, const QByteArray &aBody) {
    PutU16(aOut, aId);
    PutU16(aOut, static_cast<quint16>(aBody.size()));
    aOut.append(aBody);
}

bool Compressible(const QString &aText) {
    for (QChar c : aText)
        if (c.unicode() > 0xFF)
            return false;
    return true;
}

void PutChars(QByteArray &aOut, QStringView aText, bool aCompressed) {
    for (QChar c : aText) {
        if (aCompressed)
            PutU8(aOut, static_cast<quint8>(c.unicode()));
        else
            PutU16(aOut, c.unicode());
    }
}

// A string with an 8-bit length, as in FONT and BOUNDSHEET.
void PutShortString(QByteArray &aOut, const QString &aText) {
    const bool compressed = Compressible(aText);
    PutU8(aOut, static_cast<quint8>(aText.size()));
    PutU8(aOut, compressed ? 0 : 1);
    PutChars(aOut, aText, compressed);
}

QByteArray BOF(quint16 aType) {
    QByteArray body;
    PutU16(body, 0x0600);
    PutU16(body, aType);
    PutU16(body, 0x0DBB); // build and year of the Excel 97 that wrote it
    PutU16(body, 0x07CC);
    PutU32(body, 0x00000041);
    PutU32(body, 0x00000006);
    return body;
}

// Appends a record that may grow past one record's size: Continue closes
// the current record and opens a CONTINUE record.
class TLongRecord {
public:
    TLongRecord(QByteArray &aOut, quint16 aId) : fOut(aOut) { Begin(aId); }
    ~TLongRecord() { End(); }

    int Free() const { return cMaxRecordData - static_cast<int>(fOut.size() - fBodyStart); }
    // Offset of the write position from the start of the current record's header.
    int OffsetInRecord() const { return static_cast<int>(fOut.size() - fBodyStart + 4); }
    void Continue() {
        End();
        Begin(rtContinue);
    }

private:
    void Begin(quint16 aId) {
        PutU16(fOut, aId);
        PutU16(fOut, 0);
        fBodyStart = fOut.size();
    }
    void End() {
        qToLittleEndian(static_cast<quint16>(fOut.size() - fBodyStart), fOut.data() + fBodyStart - 2);
    }

    QByteArray &fOut;
    qsizetype fBodyStart = 0;
};

} // namespace

void TBiff8Writer::CellHeader(quint16 aId, quint16 aLength, int aRow, int aCol) {
    PutU16(fCells, aId);
    PutU16(fCells, aLength);
    PutU16(fCells, static_cast<quint16>(aRow));
    PutU16(fCells, static_cast<quint16>(aCol));
    PutU16(fCells, cCellXF);
    fLastRow = std::max(fLastRow, aRow);
    fLastCol = std::max(fLastCol, aCol);
}

void TBiff8Writer::WriteText(int aRow, int aCol, QStringView aText) {
    // The key in a reused string: only a text not seen before makes one.
    fKey.resize(0);
    fKey += aText;
    auto it = fStringIndex.constFind(fKey);
    if (it == fStringIndex.constEnd()) {
        const QString text(fKey);
        it = fStringIndex.insert(text, static_cast<quint32>(fStrings.size()));
        fStrings.push_back(text);
    }
    ++fStringRefs;
    CellHeader(rtLabelSST, 10, aRow, aCol);
    PutU32(fCells, it.value());
}

void TBiff8Writer::WriteNumber(int aRow, int aCol, double aValue) {
    // Whole numbers of 30 bits fit an RK value.
    if (aValue == std::trunc(aValue) && aValue >= -(1 << 29) && aValue < (1 << 29)) {
        CellHeader(rtRK, 10, aRow, aCol);
        PutU32(fCells, (static_cast<quint32>(static_cast<qint32>(aValue)) << 2) | 0x02);
        return;
    }
    CellHeader(rtNumber, 14, aRow, aCol);
    PutDouble(fCells, aValue);
}

QByteArray TBiff8Writer::Globals(qsizetype &aSheetOffsetAt) const {
    QByteArray out;
    PutRecord(out, rtBOF, BOF(0x0005));
    {
        QByteArray body;
        PutU16(body, 1200); // UTF-16: BIFF8 texts are Unicode
        PutRecord(out, rtCodePage, body);
    }
    {
        QByteArray body;
        for (quint16 v : {0, 0, 0x25BC, 0x1572, 0x0038, 0, 0, 1, 0x0258})
            PutU16(body, v);
        PutRecord(out, rtWindow1, body);
    }
    // Font 4 does not exist in the format: five records make fonts 0 to 3 and 5.
    for (int i = 0; i < 5; ++i) {
        QByteArray body;
        for (quint16 v : {200, 0, 0x7FFF, 400, 0})
            PutU16(body, v);
        for (quint8 v : {0, 0, 0, 0})
            PutU8(body, v);
        PutShortString(body, QStringLiteral("Arial"));
        PutRecord(out, rtFont, body);
    }
    // Fifteen style XFs and the one cell XF every cell uses.
    static const quint8 cStyleXF[20] = {0, 0, 0, 0, 0xF5, 0xFF, 0x20, 0, 0,    0xF4,
                                        0, 0, 0, 0, 0,    0,    0,    0, 0xC0, 0x20};
    static const quint8 cCellXFBytes[20] = {0, 0, 0, 0, 0x01, 0, 0x20, 0, 0,    0,
                                            0, 0, 0, 0, 0,    0, 0,    0, 0xC0, 0x20};
    for (int i = 0; i < 16; ++i)
        PutRecord(out, rtXF,
                  QByteArray(reinterpret_cast<const char *>(i < 15 ? cStyleXF : cCellXFBytes), 20));
    {
        QByteArray body;
        PutU16(body, 0x8000);
        PutU8(body, 0);
        PutU8(body, 0xFF);
        PutRecord(out, rtStyle, body);
    }
    {
        QByteArray body;
        PutU32(body, 0);
        PutU8(body, 0);
        PutU8(body, 0);
        PutShortString(body, QStringLiteral("Tabelle1"));
        aSheetOffsetAt = out.size() + 4;
        PutRecord(out, rtBoundSheet, body);
    }

    // SST: a string's header and first character never part; characters
    // that run into a CONTINUE record follow its flags byte there.
    const int perBucket = std::max<int>(8, static_cast<int>((fStrings.size() + 127) / 128));
    std::vector<std::pair<quint32, quint16>> buckets;
    {
        TLongRecord sst(out, rtSST);
        PutU32(out, fStringRefs);
        PutU32(out, static_cast<quint32>(fStrings.size()));
        for (size_t i = 0; i < fStrings.size(); ++i) {
            const QString &text = fStrings[i];
            const bool compressed = Compressible(text);
            const int charSize = compressed ? 1 : 2;
            if (sst.Free() < 3 + (text.isEmpty() ? 0 : charSize))
                sst.Continue();
            if (i % perBucket == 0)
                buckets.emplace_back(static_cast<quint32>(out.size()),
                                     static_cast<quint16>(sst.OffsetInRecord()));
            PutU16(out, static_cast<quint16>(text.size()));
            PutU8(out, compressed ? 0 : 1);
            QStringView rest(text);
            while (!rest.isEmpty()) {
                if (sst.Free() < charSize) {
                    sst.Continue();
                    PutU8(out, compressed ? 0 : 1);
                }
                const qsizetype n = std::min<qsizetype>(rest.size(), sst.Free() / charSize);
                PutChars(out, rest.first(n), compressed);
                rest = rest.sliced(n);
            }
        }
    }
    {
        QByteArray body;
        PutU16(body, static_cast<quint16>(perBucket));
        for (const auto &[position, offset] : buckets) {
            PutU32(body, position);
            PutU16(body, offset);
            PutU16(body, 0);
        }
        PutRecord(out, rtExtSST, body);
    }
    PutRecord(out, rtEOF, QByteArray());
    return out;
}

QByteArray TBiff8Writer::Sheet() const {
    QByteArray out;
    out.reserve(fCells.size() + 128);
    PutRecord(out, rtBOF, BOF(0x0010));
    {
        QByteArray body;
        PutU32(body, 0);
        PutU32(body, static_cast<quint32>(fLastRow + 1));
        PutU16(body, 0);
        PutU16(body, static_cast<quint16>(fLastCol + 1));
        PutU16(body, 0);
        PutRecord(out, rtDimensions, body);
    }
    out.append(fCells);
    {
        QByteArray body;
        for (quint16 v : {0x06B6, 0, 0, 0x40, 0, 0, 0, 0, 0})
            PutU16(body, v);
        PutRecord(out, rtWindow2, body);
    }
    PutRecord(out, rtEOF, QByteArray());
    return out;
}

QByteArray TBiff8Writer::WorkbookStream() const {
    qsizetype offsetAt = 0;
    QByteArray stream = Globals(offsetAt);
    qToLittleEndian(static_cast<quint32>(stream.size()), stream.data() + offsetAt);
    return stream + Sheet();
}

void TBiff8Writer::Save() {
    static const bool initialised = [] {
        gsf_init();
        return true;
    }();
    Q_UNUSED(initialised);

    // A stream below 4096 bytes would go into the OLE2 mini stream, which not
    // every reader of workbooks accepts; zeros after the last EOF are never read.
    QByteArray stream = WorkbookStream();
    if (stream.size() < 4096)
        stream.append(4096 - stream.size(), '\0');
    // The OLE2 file is built in memory and written here, so that a failure
    // keeps the system's reason.
    TGsfPtr<GsfOutput> sink(gsf_output_memory_new());
    TGsfPtr<GsfOutfile> ole(gsf_outfile_msole_new(sink.get()));
    TGsfPtr<GsfOutput> workbook(gsf_outfile_new_child(GSF_OUTFILE(ole.get()), "Workbook", FALSE));
    const bool built = workbook &&
                       gsf_output_write(workbook.get(), static_cast<size_t>(stream.size()),
                                        reinterpret_cast<const guint8 *>(stream.constData())) &&
                       gsf_output_close(workbook.get()) && gsf_output_close(GSF_OUTPUT(ole.get()));
    auto fail = [this](const QString &aReason) {
        throw EADEError(QStringLiteral("Die Excel-Datei \"%1\" kann nicht geschrieben werden: %2")
                            .arg(fShownName, aReason));
    };
    // Memory is all that building it in memory can run out of.
    if (!built)
        fail(QStringLiteral("Es ist nicht genug Arbeitsspeicher frei."));
    const QByteArrayView file(
        reinterpret_cast<const char *>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(sink.get()))),
        qsizetype(gsf_output_size(sink.get())));
    if (const int error = WriteWholeFile(fFilename, file))
        fail(SystemErrorText(error));
}
