#pragma once

// The data type of a source column, as the import streams report it and the
// preview table and the store use it.
enum TFieldType {
    ftUnknown,
    ftString,
    ftSmallint,
    ftInteger,
    ftWord,
    ftBoolean,
    ftFloat,
    ftCurrency,
    ftBCD,
    ftDate,
    ftTime,
    ftDateTime,
    ftBytes,
    ftVarBytes,
    ftAutoInc,
    ftBlob,
    ftMemo,
    ftGraphic,
    ftFixedChar,
    ftWideString,
    ftLargeint,
    ftTimeStamp,
    ftFMTBcd,
    ftFixedWideChar,
    ftWideMemo,
    ftLongWord,
    ftShortint,
    ftByte,
    ftExtended,
    ftTimeStampOffset,
    ftSingle,
};

// Types whose values have a fixed size: their field definitions carry no
// size and they are shown 10 characters wide.
constexpr bool IsFixedSizeFieldType(TFieldType aType) {
    switch (aType) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftFloat:
    case ftCurrency:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftAutoInc:
    case ftLargeint:
    case ftTimeStamp:
    case ftLongWord:
    case ftShortint:
    case ftByte:
    case ftExtended:
    case ftTimeStampOffset:
    case ftSingle:
        return true;
    default:
        return false;
    }
}
