/*
 * Builds a zip archive in one pass. Small parts are stored as they are, while one large part is
 * deflated in pieces on up to four std::async tasks. The pieces are written strictly in the order
 * they were submitted, and each one is primed with the previous 32 KiB of input, so together they
 * form one raw deflate stream. BeginStream writes a placeholder local header and reserves a stored
 * block for the head. FinishStream fills that block and rewrites the header with the final CRC and
 * sizes, and Finish appends the central directory. AddStored must not come between BeginStream and
 * FinishStream, because its bytes would land inside the streamed part.
 */
#include "excel/zip_package_writer.h"

#include "files/system_error_text.h"
#include "streams/ade_base.h"

#include <algorithm>
#include <limits>
#include <thread>

namespace {

// The fastest level: the sheet's text is repetitive enough that it shrinks
// well at any level, and the higher ones cost several times the time.
constexpr int cLevel = Z_BEST_SPEED;
// This is the largest distance a deflate back-reference can reach, so Submit keeps at most this
// many trailing input bytes as the next dictionary.
constexpr qsizetype cWindowSize = 32768;
constexpr quint32 cLocalHeaderSignature = 0x04034b50;
constexpr quint32 cCentralHeaderSignature = 0x02014b50;
constexpr quint32 cEndSignature = 0x06054b50;
constexpr quint16 cVersion = 20;
constexpr quint16 cStored = 0;
constexpr quint16 cDeflated = 8;
// 1 January 1980, midnight, in the DOS form.
constexpr quint16 cDosTime = 0;
// Day 1 sits in bits 0 to 4, month 1 starts at bit 5, and the year offset from 1980 is 0 in bits 9
// and up, giving 0x0021.
constexpr quint16 cDosDate = (1 << 5) | 1;

// Zip fields are little-endian: 0x1234 is written as 34 12.
void Put16(QByteArray &aOut, quint32 aValue) {
    aOut.append(char(aValue & 0xff));
    aOut.append(char((aValue >> 8) & 0xff));
}

// Only the low 32 bits of aValue are written, low half first.
void Put32(QByteArray &aOut, quint64 aValue) {
    Put16(aOut, quint32(aValue & 0xffff));
    Put16(aOut, quint32((aValue >> 16) & 0xffff));
}

struct TDeflater {
    z_stream Stream{};
    TDeflater() {
        // Negative window bits give raw deflate without zlib's header and checksum, which is the
        // form a zip entry holds; memory level 8 is zlib's default.
        if (deflateInit2(&Stream, cLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) != Z_OK)
            throw std::bad_alloc();
    }
    // Frees zlib's state on every exit from a task, including when deflate throws.
    ~TDeflater() { deflateEnd(&Stream); }
    TDeflater(const TDeflater &) = delete;
    TDeflater &operator=(const TDeflater &) = delete;
};

} // namespace

