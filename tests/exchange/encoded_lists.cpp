/*
 * Builds inputs of semicolon-separated lines in given encodings, each with a group and a name.
 * UTF16Lists draws random letters from each Unicode block in kBlocks that has at least two
 * letters, and encodes the same lines as UTF-16 in both byte orders with both line ends, keeping
 * the lines for comparison. ZeroByteLists picks names from a fixed pool, encodes them as UTF-8 or
 * Windows-1252, and puts a zero byte before each line end, after it, or inside the line. Both seed
 * std::mt19937 with fixed values, so with the same standard library the lists come out the same on
 * every run.
 */
#include "encoded_lists.h"

#include "text/single_byte_code_page.h"

#include <QStringEncoder>

#include <random>

namespace {

// An inclusive range of code points, first through last, with the block's name for the list names.
struct Block {
    char32_t first;
    char32_t last;
    const char *name;
};

// The blocks of Unicode 14 up to plane 2 that hold letters; surrogates and
// private use left out.
const Block kBlocks[] = {
    {0x0000, 0x007F, "Basic Latin"},
    {0x0080, 0x00FF, "Latin-1 Supplement"},
    {0x0100, 0x017F, "Latin Extended-A"},
    {0x0180, 0x024F, "Latin Extended-B"},
    {0x0250, 0x02AF, "IPA Extensions"},
    {0x02B0, 0x02FF, "Spacing Modifier Letters"},
    {0x0370, 0x03FF, "Greek and Coptic"},
    {0x0400, 0x04FF, "Cyrillic"},
    {0x0500, 0x052F, "Cyrillic Supplement"},
    {0x0530, 0x058F, "Armenian"},
    {0x0590, 0x05FF, "Hebrew"},
    {0x0600, 0x06FF, "Arabic"},
    {0x0700, 0x074F, "Syriac"},
    {0x0750, 0x077F, "Arabic Supplement"},
    {0x0780, 0x07BF, "Thaana"},
    {0x07C0, 0x07FF, "NKo"},
    {0x0800, 0x083F, "Samaritan"},
    {0x0840, 0x085F, "Mandaic"},
    {0x0860, 0x086F, "Syriac Supplement"},
    {0x0870, 0x089F, "Arabic Extended-B"},
    {0x08A0, 0x08FF, "Arabic Extended-A"},
    {0x0900, 0x097F, "Devanagari"},
    {0x0980, 0x09FF, "Bengali"},
    {0x0A00, 0x0A7F, "Gurmukhi"},
    {0x0A80, 0x0AFF, "Gujarati"},
    {0x0B00, 0x0B7F, "Oriya"},
    {0x0B80, 0x0BFF, "Tamil"},
    {0x0C00, 0x0C7F, "Telugu"},
    {0x0C80, 0x0CFF, "Kannada"},
    {0x0D00, 0x0D7F, "Malayalam"},
    {0x0D80, 0x0DFF, "Sinhala"},
    {0x0E00, 0x0E7F, "Thai"},
    {0x0E80, 0x0EFF, "Lao"},
    {0x0F00, 0x0FFF, "Tibetan"},
    {0x1000, 0x109F, "Myanmar"},
    {0x10A0, 0x10FF, "Georgian"},
    {0x1100, 0x11FF, "Hangul Jamo"},
    {0x1200, 0x137F, "Ethiopic"},
    {0x1380, 0x139F, "Ethiopic Supplement"},
    {0x13A0, 0x13FF, "Cherokee"},
    {0x1400, 0x167F, "Unified Canadian Aboriginal Syllabics"},
    {0x1680, 0x169F, "Ogham"},
    {0x16A0, 0x16FF, "Runic"},
    {0x1700, 0x171F, "Tagalog"},
    {0x1720, 0x173F, "Hanunoo"},
    {0x1740, 0x175F, "Buhid"},
    {0x1760, 0x177F, "Tagbanwa"},
    {0x1780, 0x17FF, "Khmer"},
    {0x1800, 0x18AF, "Mongolian"},
    {0x18B0, 0x18FF, "Unified Canadian Aboriginal Syllabics Extended"},
    {0x1900, 0x194F, "Limbu"},
    {0x1950, 0x197F, "Tai Le"},
    {0x1980, 0x19DF, "New Tai Lue"},
    {0x1A00, 0x1A1F, "Buginese"},
    {0x1A20, 0x1AAF, "Tai Tham"},
    {0x1B00, 0x1B7F, "Balinese"},
    {0x1B80, 0x1BBF, "Sundanese"},
    {0x1BC0, 0x1BFF, "Batak"},
    {0x1C00, 0x1C4F, "Lepcha"},
    {0x1C50, 0x1C7F, "Ol Chiki"},
    {0x1C80, 0x1C8F, "Cyrillic Extended-C"},
    {0x1C90, 0x1CBF, "Georgian Extended"},
    {0x1CD0, 0x1CFF, "Vedic Extensions"},
    {0x1D00, 0x1D7F, "Phonetic Extensions"},
    {0x1D80, 0x1DBF, "Phonetic Extensions Supplement"},
    {0x1E00, 0x1EFF, "Latin Extended Additional"},
    {0x1F00, 0x1FFF, "Greek Extended"},
    {0x2070, 0x209F, "Superscripts and Subscripts"},
    {0x2100, 0x214F, "Letterlike Symbols"},
    {0x2150, 0x218F, "Number Forms"},
    {0x2C00, 0x2C5F, "Glagolitic"},
    {0x2C60, 0x2C7F, "Latin Extended-C"},
    {0x2C80, 0x2CFF, "Coptic"},
    {0x2D00, 0x2D2F, "Georgian Supplement"},
    {0x2D30, 0x2D7F, "Tifinagh"},
    {0x2D80, 0x2DDF, "Ethiopic Extended"},
    {0x3000, 0x303F, "CJK Symbols and Punctuation"},
    {0x3040, 0x309F, "Hiragana"},
    {0x30A0, 0x30FF, "Katakana"},
    {0x3100, 0x312F, "Bopomofo"},
    {0x3130, 0x318F, "Hangul Compatibility Jamo"},
    {0x31A0, 0x31BF, "Bopomofo Extended"},
    {0x31F0, 0x31FF, "Katakana Phonetic Extensions"},
    {0x3400, 0x4DBF, "CJK Unified Ideographs Extension A"},
    {0x4E00, 0x9FFF, "CJK Unified Ideographs"},
    {0xA000, 0xA48F, "Yi Syllables"},
    {0xA4D0, 0xA4FF, "Lisu"},
    {0xA500, 0xA63F, "Vai"},
    {0xA640, 0xA69F, "Cyrillic Extended-B"},
    {0xA6A0, 0xA6FF, "Bamum"},
    {0xA700, 0xA71F, "Modifier Tone Letters"},
    {0xA720, 0xA7FF, "Latin Extended-D"},
    {0xA800, 0xA82F, "Syloti Nagri"},
    {0xA840, 0xA87F, "Phags-pa"},
    {0xA880, 0xA8DF, "Saurashtra"},
    {0xA8E0, 0xA8FF, "Devanagari Extended"},
    {0xA900, 0xA92F, "Kayah Li"},
    {0xA930, 0xA95F, "Rejang"},
    {0xA960, 0xA97F, "Hangul Jamo Extended-A"},
    {0xA980, 0xA9DF, "Javanese"},
    {0xA9E0, 0xA9FF, "Myanmar Extended-B"},
    {0xAA00, 0xAA5F, "Cham"},
    {0xAA60, 0xAA7F, "Myanmar Extended-A"},
    {0xAA80, 0xAADF, "Tai Viet"},
    {0xAAE0, 0xAAFF, "Meetei Mayek Extensions"},
    {0xAB00, 0xAB2F, "Ethiopic Extended-A"},
    {0xAB30, 0xAB6F, "Latin Extended-E"},
    {0xAB70, 0xABBF, "Cherokee Supplement"},
    {0xABC0, 0xABFF, "Meetei Mayek"},
    {0xAC00, 0xD7AF, "Hangul Syllables"},
    {0xD7B0, 0xD7FF, "Hangul Jamo Extended-B"},
    {0xF900, 0xFAFF, "CJK Compatibility Ideographs"},
    {0xFB00, 0xFB4F, "Alphabetic Presentation Forms"},
    {0xFB50, 0xFDFF, "Arabic Presentation Forms-A"},
    {0xFE70, 0xFEFF, "Arabic Presentation Forms-B"},
    {0xFF00, 0xFFEF, "Halfwidth and Fullwidth Forms"},
    {0x10000, 0x1007F, "Linear B Syllabary"},
    {0x10080, 0x100FF, "Linear B Ideograms"},
    {0x10280, 0x1029F, "Lycian"},
    {0x102A0, 0x102DF, "Carian"},
    {0x10300, 0x1032F, "Old Italic"},
    {0x10330, 0x1034F, "Gothic"},
    {0x10350, 0x1037F, "Old Permic"},
    {0x10380, 0x1039F, "Ugaritic"},
    {0x103A0, 0x103DF, "Old Persian"},
    {0x10400, 0x1044F, "Deseret"},
    {0x10450, 0x1047F, "Shavian"},
    {0x10480, 0x104AF, "Osmanya"},
    {0x104B0, 0x104FF, "Osage"},
    {0x10500, 0x1052F, "Elbasan"},
    {0x10530, 0x1056F, "Caucasian Albanian"},
    {0x10570, 0x105BF, "Vithkuqi"},
    {0x10600, 0x1077F, "Linear A"},
    {0x10780, 0x107BF, "Latin Extended-F"},
    {0x10800, 0x1083F, "Cypriot Syllabary"},
    {0x10840, 0x1085F, "Imperial Aramaic"},
    {0x10860, 0x1087F, "Palmyrene"},
    {0x10880, 0x108AF, "Nabataean"},
    {0x108E0, 0x108FF, "Hatran"},
    {0x10900, 0x1091F, "Phoenician"},
    {0x10920, 0x1093F, "Lydian"},
    {0x10980, 0x1099F, "Meroitic Hieroglyphs"},
    {0x109A0, 0x109FF, "Meroitic Cursive"},
    {0x10A00, 0x10A5F, "Kharoshthi"},
    {0x10A60, 0x10A7F, "Old South Arabian"},
    {0x10A80, 0x10A9F, "Old North Arabian"},
    {0x10AC0, 0x10AFF, "Manichaean"},
    {0x10B00, 0x10B3F, "Avestan"},
    {0x10B40, 0x10B5F, "Inscriptional Parthian"},
    {0x10B60, 0x10B7F, "Inscriptional Pahlavi"},
    {0x10B80, 0x10BAF, "Psalter Pahlavi"},
    {0x10C00, 0x10C4F, "Old Turkic"},
    {0x10C80, 0x10CFF, "Old Hungarian"},
    {0x10D00, 0x10D3F, "Hanifi Rohingya"},
    {0x10E80, 0x10EBF, "Yezidi"},
    {0x10F00, 0x10F2F, "Old Sogdian"},
    {0x10F30, 0x10F6F, "Sogdian"},
    {0x10F70, 0x10FAF, "Old Uyghur"},
    {0x10FB0, 0x10FDF, "Chorasmian"},
    {0x10FE0, 0x10FFF, "Elymaic"},
    {0x11000, 0x1107F, "Brahmi"},
    {0x11080, 0x110CF, "Kaithi"},
    {0x110D0, 0x110FF, "Sora Sompeng"},
    {0x11100, 0x1114F, "Chakma"},
    {0x11150, 0x1117F, "Mahajani"},
    {0x11180, 0x111DF, "Sharada"},
    {0x11200, 0x1124F, "Khojki"},
    {0x11280, 0x112AF, "Multani"},
    {0x112B0, 0x112FF, "Khudawadi"},
    {0x11300, 0x1137F, "Grantha"},
    {0x11400, 0x1147F, "Newa"},
    {0x11480, 0x114DF, "Tirhuta"},
    {0x11580, 0x115FF, "Siddham"},
    {0x11600, 0x1165F, "Modi"},
    {0x11680, 0x116CF, "Takri"},
    {0x11700, 0x1174F, "Ahom"},
    {0x11800, 0x1184F, "Dogra"},
    {0x118A0, 0x118FF, "Warang Citi"},
    {0x11900, 0x1195F, "Dives Akuru"},
    {0x119A0, 0x119FF, "Nandinagari"},
    {0x11A00, 0x11A4F, "Zanabazar Square"},
    {0x11A50, 0x11AAF, "Soyombo"},
    {0x11AB0, 0x11ABF, "Unified Canadian Aboriginal Syllabics Extended-A"},
    {0x11AC0, 0x11AFF, "Pau Cin Hau"},
    {0x11C00, 0x11C6F, "Bhaiksuki"},
    {0x11C70, 0x11CBF, "Marchen"},
    {0x11D00, 0x11D5F, "Masaram Gondi"},
    {0x11D60, 0x11DAF, "Gunjala Gondi"},
    {0x11EE0, 0x11EFF, "Makasar"},
    {0x12000, 0x123FF, "Cuneiform"},
    {0x12480, 0x1254F, "Early Dynastic Cuneiform"},
    {0x12F90, 0x12FFF, "Cypro-Minoan"},
    {0x13000, 0x1342F, "Egyptian Hieroglyphs"},
    {0x14400, 0x1467F, "Anatolian Hieroglyphs"},
    {0x16800, 0x16A3F, "Bamum Supplement"},
    {0x16A40, 0x16A6F, "Mro"},
    {0x16A70, 0x16ACF, "Tangsa"},
    {0x16AD0, 0x16AFF, "Bassa Vah"},
    {0x16B00, 0x16B8F, "Pahawh Hmong"},
    {0x16E40, 0x16E9F, "Medefaidrin"},
    {0x16F00, 0x16F9F, "Miao"},
    {0x16FE0, 0x16FFF, "Ideographic Symbols and Punctuation"},
    {0x17000, 0x187FF, "Tangut"},
    {0x18800, 0x18AFF, "Tangut Components"},
    {0x18B00, 0x18CFF, "Khitan Small Script"},
    {0x18D00, 0x18D7F, "Tangut Supplement"},
    {0x1AFF0, 0x1AFFF, "Kana Extended-B"},
    {0x1B000, 0x1B0FF, "Kana Supplement"},
    {0x1B100, 0x1B12F, "Kana Extended-A"},
    {0x1B130, 0x1B16F, "Small Kana Extension"},
    {0x1B170, 0x1B2FF, "Nushu"},
    {0x1BC00, 0x1BC9F, "Duployan"},
    {0x1D400, 0x1D7FF, "Mathematical Alphanumeric Symbols"},
    {0x1DF00, 0x1DFFF, "Latin Extended-G"},
    {0x1E100, 0x1E14F, "Nyiakeng Puachue Hmong"},
    {0x1E290, 0x1E2BF, "Toto"},
    {0x1E2C0, 0x1E2FF, "Wancho"},
    {0x1E7E0, 0x1E7FF, "Ethiopic Extended-B"},
    {0x1E800, 0x1E8DF, "Mende Kikakui"},
    {0x1E900, 0x1E95F, "Adlam"},
    {0x1EE00, 0x1EEFF, "Arabic Mathematical Alphabetic Symbols"},
    {0x20000, 0x2A6DF, "CJK Unified Ideographs Extension B"},
    {0x2A700, 0x2B73F, "CJK Unified Ideographs Extension C"},
    {0x2B740, 0x2B81F, "CJK Unified Ideographs Extension D"},
    {0x2B820, 0x2CEAF, "CJK Unified Ideographs Extension E"},
    {0x2CEB0, 0x2EBEF, "CJK Unified Ideographs Extension F"},
    {0x2F800, 0x2FA1F, "CJK Compatibility Ideographs Supplement"},
};

// The count is uniform in [aMin, aMax], inclusive. Letters are drawn with replacement, so repeats
// occur. aLetters must not be empty, because size() - 1 would wrap. fromUcs4 turns letters above
// plane 0 into surrogate pairs, so the string can hold more QChars than the count.
QString Letters(const std::vector<char32_t> &aLetters, std::mt19937 &aRandom, int aMin, int aMax) {
    QString name;
    const int count = std::uniform_int_distribution<int>(aMin, aMax)(aRandom);
    for (int i = 0; i < count; ++i) {
        const char32_t c = aLetters[std::uniform_int_distribution<size_t>(0, aLetters.size() - 1)(aRandom)];
        name += QString::fromUcs4(&c, 1);
    }
    return name;
}

// A number from 1 to 99999 without leading zeros.
QString Number(std::mt19937 &aRandom) {
    return QString::number(std::uniform_int_distribution<int>(1, 99999)(aRandom));
}

// Every line, the last one included, ends with aLineEnd. Values are joined without quoting, so
// they must not contain ';'. Neither generator puts one into a value.
QByteArray Joined(const std::vector<QStringList> &aLines, const char *aLineEnd) {
    QString text;
    for (const QStringList &line : aLines)
        text += line.join(u';') + QString::fromLatin1(aLineEnd);
    return text.toUtf8();
}

} // namespace

