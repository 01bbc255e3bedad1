#pragma once

#include "csv/csv_custom_reader.h"

class TSingleByteCodePage;

// Reads a file in a single-byte code page, one character per byte.
class TCSVASCIIReader : public TCSVCustomReader {
public:
    // aCodePage: 437, 850 or 1252; any other number reads as 1252.
    explicit TCSVASCIIReader(int aCodePage);
    ~TCSVASCIIReader() override;

    char16_t EndCode() const override { return 27; }
    int CodePage() const;

protected:
    qsizetype Decode(char16_t *aChars) override;

private:
    const TSingleByteCodePage *fEncoding;
    std::unique_ptr<char[]> fBytes;
};
