// Reading the rows of a dBase table allocates nothing per row once the first
// row has given the values their buffers: text, numbers, dates, logical
// values and memos.
#include "dbf_builder.h"
#include "fixture_files.h"
#include "streams/import_format.h"

#include <gtest/gtest.h>

#include "../../malloc_counter.h"

namespace {

TEST(DBaseAllocations, NoneAfterTheFirstRow) {
#ifndef VETAK_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocations are not counted under a sanitizer";
#endif
    DbfBuilder table;
    table.version = 0x83;
    table.languageDriver = 0x02;
    table.fields = {
        {"NAME", 'C', 20}, {"PLZ", 'N', 5}, {"GEB", 'D', 8}, {"AKTIV", 'L', 1}, {"NOTIZ", 'M', 10}};
    // The first row has the longest memo; every row points to it or to none.
    QByteArray memo(512, '\0');
    memo += QByteArray(700, 'x') + "\x1A\x1A";
    memo.resize(1536, '\0');
    memo += "kurz\x1A\x1A";
    for (int i = 0; i < 5000; ++i) {
        const QByteArray name = (i % 3 == 0 ? "M\x81ller-L\x81"
                                              "denscheidt"
                                            : "Ott");
        const char *pointer = i == 0 ? "         1" : i % 2 ? "         3" : "          ";
        table.rows.push_back(name.leftJustified(20, ' ') + QByteArray::number(10000 + i).rightJustified(5) +
                             "19700102" + (i % 2 ? "T" : "F") + pointer);
        table.deleted.push_back(i % 7 == 3);
    }
    FixtureDir dir;
    const QString path = dir.Write(QStringLiteral("gross.dbf"), table.Bytes());
    dir.Write(QStringLiteral("gross.dbt"), memo);
    auto stream = CreateImportStream(path);
    stream->Open(FileItem(path));
    ASSERT_EQ(stream->GetField(4)->Data().size(), 700);

    gAllocations = 0;
    gCounting = true;
    long rows = 0;
    for (; !stream->Eof(); stream->Next())
        ++rows;
    gCounting = false;
    EXPECT_EQ(rows, 5000 - 714);
    EXPECT_EQ(gAllocations.load(), 0);
}

} // namespace
