// Reading records allocates nothing per row once the values of a record
// have their buffers: the reader, the value buffer and the field strings are
// reused from row to row.
#include "fixture_files.h"
#include "streams/import_format.h"
#include "text/single_byte_code_page.h"

#include <gtest/gtest.h>

#include "../../malloc_counter.h"

namespace {

struct CharsetCase {
    const char *name;
    const char *charset;
    QByteArray (*encode)(const QString &);
};

QByteArray Utf16(const QString &aText) {
    return QByteArray(reinterpret_cast<const char *>(aText.utf16()), aText.size() * 2);
}

class ImportAllocations : public testing::TestWithParam<CharsetCase> {};

TEST_P(ImportAllocations, NoneAfterTheFirstRecord) {
#ifndef VETAK_COUNT_ALLOCATIONS
    GTEST_SKIP() << "allocations are not counted under a sanitizer";
#endif
    FixtureDir dir;
    // The first record has the longest values; later ones are shorter or as
    // long, over several 64 KiB blocks.
    QString text = QStringLiteral("Name;Ort;Strasse\r\n");
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("%1 %2;\"Köln; Innenstadt\";%3\r\n")
                    .arg(i % 3 == 0 ? QStringLiteral("Müller-Lüdenscheidt") : QStringLiteral("Ott"))
                    .arg(10000 + i)
                    .arg(i % 2 == 0 ? QStringLiteral("Hauptstraße 1") : QString());
    const QString path = dir.Write(QStringLiteral("a.csv"), GetParam().encode(text));
    auto stream = CreateImportStream(path);
    stream->Open(FileItem(path) + QStringLiteral("/HEADER=Y/TEXTQUALIFIER=#34") +
                 QString::fromLatin1(GetParam().charset));
    ASSERT_EQ(stream->GetField(1)->Data(), QStringLiteral("Köln; Innenstadt"));

    gAllocations = 0;
    gCounting = true;
    long rows = 0;
    for (; !stream->Eof(); stream->Next())
        ++rows;
    gCounting = false;
    EXPECT_EQ(rows, 20000);
    EXPECT_EQ(gAllocations.load(), 0);

    // The count does see what Qt allocates.
    gCounting = true;
    const QString copy = QString(stream->Descriptor()).append(u'x');
    gCounting = false;
    EXPECT_GT(gAllocations.load(), 0) << copy.size();
}

INSTANTIATE_TEST_SUITE_P(
    Readers, ImportAllocations,
    testing::Values(CharsetCase{"utf8", "/CHARSET=UTF8", [](const QString &aText) { return aText.toUtf8(); }},
                    CharsetCase{
                        "windows", "/CHARSET=Windows",
                        [](const QString &aText) { return TSingleByteCodePage::Find(1252)->Encode(aText); }},
                    CharsetCase{"utf16", "/CHARSET=UTF16", &Utf16}),
    [](const testing::TestParamInfo<CharsetCase> &i) { return std::string(i.param.name); });

} // namespace
