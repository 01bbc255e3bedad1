#include "fixture_files.h"
#include "preview/file_import_helper.h"
#include "streams/ade_base.h"
#include "streams/descriptor_parser.h"
#include "streams/import_stream.h"
#include "streams/mem_table.h"

#include <gtest/gtest.h>

namespace {

TEST(FileImportHelper, OpensAFileWithSlashesInItsPath) {
    FixtureDir dir;
    const QString path = dir.Write(QStringLiteral("kunden.csv"), "Name;Ort\r\nMeier;Köln\r\n");
    TFileImportHelper helper;
    EXPECT_TRUE(helper.Options()->HasHeader());
    helper.OpenFile(path);
    ASSERT_NE(helper.Stream(), nullptr);
    EXPECT_EQ(helper.Options()->Filename(), path);

    auto preview = helper.Stream()->PreviewData(helper.Options()->Descriptor(), 100);
    ASSERT_EQ(preview->FieldCount(), 2);
    EXPECT_EQ(preview->Field(1).Name, QStringLiteral("Ort"));
    ASSERT_EQ(preview->RecordCount(), 1);
    EXPECT_EQ(preview->Value(0, 1), QStringLiteral("Köln"));
}

TEST(FileImportHelper, EarlierOptionsStayAndOtherTextIsADescriptor) {
    FixtureDir dir;
    TFileImportHelper helper;
    helper.Options()->SetFieldDelimiter(u',');
    helper.Options()->SetHasHeader(false);
    helper.OpenFile(dir.Write(QStringLiteral("a.txt"), "x,y\r\n"));
    EXPECT_EQ(helper.Options()->FieldDelimiter(), QChar(u','));
    EXPECT_FALSE(helper.Options()->HasHeader());

    helper.OpenFile(QStringLiteral("FILE=fehlt.csv"));
    EXPECT_NE(helper.Stream(), nullptr);
    EXPECT_EQ(helper.Options()->Filename(), QStringLiteral("fehlt.csv"));
}

TEST(FileImportHelper, UnsupportedExtensionLeavesNoStream) {
    FixtureDir dir;
    TFileImportHelper helper;
    helper.OpenFile(dir.Write(QStringLiteral("a.csv"), "x\r\n"));
    ASSERT_NE(helper.Stream(), nullptr);
    try {
        helper.OpenFile(dir.Write(QStringLiteral("a.pdf"), "x"));
        FAIL() << "no error";
    } catch (const EADEError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Dieses Importformat wird nicht unterstützt!"));
    }
    EXPECT_EQ(helper.Stream(), nullptr);
}

} // namespace
