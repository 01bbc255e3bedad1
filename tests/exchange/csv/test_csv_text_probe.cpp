// Files without a byte-order mark: UTF-16 text in any script is read in
// either byte order and with either line end; binary files renamed to .csv
// and one-byte text with zero bytes are refused before anything is read.
#include "csv/csv_text_probe.h"
#include "dataset_stub.h"
#include "dbf_builder.h"
#include "encoded_lists.h"
#include "fixture_files.h"
#include "stream_reading.h"
#include "streams/export_format.h"
#include "streams/export_stream.h"
#include "streams/import_format.h"
#include "text/single_byte_code_page.h"

#include <QFile>
#include <QStringEncoder>

#include <cairo-pdf.h>
#include <cairo.h>
#include <zlib.h>

#include <gtest/gtest.h>

#include <cmath>
#include <random>

// fontconfig, loaded for the text of the PDF sample, loses one small block
// while it parses its configuration; only leaks inside it are ignored.
extern "C" const char *__lsan_default_suppressions();
extern "C" const char *__lsan_default_suppressions() {
    return "leak:libfontconfig.so.1\n";
}

namespace {

QString Descriptor(const QString &aPath) {
    return FileItem(aPath) + QStringLiteral("/HEADER=Y/FIELDCHAR=#59");
}

// Proposed as UTF-16 in its byte order and read value for value; aText's
// lines are ended by "\n", its values by ";".
void ExpectReadAsUTF16(const FixtureDir &aDir, QStringEncoder::Encoding aEncoding, const QString &aText,
                       const char *aLineEnd) {
    std::vector<QStringList> lines;
    for (const QString &line : aText.split(u'\n', Qt::SkipEmptyParts))
        lines.push_back(line.split(u';'));
    const TTextEncoding expected =
        aEncoding == QStringEncoder::Utf16LE ? TTextEncoding::UTF16LE : TTextEncoding::UTF16BE;
    const QString path =
        aDir.Write(QStringLiteral("liste.csv"),
                   QStringEncoder(aEncoding)(QString(aText).replace(u'\n', QString::fromLatin1(aLineEnd))));
    const TTextProbe probe = ProbeTextFile(path);
    EXPECT_TRUE(probe.Unicode);
    EXPECT_EQ(probe.Encoding, expected);
    auto stream = CreateImportStream(path);
    stream->AnalyzeFile(path);
    EXPECT_TRUE(stream->Descriptor().contains(QStringLiteral("CHARSET=UTF16")))
        << stream->Descriptor().toStdString();
    stream->Open(Descriptor(path));
    const StreamContent content = ReadContent(*stream);
    EXPECT_EQ(content.fields, lines.front());
    EXPECT_EQ(content.records, std::vector<QStringList>(lines.begin() + 1, lines.end()));
}

// The refusals of zero bytes: as no text, or pointing to the charset UTF16
// where every line end stands as a UTF-16 unit and the file decodes as such.
enum class Refusal { NoText, MaybeUTF16, Either };

// Refused for its zero bytes, by the probe, on opening and when guessing options.
void ExpectRefused(const QString &aPath, Refusal aRefusal = Refusal::NoText) {
    EXPECT_FALSE(ProbeTextFile(aPath).Unicode);
    const QString noText =
        QStringLiteral(
            "Die Datei \"%1\" ist keine Textdatei (sie enthält Nullbytes) und kann nicht importiert "
            "werden.")
            .arg(aPath);
    const QString maybeUTF16 =
        QStringLiteral(
            "Die Datei \"%1\" enthält Nullbytes: als Text mit einem Byte je Zeichen kann sie nicht "
            "importiert werden. Ist sie in UTF-16 gespeichert, wählen Sie bitte in den Dateioptionen "
            "den Zeichensatz UTF16.")
            .arg(aPath);
    auto stream = CreateImportStream(aPath);
    const QString opening = RaisedMessage([&] { stream->Open(Descriptor(aPath)); });
    if (aRefusal == Refusal::Either)
        EXPECT_TRUE(opening == noText || opening == maybeUTF16) << opening.toStdString();
    else
        EXPECT_EQ(opening, aRefusal == Refusal::NoText ? noText : maybeUTF16);
    EXPECT_EQ(RaisedMessage([&] { stream->AnalyzeFile(aPath); }), opening);
}

struct ScriptCase {
    const char *name;
    QStringEncoder::Encoding encoding;
    const char16_t *text; // lines ended by "\n", values by ";"
};

class Utf16WithoutMark : public testing::TestWithParam<ScriptCase> {};

TEST_P(Utf16WithoutMark, ReadInItsByteOrder) {
    const ScriptCase &c = GetParam();
    FixtureDir dir;
    for (const char *lineEnd : {"\n", "\r\n"}) {
        SCOPED_TRACE(lineEnd[1] ? "CR LF" : "LF");
        ExpectReadAsUTF16(dir, c.encoding, QString::fromUtf16(c.text), lineEnd);
    }
}

// Every line holds letters whose low byte is a line-feed or carriage-return
// byte: 上 (U+4E0A), ช (U+0E0A), ญ (U+0E0D).
const char16_t *const kLatin = u"Name;Ort\nMüller;Köln\nSchäfer;Düsseldorf\nWeiß;Görlitz\n";
const char16_t *const kCyrillic =
    u"Фамилия;Город\nИванов;Москва\nСмирнова;Санкт-Петербург\nКузнецов;Новосибирск\n";
const char16_t *const kGreek = u"Επώνυμο;Πόλη\nΠαπαδόπουλος;Αθήνα\nΓεωργίου;Θεσσαλονίκη\nΝικολάου;Πάτρα\n";
const char16_t *const kArabic = u"الاسم;المدينة\nمحمد علي;القاهرة\nأحمد حسن;الرياض\nفاطمة الزهراء;دبي\n";
const char16_t *const kChinese =
    u"姓名;地址\n王伟;上海市黄浦区南京东路100号\n李娜;上海市浦东新区世纪大道200号\n"
    u"张敏;上海市徐汇区衡山路8号\n刘洋;上海市静安区上海路上3号\n";
const char16_t *const kJapanese =
    u"氏名;住所\n山田太郎;東京都千代田区丸の内1-1\n佐藤花子;大阪府大阪市北区梅田2-4\n鈴木一郎;上海市長寧区\n";
const char16_t *const kThai = u"ชื่อ;จังหวัด\nสมชาย ใจดี;ชลบุรี\nหญิง สุขใจ;เชียงใหม่\nชาญ ชัยชนะ;ลำพูน\n"
                              u"ญาดา ชื่นชม;ชุมพร\n";
// One column, no delimiter unit: letters whose low byte is a delimiter or a
// line-end byte. л (U+043B) holds ";", ج (U+062C) and ฬ (U+0E2C) ",",
// Љ (U+0409) a tab, Њ (U+040A) and ช (U+0E0A) LF, ญ (U+0E0D) CR.
const char16_t *const kRussianColumn = u"ФИО\nАлександр Волков\nОльга Павлова\nЛюдмила Белова\n";
const char16_t *const kSerbianColumn = u"Име и презиме\nЊегош Љубичић\nЉиљана Њежић\nМиљан Пањковић\n";
const char16_t *const kArabicColumn = u"الاسم\nجمال حجازي\nخديجة الجزار\n";
const char16_t *const kThaiColumn = u"ชื่อ\nชาญ ชัยชนะ\nญาดา ชื่นชม\nกมล วิฬาร์\n";
// One line without a line end.
const char16_t *const kCyrillicLine = u"Иванов;Пётр";

INSTANTIATE_TEST_SUITE_P(
    Scripts, Utf16WithoutMark,
    testing::Values(ScriptCase{"latin_le", QStringEncoder::Utf16LE, kLatin},
                    ScriptCase{"latin_be", QStringEncoder::Utf16BE, kLatin},
                    ScriptCase{"cyrillic_le", QStringEncoder::Utf16LE, kCyrillic},
                    ScriptCase{"cyrillic_be", QStringEncoder::Utf16BE, kCyrillic},
                    ScriptCase{"greek_le", QStringEncoder::Utf16LE, kGreek},
                    ScriptCase{"greek_be", QStringEncoder::Utf16BE, kGreek},
                    ScriptCase{"arabic_le", QStringEncoder::Utf16LE, kArabic},
                    ScriptCase{"arabic_be", QStringEncoder::Utf16BE, kArabic},
                    ScriptCase{"chinese_le", QStringEncoder::Utf16LE, kChinese},
                    ScriptCase{"chinese_be", QStringEncoder::Utf16BE, kChinese},
                    ScriptCase{"japanese_le", QStringEncoder::Utf16LE, kJapanese},
                    ScriptCase{"japanese_be", QStringEncoder::Utf16BE, kJapanese},
                    ScriptCase{"thai_le", QStringEncoder::Utf16LE, kThai},
                    ScriptCase{"thai_be", QStringEncoder::Utf16BE, kThai},
                    ScriptCase{"russian_column_le", QStringEncoder::Utf16LE, kRussianColumn},
                    ScriptCase{"russian_column_be", QStringEncoder::Utf16BE, kRussianColumn},
                    ScriptCase{"serbian_column_le", QStringEncoder::Utf16LE, kSerbianColumn},
                    ScriptCase{"serbian_column_be", QStringEncoder::Utf16BE, kSerbianColumn},
                    ScriptCase{"arabic_column_le", QStringEncoder::Utf16LE, kArabicColumn},
                    ScriptCase{"arabic_column_be", QStringEncoder::Utf16BE, kArabicColumn},
                    ScriptCase{"thai_column_le", QStringEncoder::Utf16LE, kThaiColumn},
                    ScriptCase{"thai_column_be", QStringEncoder::Utf16BE, kThaiColumn},
                    ScriptCase{"cyrillic_line_le", QStringEncoder::Utf16LE, kCyrillicLine},
                    ScriptCase{"cyrillic_line_be", QStringEncoder::Utf16BE, kCyrillicLine}),
    [](const testing::TestParamInfo<ScriptCase> &i) { return std::string(i.param.name); });

QByteArray FileBytes(const QString &aPath) {
    QFile file(aPath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Upper-case names and numbers, fields of 10 characters: the length byte
// 0x0A and the zero after it read as a line-feed unit, and the rows as CJK.
QByteArray DbaseTable(const FixtureDir &) {
    DbfBuilder dbf;
    dbf.fields = {{"NAME", 'C', 10}, {"ORT", 'C', 10}, {"NR", 'N', 10}};
    const char *const names[] = {"MUELLER   KOELN     ", "SCHULZ    BONN      ", "WAGNER    JENA      "};
    for (int i = 0; i < 300; ++i)
        dbf.rows.push_back(QByteArray(names[i % 3]) + QByteArray::number(10000 + i * 37).rightJustified(10));
    return dbf.Bytes();
}

// Samples of a 16-bit signal, as a measuring device writes them.
QByteArray Numbers16(const FixtureDir &) {
    QByteArray bytes;
    for (int i = 0; i < 2000; ++i) {
        const auto sample = static_cast<qint16>(3000 * std::sin(i / 20.0));
        bytes += char(sample & 0xFF);
        bytes += char((sample >> 8) & 0xFF);
    }
    return bytes;
}

QByteArray Numbers32(const FixtureDir &) {
    QByteArray bytes;
    for (quint32 i = 0; i < 2000; ++i)
        for (int shift = 0; shift < 32; shift += 8)
            bytes += char(((i * 1000) >> shift) & 0xFF);
    return bytes;
}

// A zip archive holding one deflated CSV list.
QByteArray ZipArchive(const FixtureDir &) {
    const QByteArray name = "kunden.csv";
    const QByteArray data = QByteArray("Name;Ort\r\nMueller;Koeln\r\nSchulz;Bonn\r\n").repeated(200);
    const QByteArray zlib = qCompress(data);
    const QByteArray deflated = zlib.mid(6, zlib.size() - 10); // no size prefix, zlib header or checksum
    const auto crc = quint32(crc32(0, reinterpret_cast<const Bytef *>(data.constData()), uInt(data.size())));
    auto header = [&](bool aCentral) {
        QByteArray h(aCentral ? 46 : 30, '\0');
        PutUInt32(h, 0, aCentral ? 0x02014B50 : 0x04034B50);
        const int at = aCentral ? 6 : 4; // version needed onwards
        PutUInt16(h, at, 20);
        PutUInt16(h, at + 4, 8); // deflated
        PutUInt32(h, at + 10, crc);
        PutUInt32(h, at + 14, quint32(deflated.size()));
        PutUInt32(h, at + 18, quint32(data.size()));
        PutUInt16(h, at + 22, quint16(name.size()));
        return h + name;
    };
    const QByteArray local = header(false) + deflated;
    const QByteArray central = header(true);
    QByteArray end(22, '\0');
    PutUInt32(end, 0, 0x06054B50);
    PutUInt16(end, 8, 1);
    PutUInt16(end, 10, 1);
    PutUInt32(end, 12, quint32(central.size()));
    PutUInt32(end, 16, quint32(local.size()));
    return local + central + end;
}

QByteArray Workbook(const FixtureDir &aDir) {
    TDatasetStub data({{"Name"}, {"Ort"}}, {{"Müller", "Köln"}, {"Schulz", "Bonn"}});
    const QString path = aDir.Path(QStringLiteral("kunden.xlsx"));
    auto exporter = CreateExportStream(path);
    exporter->Open(FileItem(path));
    exporter->Prepare(&data);
    for (data.MoveTo(0); !data.Eof(); data.Next())
        exporter->WriteRecord(&data);
    exporter->Close();
    return FileBytes(path);
}

QByteArray Pdf(const FixtureDir &aDir) {
    const QString path = aDir.Path(QStringLiteral("liste.pdf"));
    cairo_surface_t *surface = cairo_pdf_surface_create(QFile::encodeName(path).constData(), 595, 842);
    cairo_t *canvas = cairo_create(surface);
    cairo_move_to(canvas, 50, 50);
    cairo_show_text(canvas, "MUELLER;KOELN;12345");
    cairo_destroy(canvas);
    cairo_surface_destroy(surface);
    return FileBytes(path);
}

QByteArray Png(const FixtureDir &aDir) {
    cairo_surface_t *surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 64, 64);
    cairo_t *canvas = cairo_create(surface);
    cairo_pattern_t *gradient = cairo_pattern_create_linear(0, 0, 64, 64);
    cairo_pattern_add_color_stop_rgb(gradient, 0, 0.1, 0.3, 0.9);
    cairo_pattern_add_color_stop_rgb(gradient, 1, 0.9, 0.8, 0.1);
    cairo_set_source(canvas, gradient);
    cairo_paint(canvas);
    cairo_pattern_destroy(gradient);
    cairo_destroy(canvas);
    const QString path = aDir.Path(QStringLiteral("logo.png"));
    cairo_surface_write_to_png(surface, QFile::encodeName(path).constData());
    cairo_surface_destroy(surface);
    return FileBytes(path);
}

// Each line written with the zero byte that ends a string in C: text of one
// byte per character, not UTF-16, whatever line-end units the zeros make.
QByteArray LinesEndingInZeroBytes(const FixtureDir &) {
    return QByteArray("M\xFCller;K\xF6ln\r\n\0Schulz;Bonn\r\n\0", 28).repeated(10);
}

struct BinaryCase {
    const char *name;
    QByteArray (*bytes)(const FixtureDir &);
};

class BinaryRenamed : public testing::TestWithParam<BinaryCase> {};

TEST_P(BinaryRenamed, RefusedAsNoText) {
    FixtureDir dir;
    const QByteArray bytes = GetParam().bytes(dir);
    ASSERT_GT(bytes.size(), 60);
    ExpectRefused(dir.Write(QStringLiteral("daten.csv"), bytes));
}

INSTANTIATE_TEST_SUITE_P(
    Kinds, BinaryRenamed,
    testing::Values(BinaryCase{"dbase_table", DbaseTable}, BinaryCase{"numbers_of_16_bits", Numbers16},
                    BinaryCase{"numbers_of_32_bits", Numbers32}, BinaryCase{"zip_archive", ZipArchive},
                    BinaryCase{"xlsx", Workbook}, BinaryCase{"pdf", Pdf}, BinaryCase{"png", Png},
                    BinaryCase{"text_lines_ending_in_zero_bytes", LinesEndingInZeroBytes}),
    [](const testing::TestParamInfo<BinaryCase> &i) { return std::string(i.param.name); });

// A list of names each written with the zero byte that ends a string in C,
// the zero before or after the line end, in UTF-8 or Windows-1252.
QByteArray ZeroEndedList(const QStringList &aNames, bool aUTF8, const QByteArray &aLineEnd, bool aZeroAfter) {
    const QByteArray zero(1, '\0');
    QByteArray bytes;
    for (const QString &name : aNames) {
        bytes += aUTF8 ? name.toUtf8() : TSingleByteCodePage::Find(1252)->Encode(name);
        bytes += aZeroAfter ? aLineEnd + zero : zero + aLineEnd;
    }
    return bytes;
}

TEST(ZeroEndedLines, RefusedWhateverUnitsTheZerosMake) {
    struct Case {
        const char *name;
        const char *names; // ";" separated
        bool utf8;
        const char *lineEnd;
        bool zeroAfter;
        Refusal refusal = Refusal::NoText;
    };
    const Case cases[] = {
        {"five_names_utf8_crlf", "Zoë Hoffmann;Klaus Hoffmann;Günther Becker;Klaus Koch;Jo Koch", true,
         "\r\n", false},
        {"two_names_windows_crlf_zero_after", "Jörg Maier;Anna Bäcker", false, "\r\n", true},
        {"twelve_names_utf8_lf",
         "Zoë Hoffmann;Klaus Hoffmann;Günther Becker;Klaus Koch;Jo Koch;Uwe Lange;Maria Groß;"
         "Sören Brandt;Jürgen Weiß;Lea Schäfer;Till Öztürk;Ida Krüger",
         true, "\n", false},
        {"three_names_windows_lf_zero_after", "Günther Becker;Jo Koch;Maria Groß", false, "\n", true},
        // Lines of even length: the zero and the LF make a line-end unit on every line.
        {"line_end_unit_on_every_line_zero_before", "Jörg Maier;Anna Weber;Paul Braun", false, "\n", false,
         Refusal::MaybeUTF16},
        {"line_end_unit_on_every_line_zero_after", "Klaus Koch;Anna Weber;Emma Huber;Paul Braun", true, "\n",
         true},
    };
    FixtureDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ExpectRefused(
            dir.Write(QStringLiteral("namen.txt"),
                      ZeroEndedList(QString::fromUtf8(c.names).split(u';'), c.utf8, c.lineEnd, c.zeroAfter)),
            c.refusal);
    }
}

// Seeded lists of 2 to 12 names: one-byte text with zero-ended lines is
// refused, one-column UTF-16 without a mark read name for name.
TEST(ZeroEndedLines, GeneratedListsRefusedOrReadAsWritten) {
    const QStringList german = QStringLiteral("Zoë Hoffmann;Klaus Hoffmann;Günther Becker;Klaus Koch;Jo Koch;"
                                              "Uwe Lange;Maria Groß;Sören Brandt;Jürgen Weiß;Lea Schäfer;"
                                              "Till Öztürk;Ida Krüger;Anna Weber;Paul Braun")
                                   .split(u';');
    const QStringList foreign =
        QStringLiteral("Александр Волков;Ольга Павлова;Людмила Белова;Његош Љубичић;"
                       "Σωκράτης Παπαδόπουλος;Γεωργία Νικολάου;جمال حجازي;خديجة الجزار;"
                       "ชาญ ชัยชนะ;ญาดา ชื่นชม;กมล วิฬาร์;Йоханнес Мюллер")
            .split(u';');
    std::mt19937 random(20240611);
    auto pick = [&random](const QStringList &aPool) {
        QStringList names;
        const int count = std::uniform_int_distribution<int>(2, 12)(random);
        for (int i = 0; i < count; ++i)
            names << aPool[std::uniform_int_distribution<qsizetype>(0, aPool.size() - 1)(random)];
        return names;
    };
    auto coin = [&random] { return std::bernoulli_distribution(0.5)(random); };
    FixtureDir dir;
    for (int n = 0; n < 300; ++n) {
        const bool utf8 = coin(), crlf = coin(), zeroAfter = coin();
        const QStringList names = pick(german);
        SCOPED_TRACE(names.join(u'|').toStdString() + (utf8 ? " UTF-8" : " Windows-1252") +
                     (crlf ? " CR LF" : " LF") + (zeroAfter ? " zero after" : " zero before"));
        ExpectRefused(dir.Write(QStringLiteral("namen.txt"),
                                ZeroEndedList(names, utf8, crlf ? "\r\n" : "\n", zeroAfter)),
                      Refusal::Either);
    }
    for (int n = 0; n < 100; ++n) {
        const QStringEncoder::Encoding encoding = coin() ? QStringEncoder::Utf16LE : QStringEncoder::Utf16BE;
        const QString text = QStringLiteral("Name\n") + pick(foreign).join(u'\n') + u'\n';
        SCOPED_TRACE(text.toStdString());
        ExpectReadAsUTF16(dir, encoding, text, coin() ? "\r\n" : "\n");
    }
}

// Generated lists: UTF-16 without a mark in the letters of every block is
// read in its byte order value for value; one-byte lists with zero bytes
// before, after or between their values are refused, never read as UTF-16.
TEST(GeneratedLists, UTF16ReadAsWrittenOneByteRefused) {
    FixtureDir dir;
    std::vector<EncodedList> lists = UTF16Lists();
    for (EncodedList &list : ZeroByteLists())
        lists.push_back(std::move(list));
    int n = 0;
    for (const EncodedList &list : lists) {
        SCOPED_TRACE(list.name.toStdString());
        // A new file each time: rewriting one makes the file system flush it.
        const QString path = dir.Write(QStringLiteral("liste%1.csv").arg(++n), list.bytes);
        if (!list.utf16) {
            ExpectRefused(path, Refusal::Either);
            continue;
        }
        const TTextProbe probe = ProbeTextFile(path);
        const TTextEncoding order = list.bigEndian ? TTextEncoding::UTF16BE : TTextEncoding::UTF16LE;
        // One column of letters from blocks whose bytes one-byte text with
        // zero-ended lines makes as well: left to the charset UTF16.
        if (!probe.Unicode)
            ExpectRefused(path, Refusal::MaybeUTF16);
        else
            EXPECT_EQ(probe.Encoding, order);
        EXPECT_EQ(probe.UTF16Order, order);
        auto stream = CreateImportStream(path);
        stream->Open(FileItem(path) + QStringLiteral("/FIELDCHAR=#59") +
                     (probe.Unicode ? QString() : QStringLiteral("/CHARSET=UTF16")));
        EXPECT_EQ(ReadContent(*stream).records, list.lines);
    }
}

// Two ideographs whose bytes read as one-byte words too: the guess leaves the
// file to the charset, the refusal points to it, and the charset UTF16 reads
// the file in the order that decodes.
// A copy cut after an odd byte, and one line of ideographs with "一"
// (U+4E00, a zero low byte) beside its delimiters, keep their byte order.
TEST(Utf16WithoutMark, StrayLastByteAndOneLineOfIdeographsKeepTheirOrder) {
    struct Case {
        const char *name;
        const char16_t *text;
        bool strayByte;
    };
    const Case cases[] = {
        {"Chinese, stray byte", kChinese, true},
        {"Thai, stray byte", kThai, true},
        {"one line, no line end", u"王一;一一;李一", false},
    };
    FixtureDir dir;
    for (const Case &c : cases)
        for (const auto encoding : {QStringEncoder::Utf16LE, QStringEncoder::Utf16BE}) {
            SCOPED_TRACE(std::string(c.name) + (encoding == QStringEncoder::Utf16LE ? " LE" : " BE"));
            QByteArray bytes = QStringEncoder(encoding)(QString::fromUtf16(c.text));
            if (c.strayByte)
                bytes += 'x';
            const TTextProbe probe = ProbeTextFile(dir.Write(QStringLiteral("liste.csv"), bytes));
            // One line whose zeros stray text could hold is left to the charset.
            EXPECT_EQ(probe.Unicode, c.strayByte);
            EXPECT_EQ(probe.UTF16Order,
                      encoding == QStringEncoder::Utf16LE ? TTextEncoding::UTF16LE : TTextEncoding::UTF16BE);
        }
}

// Short one-byte lists with a zero byte, in the code pages of MS-DOS and of
// eastern Europe: refused as no text, guessed or with the charset chosen,
// never read as UTF-16.
TEST(ZeroBytesInOneByteLists, RefusedWhateverTheCodePage) {
    struct Case {
        const char *name;
        QByteArray bytes;
    };
    const Case cases[] = {
        {"cp850, zero at the end", QByteArray("Name\nSchubert\nM\x94ller\n\0", 22)},
        {"cp850, stray zero", QByteArray("\x99zt\x81\0rk", 7)},
        {"cp850, zero before the line end", QByteArray("\x99zt\x81rk\0\n", 8)},
        {"cp437, zero after the line end", QByteArray("B\x84"
                                                      "cker\n\0",
                                                      8)},
        {"iso-8859-2, zero at the end", QByteArray("\xA3\xF3\x64\xBC\nMiasto\0", 12)},
        {"cp1250, two stray zeros", QByteArray("\0\xA3\xF3\0\x64\x9F 74", 9)},
        {"cp1250, zero before CR LF", QByteArray("\xA3\xF3\x64\x9F\0\r\n", 7)},
        {"koi8-r, zero at the end", QByteArray("\xE9\xD7\xC1\xCE\xCF\xD7 116\0", 11)},
        {"koi8-r, one word", QByteArray("\xF0\xA3\xD4\xD2\0", 5)},
        {"cp866, zero at the end", QByteArray("\x91\xAC\xA8\xE0\xAD\xAE\xA2\xA0\0", 9)},
    };
    FixtureDir dir;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir.Write(QStringLiteral("liste.csv"), c.bytes);
        ExpectRefused(path, Refusal::Either);
        for (const char *charset : {"MS-DOS", "Windows", "UTF8"}) {
            auto stream = CreateImportStream(path);
            EXPECT_TRUE(RaisedMessage([&] {
                            stream->Open(FileItem(path) + QStringLiteral("/CHARSET=") +
                                         QLatin1String(charset));
                        }).contains(QStringLiteral("Nullbytes")))
                << charset;
        }
    }
}

