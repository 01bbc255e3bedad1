// Byte-level behaviour of the character readers: byte-order marks, the code
// pages against glibc's iconv tables, UTF-8 across the 64 KiB block end,
// characters beyond the basic plane, NUL bytes and the end codes.
#include "csv/csv_ansi_reader.h"
#include "csv/csv_unicode_reader.h"
#include "fixture_files.h"
#include "text/single_byte_code_page.h"

#include <gtest/gtest.h>

#include <iconv.h>

#include <random>

namespace {

// The reader's block size, used to place characters around the end of the first block and to make
// test files that span several blocks.
constexpr qsizetype kBlock = TCSVCustomReader::kBlockSize;

// Reads until Eof turns true after a ReadChar. The character from that last read is the end code
// (27 from the single-byte readers, 0 from the Unicode reader) and is left out. Testing Eof rather
// than the character lets a NUL in the data count as a character.
std::u16string ReadAll(TCSVCustomReader &aReader, const QString &aPath) {
    aReader.Open(aPath);
    std::u16string chars;
    for (;;) {
        const char16_t c = aReader.ReadChar();
        if (aReader.Eof())
            break;
        chars += c;
    }
    return chars;
}

std::u16string U16(const QString &s) {
    return s.toStdU16String();
}

// glibc's view of one byte in a code page; false when iconv rejects it.
bool IconvByte(const char *aCodePage, unsigned char aByte, char16_t &aChar) {
    // A converter is opened for each byte, so no byte inherits state from another. A code page
    // iconv does not know throws, so it is never mistaken for a rejected byte.
    iconv_t cd = iconv_open("UTF-16LE", aCodePage);
    if (cd == iconv_t(-1))
        throw std::runtime_error("iconv cannot convert from this code page");
    char in[1] = {static_cast<char>(aByte)};
    char out[8] = {};
    char *inp = in, *outp = out;
    size_t inLeft = 1, outLeft = sizeof out;
    const size_t rc = iconv(cd, &inp, &inLeft, &outp, &outLeft);
    iconv_close(cd);
    // A byte counts as rejected when iconv fails or yields anything other than one UTF-16 unit (2
    // bytes). Otherwise the two bytes are joined little-endian.
    if (rc == size_t(-1) || sizeof out - outLeft != 2)
        return false;
    aChar =
        static_cast<char16_t>(static_cast<unsigned char>(out[0]) | (static_cast<unsigned char>(out[1]) << 8));
    return true;
}

struct CodePageCase {
    int number;
    const char *iconvName;
};

class CodePageVsIconv : public testing::TestWithParam<CodePageCase> {};

// Bytes 1 to 255 are written to one file and read through the reader for the code page. Each
// result is checked against iconv and then sent back through FromUnicode, which must return the
// same byte.
TEST_P(CodePageVsIconv, EveryByteDecodesAndEncodesAsGlibc) {
    const CodePageCase &c = GetParam();
    FixtureDir dir;
    QByteArray all;
    for (int b = 1; b < 256; ++b)
        all.append(static_cast<char>(b));
    TCSVASCIIReader reader(c.number);
    const std::u16string chars = ReadAll(reader, dir.Write(QStringLiteral("all.txt"), all));
    // One character per byte: no byte may be dropped or split.
    ASSERT_EQ(chars.size(), 255u);
    const TSingleByteCodePage *cp = TSingleByteCodePage::Find(c.number);
    ASSERT_NE(cp, nullptr);
    int rejected = 0;
    for (int b = 1; b < 256; ++b) {
        const char16_t got = chars[size_t(b - 1)];
        char16_t expected = 0;
        if (IconvByte(c.iconvName, static_cast<unsigned char>(b), expected))
            EXPECT_EQ(got, expected) << "byte " << b;
        else {
            // Bytes glibc leaves undefined pass through as Windows does.
            ++rejected;
            EXPECT_EQ(got, char16_t(b)) << "byte " << b;
        }
        EXPECT_EQ(static_cast<unsigned char>(cp->FromUnicode(got)), b)
            << "byte " << b << " does not round-trip";
    }
    // glibc rejects bytes only in 1252, five of them; for 437 and 850 it defines every byte from 1
    // up.
    EXPECT_EQ(rejected, c.number == 1252 ? 5 : 0);
    // A character outside the page, here 中, encodes as "?".
    EXPECT_EQ(cp->FromUnicode(u'\u4E2D'), '?');
    // In 1252 the euro has a byte of its own; in 437 and 850 it becomes "?" as well.
    EXPECT_EQ(cp->Encode(u"Köln \u20AC\u4E2D"),
              QByteArray(c.number == 1252 ? "K\xF6ln \x80?" : "K\x94ln ??"));
}

INSTANTIATE_TEST_SUITE_P(CodePages, CodePageVsIconv,
                         testing::Values(CodePageCase{437, "CP437"}, CodePageCase{850, "CP850"},
                                         CodePageCase{1252, "CP1252"}),
                         [](const testing::TestParamInfo<CodePageCase> &i) {
                             return std::to_string(i.param.number);
                         });

TEST(SingleByteReaders, NamedBytes) {
    FixtureDir dir;
    const QString path = dir.Write(QStringLiteral("b.txt"), QByteArray("\xFC\x80\x81", 3));
    TCSVAnsiReader ansi;
    EXPECT_EQ(ReadAll(ansi, path), std::u16string(u"\u00FC\u20AC\u0081")) << "Windows is 1252, not Latin-1";
    TCSVASCIIReader dos(850);
    // The same three bytes give different characters under code page 850 than under the 1252
    // reader.
    EXPECT_EQ(ReadAll(dos, path), std::u16string(u"\u00B3\u00C7\u00FC"));
}

TEST(SingleByteReaders, EndCodeAndSizes) {
    FixtureDir dir;
    TCSVAnsiReader reader;
    // Size and Position are -1 before Open.
    EXPECT_EQ(reader.Size(), -1);
    EXPECT_EQ(reader.Position(), -1);
    reader.Open(dir.Write(QStringLiteral("ab.txt"), "ab"));
    EXPECT_EQ(reader.Size(), 2);
    EXPECT_EQ(reader.PeekChar(), u'a');
    EXPECT_EQ(reader.ReadChar(), u'a');
    EXPECT_EQ(reader.ReadChar(), u'b');
    EXPECT_FALSE(reader.Eof());
    // Past the last byte, ReadChar returns the end code 27 and sets Eof, and PeekChar keeps
    // returning that code.
    EXPECT_EQ(reader.ReadChar(), char16_t(27));
    EXPECT_TRUE(reader.Eof());
    EXPECT_EQ(reader.PeekChar(), char16_t(27));
    // Moving to byte 1 and dropping the buffer makes the next read start at "b" and clears Eof.
    reader.SetPosition(1);
    reader.ResetBuffer();
    EXPECT_EQ(reader.ReadChar(), u'b');
    EXPECT_FALSE(reader.Eof());
}

TEST(SingleByteReaders, MissingFileRaises) {
    FixtureDir dir;
    TCSVAnsiReader reader;
    EXPECT_THROW(reader.Open(dir.Path(QStringLiteral("fehlt.csv"))), EADEError);
}

struct BomCase {
    const char *name;
    QByteArray bytes;
    TTextEncoding defaultEncoding;
    TTextEncoding expected;
    std::u16string chars;
};

class UnicodeBom : public testing::TestWithParam<BomCase> {};

// The mark decides the encoding, and the default applies only when there is none, so the unmarked
// file keeps UTF8. An odd last byte in UTF-16 is dropped, and a file that is only a mark reads as
// empty.
TEST_P(UnicodeBom, MarkDecidesAndIsSkipped) {
    const BomCase &c = GetParam();
    FixtureDir dir;
    TCSVUnicodeReader reader(c.defaultEncoding);
    EXPECT_EQ(ReadAll(reader, dir.Write(QStringLiteral("bom.txt"), c.bytes)), c.chars);
    EXPECT_EQ(reader.Encoding(), c.expected);
    // Rewinding starts after the mark again.
    reader.ResetBuffer();
    // On an empty file, the first read after the reset gives the Unicode end code 0.
    EXPECT_EQ(reader.ReadChar(), c.chars.empty() ? char16_t(0) : c.chars[0]);
}

INSTANTIATE_TEST_SUITE_P(Marks, UnicodeBom,
                         testing::Values(BomCase{"utf8_ten_bytes",
                                                 QByteArray("\xEF\xBB\xBFK\xC3\xB6ln!!", 10),
                                                 TTextEncoding::UTF16LE, TTextEncoding::UTF8, u"K\u00F6ln!!"},
                                         BomCase{"utf16le", QByteArray("\xFF\xFEK\x00\xF6\x00", 6),
                                                 TTextEncoding::UTF8, TTextEncoding::UTF16LE, u"K\u00F6"},
                                         BomCase{"utf16be", QByteArray("\xFE\xFF\x00K\x20\xAC", 6),
                                                 TTextEncoding::UTF8, TTextEncoding::UTF16BE, u"K\u20AC"},
                                         BomCase{"none_uses_default", QByteArray("\xC3\xBC", 2),
                                                 TTextEncoding::UTF8, TTextEncoding::UTF8, u"\u00FC"},
                                         BomCase{"utf16_odd_last_byte_dropped",
                                                 QByteArray("\xFF\xFE"
                                                            "a\x00"
                                                            "b",
                                                            5),
                                                 TTextEncoding::UTF8, TTextEncoding::UTF16LE, u"a"},
                                         BomCase{"mark_only", QByteArray("\xEF\xBB\xBF", 3),
                                                 TTextEncoding::UTF8, TTextEncoding::UTF8, u""}),
                         [](const testing::TestParamInfo<BomCase> &i) { return std::string(i.param.name); });

struct Utf8Case {
    const char *name;
    QByteArray bytes;
    std::u16string chars;
};

class Utf8Decoding : public testing::TestWithParam<Utf8Case> {};

TEST_P(Utf8Decoding, Chars) {
    const Utf8Case &c = GetParam();
    FixtureDir dir;
    TCSVUnicodeReader reader(TTextEncoding::UTF8);
    EXPECT_EQ(ReadAll(reader, dir.Write(QStringLiteral("u.txt"), c.bytes)), c.chars);
    // After the last character, a further read returns 0 and Eof stays true.
    EXPECT_EQ(reader.ReadChar(), char16_t(0));
    EXPECT_TRUE(reader.Eof());
}

// A byte that does not start a complete valid sequence is read alone as a 1252 character. So a
// sequence cut off at the end of the file gives one character per byte.
INSTANTIATE_TEST_SUITE_P(
    Sequences, Utf8Decoding,
    testing::Values(Utf8Case{"beyond_bmp_is_surrogate_pair", QByteArray("a\xF0\x9F\x98\x80z"),
                             u"a\U0001F600z"},
                    Utf8Case{"nul_is_a_character", QByteArray("a\0b", 3), std::u16string(u"a\0b", 3)},
                    Utf8Case{"invalid_bytes_read_as_windows_1252",
                             QByteArray("\xFF"
                                        "a\xC0\x80"
                                        "b\xED\xA0\x80"
                                        "M\xFCller"),
                             u"\u00FFa\u00C0\u20ACb\u00ED\u00A0\u20ACM\u00FCller"},
                    Utf8Case{"cut_sequence_at_end", QByteArray("x\xE2\x82"), u"x\u00E2\u201A"},
                    Utf8Case{"three_bytes", QByteArray("\xE2\x82\xAC"), u"\u20AC"}),
    [](const testing::TestParamInfo<Utf8Case> &i) { return std::string(i.param.name); });

// A multi-byte character placed so that it straddles the end of the first
// 64 KiB block, with little or much data after it (the old reader mis-read
// a character there when 4 bytes or fewer followed the block).
TEST(Utf8Decoding, CharacterAcrossBlockBoundary) {
    FixtureDir dir;
    const struct {
        const char *bytes;
        std::u16string chars;
    } characters[] = {
        {"\xC3\xBC", u"\u00FC"}, {"\xE2\x82\xAC", u"\u20AC"}, {"\xF0\x9F\x98\x80", u"\U0001F600"}};
    for (const auto &ch : characters) {
        const qsizetype len = qsizetype(strlen(ch.bytes));
        // start covers every position that puts the first byte in the first block and at least one
        // byte in the next. For the 4-byte character these are kBlock − 3 to kBlock − 1; for the
        // 2-byte one, only kBlock − 1. Tails of 0, 2 and 1000 bytes leave nothing, very little or
        // plenty after the character.
        for (qsizetype start = kBlock - len + 1; start < kBlock; ++start)
            for (qsizetype tail : {qsizetype(0), qsizetype(2), qsizetype(1000)}) {
                QByteArray bytes(start, 'a');
                bytes.append(ch.bytes);
                bytes.append(QByteArray(tail, 'z'));
                std::u16string expected(size_t(start), u'a');
                expected += ch.chars;
                expected += std::u16string(size_t(tail), u'z');
                TCSVUnicodeReader reader(TTextEncoding::UTF8);
                EXPECT_EQ(ReadAll(reader, dir.Write(QStringLiteral("edge.txt"), bytes)), expected)
                    << "start " << start << " tail " << tail;
            }
    }
}

// Random text over the whole range of code points, written by Qt's encoder,
// reads back unchanged across many block ends.
TEST(Utf8Decoding, RandomTextRoundTrips) {
    // A fixed seed gives the same text on every run.
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> kind(0, 9);
    std::uniform_int_distribution<char32_t> ascii(32, 126), bmp(0xA0, 0xD7FF), astral(0x10000, 0x10FFFF);
    QString text;
    // The length is counted in UTF-16 units, so the text spans at least three blocks in either
    // encoding.
    while (text.size() < 3 * kBlock) {
        const int k = kind(rng);
        // Kinds 0–5 give printable ASCII, 6–8 a character below the surrogate range and 9 one
        // beyond the basic plane. No lone surrogate is produced, and about one character in ten
        // needs four UTF-8 bytes.
        const char32_t cp = k < 6 ? ascii(rng) : k < 9 ? bmp(rng) : astral(rng);
        text += QString::fromUcs4(&cp, 1);
    }
    FixtureDir dir;
    TCSVUnicodeReader reader(TTextEncoding::UTF8);
    EXPECT_EQ(ReadAll(reader, dir.Write(QStringLiteral("r.txt"), text.toUtf8())), U16(text));
    TCSVUnicodeReader utf16(TTextEncoding::UTF16LE);
    // The UTF-16 bytes are taken straight from the QString's storage.
    QByteArray le(reinterpret_cast<const char *>(text.utf16()), text.size() * 2);
    EXPECT_EQ(ReadAll(utf16, dir.Write(QStringLiteral("r16.txt"), le)), U16(text));
}

// IsUTF8Text looks at the whole file. Plain ASCII gives false, and a valid two-byte sequence
// straddling the end of the first block gives true. A lone high byte a whole block further on
// turns the answer back to false.
TEST(Utf8Decoding, SniffingTheWholeFile) {
    FixtureDir dir;
    QByteArray ascii(2 * kBlock, 'a');
    EXPECT_FALSE(TCSVUnicodeReader::IsUTF8Text(dir.Write(QStringLiteral("a.txt"), ascii)))
        << "ASCII reads alike";
    QByteArray straddle(kBlock - 1, 'a');
    straddle.append("\xC3\xBC"
                    "b");
    EXPECT_TRUE(TCSVUnicodeReader::IsUTF8Text(dir.Write(QStringLiteral("b.txt"), straddle)));
    QByteArray lateLatin = straddle;
    lateLatin.append(QByteArray(kBlock, 'c')).append("\xFC");
    EXPECT_FALSE(TCSVUnicodeReader::IsUTF8Text(dir.Write(QStringLiteral("c.txt"), lateLatin)))
        << "a 1252 byte far behind the first block still counts";
}

} // namespace
