/*
 * Checks the file source helper, which turns a chosen path or a descriptor text into a
 * TDescriptorParser of options and an import stream. Each test writes a fixture file, opens it
 * with OpenFile, and either reads it back through the stream's PreviewData with the options'
 * descriptor or lets ProposeOptions guess delimiter, qualifier and charset from the file. The last
 * test places folders, FIFOs, device links and sockets under source names. It checks that every
 * way of opening a source refuses them with one message naming the path, including the database
 * helper for Access and the memo file beside a dBase table.
 */
#include "database/ado_database.h"
#include "dbf_builder.h"
#include "fixture_files.h"
#include "preview/db_import_helper.h"
#include "preview/file_import_helper.h"
#include "special_files.h"
#include "streams/ade_base.h"
#include "streams/descriptor_parser.h"
#include "streams/import_stream.h"
#include "streams/mem_table.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(FileImportHelper, OpensAFileWithSlashesInItsPath) {
    FixtureDir dir;
    const QString path = dir.Write(QStringLiteral("kunden.csv"), "Name;Ort\r\nMeier;Köln\r\n");
    TFileImportHelper helper;
    // A fresh helper assumes a header row, so the first line gives the field names "Name" and
    // "Ort", and "Meier;Köln" is the only record.
    EXPECT_TRUE(helper.Options()->HasHeader());
    helper.OpenFile(path);
    ASSERT_NE(helper.Stream(), nullptr);
    EXPECT_EQ(helper.Options()->Filename(), path);

    // The preview is driven by the descriptor built from the options, not by the path itself.
    auto preview = helper.Stream()->PreviewData(helper.Options()->Descriptor(), 100);
    ASSERT_EQ(preview->FieldCount(), 2);
    EXPECT_EQ(preview->Field(1).Name, QStringLiteral("Ort"));
    ASSERT_EQ(preview->RecordCount(), 1);
    EXPECT_EQ(preview->Value(0, 1), QStringLiteral("Köln"));
}

TEST(FileImportHelper, EarlierOptionsStayAndOtherTextIsADescriptor) {
    FixtureDir dir;
    TFileImportHelper helper;
    // Options set before OpenFile survive it: the comma delimiter and the missing header are still
    // there after the file is opened.
    helper.Options()->SetFieldDelimiter(u',');
    helper.Options()->SetHasHeader(false);
    helper.OpenFile(dir.Write(QStringLiteral("a.txt"), "x,y\r\n"));
    EXPECT_EQ(helper.Options()->FieldDelimiter(), QChar(u','));
    EXPECT_FALSE(helper.Options()->HasHeader());

    // Text starting with "FILE=" is read as a descriptor rather than a path; a stream is made
    // although the file does not exist, and Filename takes the FILE item's value.
    helper.OpenFile(QStringLiteral("FILE=fehlt.csv"));
    EXPECT_NE(helper.Stream(), nullptr);
    EXPECT_EQ(helper.Options()->Filename(), QStringLiteral("fehlt.csv"));
}

// Field delimiter, qualifier (code), record delimiter (code) and charset of the options.
QString OptionsText(const TDescriptorParser &aOptions) {
    // Qualifier and record delimiter print as character codes, so a missing qualifier shows as 0;
    // for example semicolon, double quote, carriage return and UTF8 give ";|34|13|UTF8".
    return QStringLiteral("%1|%2|%3|%4")
        .arg(aOptions.FieldDelimiter())
        .arg(aOptions.TextQualifier().unicode())
        .arg(aOptions.RecordDelimiter().unicode())
        .arg(aOptions.Charset());
}

TEST(FileImportHelper, ProposesTheOptionsOfAFileChosenByItsName) {
    struct Case {
        const char *name;
        const char *file;
        QByteArray bytes;
        const char *descriptorItems; // opened through a descriptor with these items; null: by name
        const char *options;
    };
    // A quoted field containing a semicolon yields qualifier 34; descriptor items FIELDCHAR=#44
    // and CHARSET=MS-DOS are kept over any guess; a dBase file has no charset guessed.
    const Case cases[] = {
        {"spreadsheet_csv", "kunden.csv", QStringLiteral("Firma;Ort\r\n\"Müller; Söhne\";Köln\r\n").toUtf8(),
         nullptr, ";|34|13|UTF8"},
        {"saved_options_win", "kunden.csv", "a;b\r\n\"c\";d\r\n", "/FIELDCHAR=#44/CHARSET=MS-DOS",
         ",|0|13|MS-DOS"},
        {"dbase_guesses_nothing", "kunden.dbf", "x", nullptr, ";|0|13|"},
    };
    for (const Case &c : cases) {
        FixtureDir dir;
        const QString path = dir.Write(QString::fromLatin1(c.file), c.bytes);
        TFileImportHelper helper;
        helper.OpenFile(c.descriptorItems ? FileItem(path) + QString::fromLatin1(c.descriptorItems) : path);
        ASSERT_NE(helper.Stream(), nullptr) << c.name;
        QStringList heard;
        // The callback records every message ProposeOptions reports; returning true lets the
        // guessing go on.
        helper.ProposeOptions([&](TExportImportStream *, const QString &aMsg, int, int) {
            heard << aMsg;
            return true;
        });
        EXPECT_EQ(OptionsText(*helper.Options()), QString::fromLatin1(c.options)) << c.name;
        EXPECT_TRUE(helper.Options()->HasHeader()) << c.name;
        EXPECT_EQ(helper.Options()->Filename(), path) << c.name;
        // Messages come only when a text file was opened by its name; a descriptor's saved options
        // or a dBase file start no guessing.
        EXPECT_EQ(heard.isEmpty(), c.descriptorItems || QLatin1String(c.file).endsWith(QLatin1String(".dbf")))
            << c.name;
        // After ProposeOptions returns, the stream must not keep the callback, whose captured list
        // is about to go out of scope.
        EXPECT_FALSE(helper.Stream()->IdleProgress()) << c.name << ": the stream keeps no callback";
    }
}