TZipPackageWriter::TZipPackageWriter(const QString &aFilename, const QString &aDisplayName)
    : fFile(aFilename), fDisplayName(aDisplayName),
      fThreads(std::clamp(std::thread::hardware_concurrency(), 1u, 4u)) {
    if (!fFile.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw EADEError(QStringLiteral("Die Excel-Datei \"%1\" kann nicht angelegt werden: %2")
                            .arg(aDisplayName, FileErrorText(fFile)));
}

TZipPackageWriter::~TZipPackageWriter() {
    // Destroying futures from std::async waits for their tasks, so no task outlives the object;
    // pieces still pending are dropped unwritten.
    fPending.clear();
}

void TZipPackageWriter::Fail(const QString &aReason) const {
    throw EADEError(QStringLiteral("Die Excel-Datei \"%1\" kann nicht geschrieben werden: %2")
                        .arg(fDisplayName, aReason));
}

void TZipPackageWriter::CheckSize(quint64 aSize) const {
    // Zip's 32-bit size and offset fields hold at most 4 GiB minus one byte.
    if (aSize > std::numeric_limits<quint32>::max())
        Fail(QStringLiteral("sie würde größer als 4 GB."));
}

void TZipPackageWriter::Write(const char *aData, qint64 aSize) {
    qint64 written = fFile.write(aData, aSize);
    // A full disk takes part of a write without complaint; writing the rest
    // tells why.
    if (written >= 0 && written < aSize) {
        // If this second write returns -1, written becomes negative and the check below raises
        // with the file's error text.
        const qint64 more = fFile.write(aData + written, aSize - written);
        written = more < 0 ? more : written + more;
    }
    if (written != aSize)
        Fail(FileErrorText(fFile));
    // fOffset advances only on success and stays equal to the file's end, which WriteLocalHeader
    // and WriteAt rely on.
    fOffset += quint64(aSize);
}

void TZipPackageWriter::WriteAt(quint64 aOffset, const QByteArray &aData) {
    // Seeks back to fOffset afterwards, so the next Write appends at the end again; fOffset itself
    // is unchanged.
    if (!fFile.seek(qint64(aOffset)) || fFile.write(aData) != aData.size() || !fFile.seek(qint64(fOffset)))
        Fail(FileErrorText(fFile));
}

// The fields the local and the central header of an entry share, from its
// flags to the length of its name.
void TZipPackageWriter::PutEntryFields(QByteArray &aOut, const TEntry &aEntry) {
    // Flag 0 means no data descriptor follows the data, so the CRC and sizes must be right in the
    // local header itself; FinishStream rewrites it for that reason.
    Put16(aOut, 0); // flags
    Put16(aOut, aEntry.Method);
    Put16(aOut, cDosTime);
    Put16(aOut, cDosDate);
    Put32(aOut, aEntry.Crc);
    Put32(aOut, aEntry.CompressedSize);
    Put32(aOut, aEntry.Size);
    Put16(aOut, quint32(aEntry.Name.size()));
}

void TZipPackageWriter::WriteLocalHeader(const TEntry &aEntry) {
    QByteArray header;
    Put32(header, cLocalHeaderSignature);
    Put16(header, cVersion);
    PutEntryFields(header, aEntry);
    // No extra field, so a header's length depends only on its name, and a rewritten header fits
    // exactly over the old one.
    Put16(header, 0);
    header += aEntry.Name;
    // An entry whose offset lies behind the end already has a header there, and this overwrites it
    // in place.
    if (aEntry.Offset == fOffset)
        Write(header.constData(), header.size());
    else
        WriteAt(aEntry.Offset, header);
}

void TZipPackageWriter::AddStored(const char *aName, const QByteArray &aData) {
    TEntry entry;
    entry.Name = aName;
    entry.Method = cStored;
    entry.Crc = quint32(crc32_z(0, reinterpret_cast<const Bytef *>(aData.constData()), size_t(aData.size())));
    entry.CompressedSize = entry.Size = quint64(aData.size());
    entry.Offset = fOffset;
    WriteLocalHeader(entry);
    Write(aData.constData(), aData.size());
    fEntries.push_back(entry);
}

void TZipPackageWriter::BeginStream(const char *aName, qsizetype aHeadSize) {
    // The head becomes a single stored block, whose length field is 16 bits.
    Q_ASSERT(aHeadSize > 0 && aHeadSize <= 0xffff);
    fStream = TEntry();
    fStream.Name = aName;
    fStream.Method = cDeflated;
    fStream.Offset = fOffset;
    fHeadSize = aHeadSize;
    fWindow.clear();
    WriteLocalHeader(fStream);
    fHeadOffset = fOffset;
    // The head goes in as a stored block of its own: one byte of block
    // header, its length and the length's complement, then the bytes.
    const QByteArray room(5 + aHeadSize, '\0');
    // For a 300-byte head this reserves 305 bytes; a stored block ends on a byte, so the first
    // deflated piece can follow it directly.
    Write(room.constData(), room.size());
    // The reserved block counts as compressed data from the start, and WriteFirstPiece adds each
    // piece to this total.
    fStream.CompressedSize = quint64(room.size());
}

void TZipPackageWriter::AppendStream(std::string &aText) {
    if (aText.empty())
        return;
    // The text is moved into a task, and clearing it leaves the caller an empty string to reuse.
    Submit(std::move(aText), false);
    aText.clear();
}

void TZipPackageWriter::WriteFirstPiece() {
    // get() waits for the oldest task and rethrows anything it threw; taking pieces only from the
    // front keeps their bytes in stream order.
    TPiece piece = fPending.front().get();
    fPending.pop_front();
    Write(piece.Deflated.data(), qint64(piece.Deflated.size()));
    fStream.CompressedSize += piece.Deflated.size();
    // Fold-in starts from 0, the CRC of no bytes, so the result is the CRC of all pieces written
    // so far.
    fStream.Crc = quint32(crc32_combine(fStream.Crc, piece.Crc, z_off_t(piece.Size)));
    fStream.Size += piece.Size;
    // Checked after every piece, so passing 4 GiB raises as soon as it happens rather than at the
    // end.
    CheckSize(fOffset);
    CheckSize(fStream.Size);
}

void TZipPackageWriter::Submit(std::string aText, bool aLast) {
    // Each piece starts from the bytes before it, as one stream would.
    std::string dictionary = std::move(fWindow);
    const size_t keep = std::min(aText.size(), size_t(cWindowSize));
    // fWindow takes up to the last 32 KiB of this piece. With a full 32768-byte old window and a
    // 10000-byte piece, the lines below prepend the old window's last 22768 bytes.
    fWindow.assign(aText, aText.size() - keep, keep);
    if (fWindow.size() < size_t(cWindowSize) && !dictionary.empty())
        fWindow.insert(0, dictionary,
                       dictionary.size() - std::min(dictionary.size(), size_t(cWindowSize) - keep));
    // Draining the oldest pieces first bounds both the number of running threads and the memory
    // held by pending output.
    while (fPending.size() >= fThreads)
        WriteFirstPiece();
    fPending.push_back(std::async(
        std::launch::async, [text = std::move(aText), dictionary = std::move(dictionary), aLast]() {
            TDeflater deflater;
            z_stream &z = deflater.Stream;
            // The reader has already decompressed the preceding bytes, so back-references into
            // them are valid.
            if (!dictionary.empty())
                deflateSetDictionary(&z, reinterpret_cast<const Bytef *>(dictionary.data()),
                                     uInt(dictionary.size()));
            TPiece piece;
            piece.Size = text.size();
            piece.Crc = quint32(crc32_z(0, reinterpret_cast<const Bytef *>(text.data()), text.size()));
            // Starts at zlib's bound plus room for the flush marker; the loop below grows the
            // buffer by 64 KiB whenever it fills.
            piece.Deflated.resize(deflateBound(&z, uLong(text.size())) + 64);
            z.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(text.data()));
            z.avail_in = uInt(text.size());
            z.next_out = reinterpret_cast<Bytef *>(piece.Deflated.data());
            z.avail_out = uInt(piece.Deflated.size());
            // A piece ends on a byte, so that the next one can follow it; only
            // the last one ends the stream.
            const int flush = aLast ? Z_FINISH : Z_SYNC_FLUSH;
            for (;;) {
                if (z.avail_out == 0) {
                    const size_t used = piece.Deflated.size();
                    piece.Deflated.resize(used + 65536);
                    z.next_out = reinterpret_cast<Bytef *>(piece.Deflated.data() + used);
                    z.avail_out = 65536;
                }
                const int result = deflate(&z, flush);
                if (result == Z_STREAM_ERROR)
                    throw std::runtime_error("deflate failed");
                // A full output buffer may leave flush output undelivered, so a non-last piece is
                // done only when all input is taken and some room is left.
                if (aLast ? result == Z_STREAM_END : z.avail_in == 0 && z.avail_out != 0)
                    break;
            }
            piece.Deflated.resize(piece.Deflated.size() - z.avail_out);
            return piece;
        }));
}