// One line of Thai without a line end: "ช" (U+0E0A) holds a line-feed byte,
// so the file has line-feed bytes but no line-feed unit.
TEST(Utf16WithoutMark, OneLineWhoseLettersHoldLineFeedBytes) {
    FixtureDir dir;
    for (const auto encoding : {QStringEncoder::Utf16LE, QStringEncoder::Utf16BE}) {
        SCOPED_TRACE(encoding == QStringEncoder::Utf16LE ? "LE" : "BE");
        const QString path = dir.Write(QStringLiteral("thai.csv"),
                                       QStringEncoder(encoding)(QStringLiteral("สมชาย;สมศรี;ชลบุรี")));
        auto stream = CreateImportStream(path);
        stream->Open(FileItem(path) + QStringLiteral("/FIELDCHAR=#59"));
        const std::vector<QStringList> values = {QStringLiteral("สมชาย;สมศรี;ชลบุรี").split(u';')};
        EXPECT_EQ(ReadContent(*stream).records, values);
    }
}

// A guess from the look of the bytes gives way to a charset the user chose;
// UTF-16 that one-byte text does not make (CR LF units) is read whatever the
// charset, since a one-byte charset could only refuse its zero bytes.
TEST(Utf16WithoutMark, ChosenCharsetAgainstTheGuess) {
    struct Case {
        const char *name;
        const char16_t *text;
        bool certain;
    };
    const Case cases[] = {
        {"kana and ideographs of a few blocks, LF", u"やまだ太郎\nすずき一郎\nたなか\n", false},
        {"ideographs, CR LF", u"王伟\r\n李娜\r\n张敏\r\n", true},
    };
    FixtureDir dir;
    for (const Case &c : cases)
        for (const auto encoding : {QStringEncoder::Utf16LE, QStringEncoder::Utf16BE}) {
            SCOPED_TRACE(std::string(c.name) + (encoding == QStringEncoder::Utf16LE ? " LE" : " BE"));
            const QString text = QString::fromUtf16(c.text);
            const QString path = dir.Write(QStringLiteral("namen.txt"), QStringEncoder(encoding)(text));
            const TTextProbe probe = ProbeTextFile(path);
            ASSERT_TRUE(probe.Unicode);
            EXPECT_EQ(probe.Certain, c.certain);
            std::vector<QStringList> lines;
            for (const QString &line : QString(text).remove(u'\r').split(u'\n', Qt::SkipEmptyParts))
                lines.push_back({line});
            for (const char *charset :
                 {"", "/CHARSET=UTF16", "/CHARSET=MS-DOS", "/CHARSET=Windows", "/CHARSET=UTF8"}) {
                SCOPED_TRACE(charset);
                auto stream = CreateImportStream(path);
                const QString descriptor = FileItem(path) + QLatin1String(charset);
                if (c.certain || !*charset || QByteArray(charset).endsWith("UTF16")) {
                    stream->Open(descriptor);
                    EXPECT_EQ(ReadContent(*stream).records, lines);
                } else {
                    EXPECT_TRUE(RaisedMessage([&] { stream->Open(descriptor); })
                                    .contains(QStringLiteral(
                                        "wählen Sie bitte in den Dateioptionen den Zeichensatz UTF16")));
                }
            }
        }
}

TEST(UndecidedUTF16, ReadInItsOrderWhenTheUserChoosesUTF16) {
    FixtureDir dir;
    for (const QStringEncoder::Encoding encoding : {QStringEncoder::Utf16LE, QStringEncoder::Utf16BE}) {
        const QString path = dir.Write(QStringLiteral("namen.txt"),
                                       QStringEncoder(encoding)(QStringLiteral("\u4D56\u3DDD\n")));
        SCOPED_TRACE(encoding == QStringEncoder::Utf16LE ? "LE" : "BE");
        ExpectRefused(path, Refusal::MaybeUTF16);
        auto stream = CreateImportStream(path);
        stream->Open(FileItem(path) + QStringLiteral("/CHARSET=UTF16"));
        const StreamContent content = ReadContent(*stream);
        EXPECT_EQ(content.fields, QStringList{QStringLiteral("Feld1")});
        EXPECT_EQ(content.records, std::vector<QStringList>{{QStringLiteral("\u4D56\u3DDD")}});
    }
}

} // namespace