TEST(FileImportHelper, UnsupportedExtensionLeavesNoStream) {
    FixtureDir dir;
    TFileImportHelper helper;
    helper.OpenFile(dir.Write(QStringLiteral("a.csv"), "x\r\n"));
    ASSERT_NE(helper.Stream(), nullptr);
    try {
        // An unknown extension throws, and the stream of the earlier CSV file is dropped rather
        // than left in place.
        helper.OpenFile(dir.Write(QStringLiteral("a.pdf"), "x"));
        FAIL() << "no error";
    } catch (const EADEError &e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Dieses Importformat wird nicht unterstützt!"));
    }
    EXPECT_EQ(helper.Stream(), nullptr);
}

// The message that aRead raised, or that it raised none.
std::string Refusal(const std::function<void()> &aRead) {
    try {
        aRead();
    } catch (const EADEError &e) {
        return e.Message().toStdString();
    }
    // Returned when aRead finishes without an EADEError, so the comparison shows that no refusal
    // came.
    return "read without refusal";
}

// Only regular files are read as sources: every way a file source is opened
// refuses a folder, a FIFO, a device or a socket by its name, before it opens it.
TEST(FileImportHelper, SpecialFilesAreRefusedBeforeTheyAreOpened) {
    const TSpecialFile kinds[] = {TSpecialFile::Fifo, TSpecialFile::DeviceLink, TSpecialFile::Folder,
                                  TSpecialFile::Socket};
    // Opening a FIFO with no writer blocks, so the whole loop runs under a guard against hanging.
    const HangGuard guard(30);
    for (const TSpecialFile kind : kinds) {
        SCOPED_TRACE(int(kind));
        FixtureDir dir;
        const auto expected = [&](const QString &aPath) {
            return SpecialFileRefusal(kind, aPath).toStdString();
        };
        // Each suffix selects a different stream class, and every one of them must refuse the
        // special file.
        for (const char *suffix : {".csv", ".txt", ".dbf", ".xls"}) {
            SCOPED_TRACE(suffix);
            const QString path = dir.Path(QStringLiteral("quelle") + QLatin1String(suffix));
            ASSERT_TRUE(MakeSpecialFile(kind, path));
            // Chosen by its name: no stream is left.
            TFileImportHelper chosen;
            EXPECT_EQ(Refusal([&] { chosen.OpenFile(path); }), expected(path));
            EXPECT_EQ(chosen.Stream(), nullptr);
            // Named in a descriptor: the stream refuses it when it opens.
            TFileImportHelper described;
            // Through a descriptor the stream is made without looking at the file, so the refusal
            // has to come from PreviewData.
            described.OpenFile(FileItem(path));
            ASSERT_NE(described.Stream(), nullptr);
            EXPECT_EQ(
                Refusal([&] { described.Stream()->PreviewData(described.Options()->Descriptor(), 100); }),
                expected(path));
            // The text formats guess their options from the file's first bytes.
            if (described.StreamClass() == QLatin1String("TCVSTextStream")) {
                EXPECT_EQ(Refusal([&] { described.Stream()->AnalyzeFile(path); }), expected(path));
            }
        }
        // An Access file is a database source.
        const QString access = dir.Path(QStringLiteral("quelle.mdb"));
        ASSERT_TRUE(MakeSpecialFile(kind, access));
        TDBImportHelper database;
        EXPECT_EQ(Refusal([&] {
                      // An Access file is refused inside Connect, before any ADO connection is
                      // made, and no stream is left.
                      database.Connect(QStringLiteral("ADO:") + AccessConnectionString(access), false);
                  }),
                  expected(access));
        EXPECT_EQ(database.Stream(), nullptr);
        // The memo file beside a dBase table.
        DbfBuilder table;
        table.version = 0x83;
        table.fields = {{"NAME", 'C', 6}, {"NOTIZ", 'M', 10}};
        // The row fills NAME's six characters and NOTIZ's ten, which end in 1, so reading the
        // record reaches the memo file.
        table.rows = {"Meier          1"};
        const QString dbf = dir.Write(QStringLiteral("memo.dbf"), table.Bytes());
        const QString memo = dir.Path(QStringLiteral("memo.dbt"));
        ASSERT_TRUE(MakeSpecialFile(kind, memo));
        TFileImportHelper withMemo;
        // The table itself is a regular file and opens; the refusal comes only when the preview
        // reads the memo, and it names the .dbt path.
        withMemo.OpenFile(dbf);
        EXPECT_EQ(Refusal([&] { withMemo.Stream()->PreviewData(withMemo.Options()->Descriptor(), 100); }),
                  expected(memo));
    }
}

} // namespace
