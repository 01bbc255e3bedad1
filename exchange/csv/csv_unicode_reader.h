#pragma once

#include "csv/csv_custom_reader.h"

class TSingleByteCodePage;

enum class TTextEncoding { UTF8, UTF16LE, UTF16BE };

// What the start of a file says about its encoding.
struct TBOMProbe {
    bool Found = false;
    TTextEncoding Encoding = TTextEncoding::UTF8;
    int Length = 0; // bytes of the mark
};

// Reads UTF-8 and UTF-16 files. A byte-order mark at the start decides the
// encoding; without one the encoding given to the constructor is used.
// Characters beyond the basic plane arrive as surrogate pairs, a byte that
// is no part of a valid UTF-8 sequence as its Windows-1252 character (marked
// for TakeFallbacks), and a NUL byte is an ordinary character (the data ends
// only where the file ends).
class TCSVUnicodeReader : public TCSVCustomReader {
public:
    explicit TCSVUnicodeReader(TTextEncoding aEncoding);
    ~TCSVUnicodeReader() override;

    char16_t EndCode() const override { return 0; }
    void Open(const QString &aFilename) override;
    // Empties the buffers and moves back to the first character after the mark.
    void ResetBuffer() override;
    TTextEncoding Encoding() const { return fEncoding; }
    int BOMLength() const { return fBOMLength; }

    // Looks for a mark EF BB BF, FF FE or FE FF at the start of a file.
    // Raises EADEError when the file cannot be opened.
    static TBOMProbe ProbeBOM(const QString &aFilename);
    static TBOMProbe ProbeBOM(const QByteArray &aHead);
    // True when the whole file is valid UTF-8 and holds at least one
    // character outside ASCII (so reading it as UTF-8 makes a difference).
    static bool IsUTF8Text(const QString &aFilename);

protected:
    qsizetype Decode(char16_t *aChars) override;

private:
    // Moves the undecoded rest to the front and reads more; false when the
    // file has nothing more.
    bool Refill();

    TTextEncoding fDefaultEncoding;
    TTextEncoding fEncoding;
    const TSingleByteCodePage *fFallbackCodePage;
    int fBOMLength = 0;
    std::unique_ptr<unsigned char[]> fByteBuffer;
    qsizetype fBytesPos = 0;
    qsizetype fBytesRead = 0;
    bool fFileDone = false;
};