// Per block, 2 column counts × 2 digit choices × 2 byte orders × 2 line ends give 16 lists. The
// four encodings of one column and digit choice share the same five lines.
std::vector<EncodedList> UTF16Lists() {
    std::vector<EncodedList> lists;
    for (const Block &block : kBlocks) {
        std::vector<char32_t> letters;
        for (char32_t c = block.first; c <= block.last; ++c)
            if (QChar::isLetter(c))
                letters.push_back(c);
        // Blocks with fewer than two letters give no lists.
        if (letters.size() < 2)
            continue;
        // The generator is seeded with the block's first code point, so a block's lists do not
        // change when other blocks are added or removed. The same generator runs on through all
        // four column and digit combinations of the block.
        std::mt19937 random(block.first);
        for (const int columns : {1, 3})
            for (const bool digits : {false, true}) {
                // One line a name, or three values a line; digits as a house
                // number after the name or as a postcode in the last column.
                std::vector<QStringList> lines;
                for (int n = 0; n < 5; ++n) {
                    QStringList values;
                    for (int col = 0; col < columns; ++col)
                        values << Letters(letters, random, 2, 5);
                    // With one column the number follows the name after a blank, as in "Ab 123".
                    // With three columns the last value is replaced by the number alone.
                    if (digits && columns == 1)
                        values.back() += u' ' + Number(random);
                    else if (digits)
                        values.back() = Number(random);
                    lines.push_back(values);
                }
                for (const bool bigEndian : {false, true})
                    for (const char *lineEnd : {"\r\n", "\n"}) {
                        EncodedList list;
                        list.group =
                            QStringLiteral("%1, %2 %3%4")
                                .arg(QString::fromLatin1(block.name))
                                .arg(columns)
                                .arg(columns == 1 ? QStringLiteral("column") : QStringLiteral("columns"))
                                .arg(digits ? QStringLiteral(" with digits") : QString());
                        list.name = list.group +
                                    (bigEndian ? QStringLiteral(", BE") : QStringLiteral(", LE")) +
                                    (lineEnd[1] ? QStringLiteral(", CR LF") : QStringLiteral(", LF"));
                        list.utf16 = true;
                        list.bigEndian = bigEndian;
                        list.lines = lines;
                        // The text built by Joined as UTF-8 is turned back into a QString and then
                        // encoded with QStringEncoder's default flags, which write no byte order
                        // mark.
                        const QString text = QString::fromUtf8(Joined(lines, lineEnd));
                        list.bytes = QStringEncoder(bigEndian ? QStringEncoder::Utf16BE
                                                              : QStringEncoder::Utf16LE)(text);
                        lists.push_back(std::move(list));
                    }
            }
    }
    return lists;
}

