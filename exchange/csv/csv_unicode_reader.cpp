#include "csv/csv_unicode_reader.h"

#include "text/single_byte_code_page.h"

namespace {

// Length of the strictly valid UTF-8 sequence at p (aAvail bytes there), or
// 0 when the bytes are no such sequence (also when it is cut off).
inline int UTF8SequenceLength(const unsigned char *p, qsizetype aAvail) {
    const unsigned char b = p[0];
    if (b < 0x80)
        return 1;
    int len;
    unsigned char lo = 0x80, hi = 0xBF; // allowed range of the second byte
    if (b >= 0xC2 && b <= 0xDF)
        len = 2;
    else if (b >= 0xE0 && b <= 0xEF) {
        len = 3;
        if (b == 0xE0)
            lo = 0xA0; // no overlong forms
        else if (b == 0xED)
            hi = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        len = 4;
        if (b == 0xF0)
            lo = 0x90;
        else if (b == 0xF4)
            hi = 0x8F; // nothing beyond U+10FFFF
    } else
        return 0;
    if (aAvail < len || p[1] < lo || p[1] > hi)
        return 0;
    for (int i = 2; i < len; ++i)
        if ((p[i] & 0xC0) != 0x80)
            return 0;
    return len;
}

} // namespace

TCSVUnicodeReader::TCSVUnicodeReader(TTextEncoding aEncoding)
    : fDefaultEncoding(aEncoding), fEncoding(aEncoding), fFallbackCodePage(TSingleByteCodePage::Find(1252)),
      fByteBuffer(new unsigned char[kBlockSize]) {}

TCSVUnicodeReader::~TCSVUnicodeReader() = default;

TBOMProbe TCSVUnicodeReader::ProbeBOM(const QString &aFilename) {
    QFile file(aFilename);
    OpenFile(file);
    return ProbeBOM(file.read(1024));
}

TBOMProbe TCSVUnicodeReader::ProbeBOM(const QByteArray &aHead) {
    TBOMProbe probe;
    if (aHead.startsWith("\xEF\xBB\xBF"))
        probe = {true, TTextEncoding::UTF8, 3};
    else if (aHead.startsWith("\xFF\xFE"))
        probe = {true, TTextEncoding::UTF16LE, 2};
    else if (aHead.startsWith("\xFE\xFF"))
        probe = {true, TTextEncoding::UTF16BE, 2};
    return probe;
}

bool TCSVUnicodeReader::IsUTF8Text(const QString &aFilename) {
    QFile file(aFilename);
    OpenFile(file);
    std::unique_ptr<unsigned char[]> buffer(new unsigned char[kBlockSize]);
    qsizetype have = 0; // bytes in the buffer, a cut-off sequence kept at the front
    bool multiByte = false;
    for (;;) {
        const qint64 n = file.read(reinterpret_cast<char *>(buffer.get()) + have, kBlockSize - have);
        const bool last = n <= 0;
        have += n > 0 ? n : 0;
        qsizetype i = 0;
        while (i < have) {
            if (buffer[i] < 0x80) {
                ++i;
                continue;
            }
            const int len = UTF8SequenceLength(buffer.get() + i, have - i);
            if (len == 0) {
                if (!last && have - i < 4)
                    break; // possibly cut at the block end: read on
                return false;
            }
            multiByte = true;
            i += len;
        }
        if (last)
            return multiByte;
        std::copy(buffer.get() + i, buffer.get() + have, buffer.get());
        have -= i;
    }
}

void TCSVUnicodeReader::Open(const QString &aFilename) {
    const TBOMProbe probe = ProbeBOM(aFilename);
    TCSVCustomReader::Open(aFilename);
    fEncoding = probe.Found ? probe.Encoding : fDefaultEncoding;
    fBOMLength = probe.Length;
    ResetBuffer();
}

void TCSVUnicodeReader::ResetBuffer() {
    TCSVCustomReader::ResetBuffer();
    fBytesPos = 0;
    fBytesRead = 0;
    fFileDone = false;
    SetPosition(fBOMLength);
}

bool TCSVUnicodeReader::Refill() {
    if (fFileDone)
        return false;
    const qsizetype rest = fBytesRead - fBytesPos;
    std::copy(fByteBuffer.get() + fBytesPos, fByteBuffer.get() + fBytesRead, fByteBuffer.get());
    fBytesPos = 0;
    fBytesRead = rest;
    const qsizetype n = ReadBytes(reinterpret_cast<char *>(fByteBuffer.get()) + rest, kBlockSize - rest);
    fBytesRead += n;
    if (n == 0)
        fFileDone = true;
    return n > 0;
}

qsizetype TCSVUnicodeReader::Decode(char16_t *aChars) {
    // A sequence is at most 4 bytes long: with fewer left, the block is
    // topped up from the file first, so no character is cut at a block end.
    qsizetype produced = 0;
    const qsizetype capacity = kBlockSize; // room for a surrogate pair beyond it
    const unsigned char *bytes = fByteBuffer.get();
    while (produced < capacity) {
        qsizetype avail = fBytesRead - fBytesPos;
        if (avail < 4 && !fFileDone) {
            Refill();
            continue;
        }
        if (avail == 0)
            break;
        if (fEncoding == TTextEncoding::UTF8) {
            // ASCII runs need no checks beyond the buffer end.
            const qsizetype stop = fBytesPos + std::min(avail, capacity - produced);
            while (fBytesPos < stop && bytes[fBytesPos] < 0x80)
                aChars[produced++] = bytes[fBytesPos++];
            avail = fBytesRead - fBytesPos;
            if (produced >= capacity || avail == 0 || (avail < 4 && !fFileDone))
                continue;
            const unsigned char *p = bytes + fBytesPos;
            const int len = UTF8SequenceLength(p, avail);
            switch (len) {
            case 0:
                // Most likely a list appended to by a program writing
                // Windows-1252: the byte is read as that code page's character.
                aChars[produced] = fFallbackCodePage->ToUnicode(*p);
                NoteFallback(produced++);
                fBytesPos += 1;
                break;
            case 2:
                aChars[produced++] = static_cast<char16_t>(((p[0] & 0x1F) << 6) | (p[1] & 0x3F));
                break;
            case 3:
                aChars[produced++] =
                    static_cast<char16_t>(((p[0] & 0x0F) << 12) | ((p[1] & 0x3F) << 6) | (p[2] & 0x3F));
                break;
            default: {
                const char32_t cp =
                    ((p[0] & 0x07u) << 18) | ((p[1] & 0x3Fu) << 12) | ((p[2] & 0x3Fu) << 6) | (p[3] & 0x3Fu);
                aChars[produced++] = static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10));
                aChars[produced++] = static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF));
                break;
            }
            }
            if (len > 1)
                fBytesPos += len;
        } else {
            if (avail < 2) {
                fBytesPos = fBytesRead; // an odd last byte is no character
                break;
            }
            const qsizetype pairs = std::min(avail / 2, capacity - produced);
            const unsigned char *p = bytes + fBytesPos;
            if (fEncoding == TTextEncoding::UTF16LE)
                for (qsizetype i = 0; i < pairs; ++i)
                    aChars[produced++] = static_cast<char16_t>(p[2 * i] | (p[2 * i + 1] << 8));
            else
                for (qsizetype i = 0; i < pairs; ++i)
                    aChars[produced++] = static_cast<char16_t>((p[2 * i] << 8) | p[2 * i + 1]);
            fBytesPos += 2 * pairs;
        }
    }
    return produced;
}
