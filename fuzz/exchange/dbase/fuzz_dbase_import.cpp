// dBase tables with their memo file through the dBase import stream. The
// first two bytes of the input (little-endian) give the length of the table;
// the table's bytes follow, and the rest is the memo file, written as both
// ".dbt" and ".fpt" so that every kind of table finds it.
#include "dbase/ade_dbase_stream.h"
#include "input_files.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *aData, std::size_t aSize) {
    if (aSize < 2)
        return 0;
    const std::size_t tableSize = std::min<std::size_t>(aData[0] | (aData[1] << 8), aSize - 2);
    const std::uint8_t *table = aData + 2;
    const std::uint8_t *memo = table + tableSize;
    const std::size_t memoSize = aSize - 2 - tableSize;
    const QString path = WriteFuzzFile(QStringLiteral("fuzz.dbf"), table, tableSize);
    WriteFuzzFile(QStringLiteral("fuzz.dbt"), memo, memoSize);
    WriteFuzzFile(QStringLiteral("fuzz.fpt"), memo, memoSize);
    auto stream = TImportStream::Create<TADEDBASEStream>();
    ReadEveryValue(*stream, FuzzFileItem(path));
    return 0;
}