// 2 encodings × 2 column counts × 2 digit choices × 2 line ends × 3 zero placements × 10 give 480
// lists, each with 2 to 12 lines. The pool holds umlauts, ß and ë, so the UTF-8 and Windows-1252
// bytes differ.
std::vector<EncodedList> ZeroByteLists() {
    const QStringList pool = QStringLiteral("Zoë Hoffmann;Klaus Hoffmann;Günther Becker;Klaus Koch;Jo Koch;"
                                            "Uwe Lange;Maria Groß;Sören Brandt;Jürgen Weiß;Lea Schäfer;"
                                            "Till Öztürk;Ida Krüger;Anna Weber;Paul Braun;Jörg Maier;"
                                            "Emma Huber;Björn Müller;Ute Kühn;Max Meier;Eva Fuchs")
                                 .split(u';');
    std::mt19937 random(20261213);
    // Names are drawn with replacement, so a line may repeat a name.
    auto pick = [&] { return pool[std::uniform_int_distribution<qsizetype>(0, pool.size() - 1)(random)]; };
    enum Zero { Before, After, Inside };
    std::vector<EncodedList> lists;
    for (const bool utf8 : {true, false})
        for (const int columns : {1, 3})
            for (const bool digits : {false, true})
                for (const char *lineEnd : {"\r\n", "\n"})
                    for (const Zero zero : {Before, After, Inside})
                        for (int n = 0; n < 10; ++n) {
                            const int count = std::uniform_int_distribution<int>(2, 12)(random);
                            QByteArray bytes;
                            for (int line = 0; line < count; ++line) {
                                QStringList values;
                                for (int col = 0; col < columns; ++col)
                                    values << pick();
                                if (digits)
                                    values.back() =
                                        columns == 1 ? values.back() + u' ' + Number(random) : Number(random);
                                const QString text = values.join(u';');
                                QByteArray encoded =
                                    utf8 ? text.toUtf8() : TSingleByteCodePage::Find(1252)->Encode(text);
                                // The zero goes before a position from 1 to size - 1, so at least
                                // one byte of the line stands on each side of it. The shortest
                                // pool name, "Jo Koch", has 7 bytes, so that range is never empty.
                                // With three columns the zero can land next to a ';'.
                                if (zero == Inside)
                                    encoded.insert(std::uniform_int_distribution<qsizetype>(
                                                       1, encoded.size() - 1)(random),
                                                   '\0');
                                // Before gives "text\0\r\n". After gives "text\r\n\0", so the zero
                                // opens the next line, or trails the file after the last line.
                                bytes += zero == Before  ? encoded + '\0' + lineEnd
                                         : zero == After ? encoded + lineEnd + '\0'
                                                         : encoded + lineEnd;
                            }
                            EncodedList list;
                            list.group =
                                QStringLiteral("%1, %2 %3%4, zero %5")
                                    .arg(utf8 ? QStringLiteral("UTF-8") : QStringLiteral("Windows-1252"))
                                    .arg(columns)
                                    .arg(columns == 1 ? QStringLiteral("column") : QStringLiteral("columns"))
                                    .arg(digits ? QStringLiteral(" with digits") : QString())
                                    .arg(zero == Before  ? QStringLiteral("before the line end")
                                         : zero == After ? QStringLiteral("after the line end")
                                                         : QStringLiteral("inside a value"));
                            // The line end and the case number n make each name unique among the
                            // 480 lists.
                            list.name = list.group +
                                        (lineEnd[1] ? QStringLiteral(", CR LF") : QStringLiteral(", LF")) +
                                        QStringLiteral(" #%1").arg(n);
                            list.bytes = bytes;
                            lists.push_back(std::move(list));
                        }
    return lists;
}
