/*
 * Reads the file a block of bytes at a time and maps each byte through the chosen code page into
 * one character.
 */
#include "csv/csv_ascii_reader.h"

#include "text/single_byte_code_page.h"

TCSVASCIIReader::TCSVASCIIReader(int aCodePage)
    : fEncoding(TSingleByteCodePage::Find(aCodePage)), fBytes(new char[kBlockSize]) {
    // Any other number reads as 1252, so fEncoding can be used without a check.
    if (!fEncoding)
        fEncoding = TSingleByteCodePage::Find(1252);
}

TCSVASCIIReader::~TCSVASCIIReader() = default;

int TCSVASCIIReader::CodePage() const {
    return fEncoding->Number();
}

qsizetype TCSVASCIIReader::Decode(char16_t *aChars) {
    const qsizetype n = ReadBytes(fBytes.get(), kBlockSize);
    fEncoding->Decode(fBytes.get(), n, aChars);
    // One character per byte, so the byte count is the character count; 0 bytes means the end of
    // the data.
    return n;
}