void TZipPackageWriter::FinishStream(const QByteArray &aHead) {
    Q_ASSERT(aHead.size() == fHeadSize);
    // The empty last piece only adds the final block that ends the deflate stream.
    Submit(std::string(), true);
    while (!fPending.empty())
        WriteFirstPiece();
    QByteArray block;
    // Block header byte 0 means a stored block that is not the last one.
    block.append('\0');
    Put16(block, quint32(fHeadSize));
    // The length and its one's complement, little-endian; a 300-byte head gives 2C 01, then D3 FE.
    Put16(block, quint32(~fHeadSize & 0xffff));
    block += aHead;
    WriteAt(fHeadOffset, block);
    const uLong headCrc =
        crc32_z(0, reinterpret_cast<const Bytef *>(aHead.constData()), size_t(aHead.size()));
    // The head comes before the streamed bytes, so its CRC goes first and the body's CRC is
    // combined over the body's length.
    fStream.Crc = quint32(crc32_combine(headCrc, fStream.Crc, z_off_t(fStream.Size)));
    fStream.Size += quint64(aHead.size());
    CheckSize(fStream.Size);
    // fStream.Offset now lies behind the end, so this overwrites the placeholder header with the
    // final CRC and sizes.
    WriteLocalHeader(fStream);
    fEntries.push_back(fStream);
}

void TZipPackageWriter::Finish() {
    const quint64 directory = fOffset;
    QByteArray out;
    for (const TEntry &entry : fEntries) {
        Put32(out, cCentralHeaderSignature);
        // cVersion is written both as "version made by" and as "version needed to extract".
        Put16(out, cVersion);
        Put16(out, cVersion);
        PutEntryFields(out, entry);
        Put16(out, 0); // extra field
        Put16(out, 0); // comment
        Put16(out, 0); // disk
        Put16(out, 0); // internal attributes
        Put32(out, 0); // external attributes
        Put32(out, entry.Offset);
        out += entry.Name;
    }
    const qsizetype directorySize = out.size();
    Put32(out, cEndSignature);
    Put16(out, 0);
    Put16(out, 0);
    // Entries on this disk and in total; both fields are 16 bits.
    Put16(out, quint32(fEntries.size()));
    Put16(out, quint32(fEntries.size()));
    Put32(out, quint64(directorySize));
    Put32(out, directory);
    Put16(out, 0);
    Write(out.constData(), out.size());
    CheckSize(fOffset);
    // Buffered bytes may still fail to reach the file, and flush reports that before the close.
    if (!fFile.flush())
        Fail(FileErrorText(fFile));
    fFile.close();
}
