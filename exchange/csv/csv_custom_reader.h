#pragma once

#include "streams/ade_base.h"

#include <QFile>
#include <QString>

#include <memory>
#include <vector>

// A forward reader of characters from one file, whatever its encoding. The
// record parser reads one character at a time, so reading a character is an
// inline step through a buffer of decoded characters; only refilling that
// buffer goes through the concrete reader.
class TCSVCustomReader : public TADEBaseObject {
public:
    // Files are read in blocks of this many bytes.
    static constexpr qsizetype kBlockSize = 65536;

    TCSVCustomReader();
    ~TCSVCustomReader() override;
    TCSVCustomReader(const TCSVCustomReader &) = delete;
    TCSVCustomReader &operator=(const TCSVCustomReader &) = delete;

    // True once a read found no more data; false again when a read delivers
    // a character.
    bool Eof() const { return fEOF; }
    // The file size in bytes, -1 when no file is open.
    qint64 Size() const;
    // The byte position of the underlying file (blocks are read ahead), -1
    // when no file is open; setting it does nothing then.
    qint64 Position() const;
    void SetPosition(qint64 aPosition);
    // Empties the buffers; the next read starts at the current file position.
    virtual void ResetBuffer();
    // Opens the file read-only (closing a previous one); reading starts at
    // its first character. Raises EADEError when the file cannot be opened.
    virtual void Open(const QString &aFilename);
    void Close();
    // Opens a file for reading; raises EADEError with the file name and the
    // system's reason when that fails.
    static void OpenFile(QFile &aFile, QIODevice::OpenMode aMode = QIODevice::ReadOnly);

    // The next character without consuming it; at the end of the data the
    // reader's end code with Eof() true.
    char16_t PeekChar() {
        if (fCharPos < fCharRead)
            return fChars[fCharPos];
        return FillAndPeek();
    }
    char16_t ReadChar() {
        if (fCharPos < fCharRead)
            return fChars[fCharPos++];
        const char16_t c = FillAndPeek();
        if (!fEOF)
            ++fCharPos;
        return c;
    }

    // Characters delivered since the file was opened or the buffer reset;
    // kept per block, so reading a character costs nothing more.
    qint64 CharsRead() const { return fCharBase + fCharPos; }

    // True when a character read since the last call (or the last reset)
    // was one the reader put in for bytes its encoding has no place for.
    // Meant for each line end: on clean text it costs one comparison.
    bool TakeFallbacks() {
        if (fFallbackNext == fFallbacks.size() || fFallbacks[fFallbackNext] >= CharsRead())
            return false;
        SkipFallbacks();
        return true;
    }

    // The character code delivered at the end of the data (27 for the
    // single-byte readers, 0 for the Unicode reader).
    virtual char16_t EndCode() const = 0;

protected:
    // Decodes the next characters of the file into aChars (room for at least
    // kBlockSize + 2); returns their number, 0 at the end of the data.
    virtual qsizetype Decode(char16_t *aChars) = 0;
    // Reads raw bytes from the file; the number read, 0 at its end.
    qsizetype ReadBytes(char *aBuffer, qsizetype aMax);
    bool IsOpen() const { return fFile.isOpen(); }
    // Marks character aIndex of the block Decode is filling as put in for
    // bytes the encoding has no place for.
    void NoteFallback(qsizetype aIndex) { fFallbacks.push_back(fCharBase + aIndex); }

private:
    char16_t FillAndPeek();
    void SkipFallbacks();

    QFile fFile;
    std::unique_ptr<char16_t[]> fChars;
    qsizetype fCharPos = 0;
    qsizetype fCharRead = 0;
    qint64 fCharBase = 0;
    bool fEOF = false;
    // Positions (counted as CharsRead counts) of the characters marked by
    // NoteFallback; those before fFallbackNext are taken.
    std::vector<qint64> fFallbacks;
    std::size_t fFallbackNext = 0;
};
