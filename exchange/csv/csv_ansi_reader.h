#pragma once

#include "csv/csv_ascii_reader.h"

// Reads a file in the ANSI code page, which is Windows-1252 on every system
// this program runs on (so the byte 80 is the euro sign, not U+0080).
class TCSVAnsiReader : public TCSVASCIIReader {
public:
    TCSVAnsiReader() : TCSVASCIIReader(1252) {}
};
