// Importing a record whose values need no change of their own (nothing to
// trim, no junk, a country code, house number in its own field) allocates
// nothing: values are shared from the stream's buffers into the bound
// parameters. SQLite's own memory is taken by a separate allocator here, so
// the count sees only what the program allocates.
#include "import/vt_import_fields.h"
#include "project/dedup_database.h"
#include "streams/descriptor_parser.h"
#include "streams/import_format.h"
#include "streams/import_stream.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "../../malloc_counter.h"

#ifdef VETAK_COUNT_ALLOCATIONS

namespace {

// SQLite's allocator straight on the C library, past the counting functions.
// Each block keeps its size in front of it, as xSize needs.
void *SqlMalloc(int aSize) {
    auto *block = static_cast<sqlite3_int64 *>(__libc_malloc(std::size_t(aSize) + 8));
    if (!block)
        return nullptr;
    block[0] = aSize;
    return block + 1;
}
void SqlFree(void *aPtr) {
    if (aPtr)
        __libc_free(static_cast<sqlite3_int64 *>(aPtr) - 1);
}
void *SqlRealloc(void *aPtr, int aSize) {
    if (!aPtr)
        return SqlMalloc(aSize);
    auto *block = static_cast<sqlite3_int64 *>(
        __libc_realloc(static_cast<sqlite3_int64 *>(aPtr) - 1, std::size_t(aSize) + 8));
    if (!block)
        return nullptr;
    block[0] = aSize;
    return block + 1;
}
int SqlSize(void *aPtr) {
    return aPtr ? int(static_cast<sqlite3_int64 *>(aPtr)[-1]) : 0;
}
int SqlRoundup(int aSize) {
    return (aSize + 7) & ~7;
}
int SqlInit(void *) {
    return SQLITE_OK;
}
void SqlShutdown(void *) {}

const sqlite3_mem_methods kSqlMemory = {&SqlMalloc,  &SqlFree, &SqlRealloc,  &SqlSize,
                                        &SqlRoundup, &SqlInit, &SqlShutdown, nullptr};

} // namespace
#endif

namespace {

// Imports aRows records into a new project and returns the allocations the
// import made.
[[maybe_unused]] long ImportAllocations(const QTemporaryDir &aDir, int aRows) {
    const QString csv = aDir.filePath(QStringLiteral("a%1.csv").arg(aRows));
    QFile file(csv);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    QByteArray text = "Nr;Name;Vorname;Strasse;Hausnr;PLZ;Ort;Land\r\n";
    for (int i = 0; i < aRows; ++i)
        text += QStringLiteral("%1;Müller;Hans;Hauptstraße;%2;%3;Köln;D\r\n")
                    .arg(100000 + i)
                    .arg(1 + i % 180)
                    .arg(50000 + i % 999)
                    .toUtf8();
    file.write(text);
    file.close();

    TvtImportFields fields;
    const char *const targets[] = {"_VT_IMPORTKEY_", "_VT_LASTNAME_", "_VT_FIRSTNAME_", "_VT_STREET1_",
                                   "_VT_HNO_",       "_VT_ZIPCODE_",  "_VT_LOCATION1_", "_VT_COUNTRY_"};
    for (int i = 0; i < 8; ++i)
        fields.AddField(i + 1, QLatin1String(targets[i]), QString(), QString());

    TDedupDatabase project;
    project.OpenDatabase(aDir.filePath(QStringLiteral("p%1.sdb").arg(aRows)));
    auto stream = CreateImportStream(csv);
    stream->Open(QStringLiteral("FILE=%1/HEADER=Y/FIELDCHAR=#59/CHARSET=UTF8")
                     .arg(TDescriptorParser::EscapeValue(csv)));
    int id = 0;
    int counter = 0;
    project.StartTransaction();
    gAllocations = 0;
    gCounting = true;
    const bool done = project.ImportData(QStringLiteral("a"), QStringLiteral("b"), id, fields, *stream,
                                         imOverride, 2, QStringLiteral("A"), counter, {}, 617);
    gCounting = false;
    project.Commit();
    EXPECT_TRUE(done);
    EXPECT_EQ(project.RecordsImported(), aRows);
    return gAllocations.load();
}

TEST(ImportAllocations, NoneForRecordsThatNeedNoCopies) {
#ifndef VETAK_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocations are not counted under a sanitizer";
#else
    sqlite3_shutdown();
    ASSERT_EQ(sqlite3_config(SQLITE_CONFIG_MALLOC, &kSqlMemory), SQLITE_OK);
    QTemporaryDir dir;
    // The difference between two sizes leaves out what every import does once.
    const long small = ImportAllocations(dir, 1000);
    const long large = ImportAllocations(dir, 5000);
    EXPECT_GT(small, 0);                                   // the count does see the import's own set-up
    EXPECT_LT(large - small, 40) << small << " " << large; // 4000 more rows
#endif
}

} // namespace
