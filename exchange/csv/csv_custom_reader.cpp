/*
 * Holds the file and the block of decoded characters that every concrete reader shares. Open and
 * Close reset the block. PeekChar and ReadChar step through it inline, and when it runs out
 * FillAndPeek asks the subclass's Decode for the next block. Positions count across blocks through
 * fCharBase. Fallback marks noted during Decode are cut to one block's worth, so TakeFallbacks
 * stays a cheap comparison.
 */
#include "csv/csv_custom_reader.h"

#include "files/regular_file.h"
#include "files/system_error_text.h"

TCSVCustomReader::TCSVCustomReader() : fChars(new char16_t[kBlockSize + 2]) {}

TCSVCustomReader::~TCSVCustomReader() = default;

qint64 TCSVCustomReader::Size() const {
    return fFile.isOpen() ? fFile.size() : -1;
}

qint64 TCSVCustomReader::Position() const {
    return fFile.isOpen() ? fFile.pos() : -1;
}

void TCSVCustomReader::SetPosition(qint64 aPosition) {
    if (fFile.isOpen())
        fFile.seek(aPosition);
}

void TCSVCustomReader::ResetBuffer() {
    fCharPos = 0;
    fCharRead = 0;
    fCharBase = 0;
    fFallbacks.clear();
    fFallbackNext = 0;
}

void TCSVCustomReader::Open(const QString &aFilename) {
    // Drops any open file and its buffered characters before the new name is set.
    Close();
    fFile.setFileName(aFilename);
    // Unbuffered: the readers keep their own block, QFile's buffer would only
    // copy every byte once more.
    OpenFile(fFile, QIODevice::ReadOnly | QIODevice::Unbuffered);
    fEOF = false;
    ResetBuffer();
}

void TCSVCustomReader::OpenFile(QFile &aFile, QIODevice::OpenMode aMode) {
    RequireRegularFile(aFile.fileName());
    if (!aFile.open(aMode))
        throw EADEError(QStringLiteral("Datei \"%1\" kann nicht geöffnet werden. %2")
                            .arg(aFile.fileName(), FileErrorText(aFile)));
}

void TCSVCustomReader::Close() {
    fFile.close();
    // Qualified so that a subclass's ResetBuffer override is not called from here.
    TCSVCustomReader::ResetBuffer();
}

qsizetype TCSVCustomReader::ReadBytes(char *aBuffer, qsizetype aMax) {
    if (!fFile.isOpen())
        return 0;
    const qint64 n = fFile.read(aBuffer, aMax);
    // A read error gives -1, which is taken as the end of the data.
    return n > 0 ? static_cast<qsizetype>(n) : 0;
}

void TCSVCustomReader::SkipFallbacks() {
    const qint64 read = CharsRead();
    while (fFallbackNext < fFallbacks.size() && fFallbacks[fFallbackNext] < read)
        ++fFallbackNext;
}

char16_t TCSVCustomReader::FillAndPeek() {
    // Folds the finished block into the base so that CharsRead keeps counting: after a full block
    // of 65536 characters the base grows by 65536.
    fCharBase += fCharPos;
    fCharPos = 0;
    // The block before is read whole: one mark stands for those of its
    // marks not yet taken, so the list holds one block's at most.
    if (!fFallbacks.empty()) {
        const bool untaken = fFallbackNext < fFallbacks.size();
        fFallbacks.clear();
        fFallbackNext = 0;
        if (untaken)
            fFallbacks.push_back(fCharBase - 1);
    }
    fCharRead = fFile.isOpen() ? Decode(fChars.get()) : 0;
    fEOF = fCharRead == 0;
    return fEOF ? EndCode() : fChars[0];
}
