#pragma once

#include "streams/field_type.h"

#include <QString>

// One column of a dBase table as the reader found it in the header.
struct TDbfField {
    QString Name;
    char Type = 'C';
    int Length = 0;
    int Decimals = 0;
    // Byte offset inside the record (the deletion mark is byte 0).
    int Offset = 0;
    // Bits of the Visual FoxPro null flags: the value is null, the value is
    // shorter than the field (its length in the last byte); -1 for none.
    int NullBit = -1;
    int VarLengthBit = -1;
    // The type as the import sees it, and its size.
    TFieldType DataType = ftString;
    int Size = 0;
};
