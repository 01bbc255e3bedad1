// Reading records allocates nothing per row once the values of a record
// have their buffers: the reader, the value buffer and the field strings are
// reused from row to row.
#include "fixture_files.h"
#include "import_format.h"
#include "single_byte_code_page.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Counting is off until the row loop starts, so setup, the test framework and opening the stream
// are not counted.
std::atomic<bool> gCounting{false};
std::atomic<long> gAllocations{0};
} // namespace

// This replaces the global operator new for the whole test program. A size of 0 is turned into 1,
// because malloc(0) may return null, which would be taken for a failure.
void *operator new(std::size_t aSize)
{
    if (gCounting.load(std::memory_order_relaxed))
        gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void *p = std::malloc(aSize ? aSize : 1))
        return p;
    throw std::bad_alloc();
}

// The deletes pair with the malloc in operator new. The sized form is replaced too, so neither one
// reaches the default heap.
void operator delete(void *aPtr) noexcept
{
    std::free(aPtr);
}

void operator delete(void *aPtr, std::size_t) noexcept
{
    std::free(aPtr);
}

namespace {

struct CharsetCase {
    const char *name;
    const char *charset;
    QByteArray (*encode)(const QString &);
};

// Takes the raw UTF-16 code units in host byte order, two bytes per QChar, with no byte order
// mark.
QByteArray Utf16(const QString &aText)
{
    return QByteArray(reinterpret_cast<const char *>(aText.utf16()), aText.size() * 2);
}

class ImportAllocations : public testing::TestWithParam<CharsetCase> {};

TEST_P(ImportAllocations, NoneAfterTheFirstRecord)
{
    FixtureDir dir;
    // Values of equal length in every row, across several 64 KiB blocks.
    QString text = QStringLiteral("Name;Ort;Strasse\r\n");
    // The numbers 10000 to 29999 are always five digits long, so every row has the same length.
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("Müller %1;\"Köln; Innenstadt\";Hauptstraße 1\r\n").arg(10000 + i);
    const QString path = dir.Write(QStringLiteral("a.csv"), GetParam().encode(text));
    auto stream = CreateImportStream(path);
    stream->Open(FileItem(path) +
                 QStringLiteral("/HEADER=Y/TEXTQUALIFIER=#34") + QString::fromLatin1(GetParam().charset));
    // Reading the first record before counting lets the reused buffers reach their size. The
    // semicolon inside the quotes stays in the value.
    ASSERT_EQ(stream->GetField(1)->Data(), QStringLiteral("Köln; Innenstadt"));

    gAllocations = 0;
    gCounting = true;
    long rows = 0;
    for (; !stream->Eof(); stream->Next())
        ++rows;
    gCounting = false;
    EXPECT_EQ(rows, 20000);
    // Zero means no operator new call in any of the 20000 rows, including where a row crosses a
    // block boundary.
    EXPECT_EQ(gAllocations.load(), 0);
}

INSTANTIATE_TEST_SUITE_P(Readers, ImportAllocations,
                         testing::Values(CharsetCase{"utf8", "/CHARSET=UTF8", [](const QString &aText) { return aText.toUtf8(); }},
                                         CharsetCase{"windows", "/CHARSET=Windows",
                                                     [](const QString &aText) { return TSingleByteCodePage::Find(1252)->Encode(aText); }},
                                         CharsetCase{"utf16", "/CHARSET=UTF16", &Utf16}),
                         [](const testing::TestParamInfo<CharsetCase> &i) { return std::string(i.param.name); });

} // namespace
