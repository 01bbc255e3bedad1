/*
 * Converts the text bytes of a dBase table into QString, with one TDbfCodePage per code page
 * number. The constructor first tries a built-in single-byte table from TSingleByteCodePage.
 * Otherwise it opens iconv. For a single-byte page, iconv converts all 256 bytes once into fTable
 * and is then closed. For the four multi-byte pages, the handle is kept and used on every Decode
 * call. FromLanguageDriver maps the header byte to a number, and a process-wide default covers
 * tables whose byte names none.
 */
#include "dbase/dbf_code_page.h"

#include "streams/ade_base.h"
#include "text/single_byte_code_page.h"

#include <iconv.h>

#include <atomic>
#include <cstring>

namespace {

// Atomic, so the loads and stores made by separate opens do not race.
std::atomic<int> gDefaultCodePage{1252};

struct TDriver {
    unsigned char Byte;
    int CodePage;
};

// The language-driver bytes of dBase, FoxPro and Visual FoxPro.
constexpr TDriver kDrivers[] = {
    {0x01, 437},  {0x02, 850},   {0x03, 1252},  {0x04, 10000}, {0x08, 865},  {0x09, 437},  {0x0A, 850},
    {0x0B, 437},  {0x0D, 437},   {0x0E, 850},   {0x0F, 437},   {0x10, 850},  {0x11, 437},  {0x12, 850},
    {0x13, 932},  {0x14, 850},   {0x15, 437},   {0x16, 850},   {0x17, 865},  {0x18, 437},  {0x19, 437},
    {0x1A, 850},  {0x1B, 437},   {0x1C, 863},   {0x1D, 850},   {0x1F, 852},  {0x22, 852},  {0x23, 852},
    {0x24, 860},  {0x25, 850},   {0x26, 866},   {0x37, 850},   {0x40, 852},  {0x4D, 936},  {0x4E, 949},
    {0x4F, 950},  {0x50, 874},   {0x57, 1252},  {0x58, 1252},  {0x59, 1252}, {0x64, 852},  {0x65, 866},
    {0x66, 865},  {0x67, 861},   {0x6A, 737},   {0x6B, 857},   {0x6C, 863},  {0x78, 950},  {0x79, 949},
    {0x7A, 936},  {0x7B, 932},   {0x7C, 874},   {0x7D, 1255},  {0x7E, 1256}, {0x86, 737},  {0x87, 852},
    {0x88, 857},  {0x96, 10007}, {0x97, 10029}, {0x98, 10006}, {0xC8, 1250}, {0xC9, 1251}, {0xCA, 1254},
    {0xCB, 1253}, {0xCC, 1257},
};

// These pages keep their iconv handle, because a single byte does not stand for a whole character
// in them.
bool IsMultiByte(int aCodePage) {
    return aCodePage == 932 || aCodePage == 936 || aCodePage == 949 || aCodePage == 950;
}

// The Mac pages use iconv's own names. Every other number becomes "CP" followed by the number, so
// 850 gives "CP850".
QByteArray IconvName(int aCodePage) {
    switch (aCodePage) {
    case 10000:
        return "MACINTOSH";
    case 10006:
        return "MAC-GREEK";
    case 10007:
        return "MAC-CYRILLIC";
    case 10029:
        return "MAC-CENTRALEUROPE";
    default:
        return "CP" + QByteArray::number(aCodePage);
    }
}

iconv_t Handle(void *aIconv) {
    return static_cast<iconv_t>(aIconv);
}

// Converts as much as iconv can; an invalid byte becomes "?" and is skipped.
qsizetype Convert(iconv_t aIconv, const char *aBytes, qsizetype aCount, char16_t *aOut) {
    // Resets the conversion state so that a shift state left by an earlier call does not carry
    // over.
    iconv(aIconv, nullptr, nullptr, nullptr, nullptr);
    char *in = const_cast<char *>(aBytes);
    size_t inLeft = static_cast<size_t>(aCount);
    char *out = reinterpret_cast<char *>(aOut);
    // At most one character (two UTF-16 units for a few) per byte.
    size_t outLeft = static_cast<size_t>(aCount) * 2 * sizeof(char16_t);
    // A call that converts the rest ends the loop. Each failure writes "?" and skips exactly one
    // byte, so A, a bad byte, B gives "A?B".
    while (inLeft > 0) {
        if (iconv(aIconv, &in, &inLeft, &out, &outLeft) != size_t(-1))
            break;
        // There is no room even for the "?", so the loop stops with what has been written so far.
        if (outLeft < sizeof(char16_t))
            break;
        const char16_t unknown = u'?';
        std::memcpy(out, &unknown, sizeof unknown);
        out += sizeof unknown;
        outLeft -= sizeof unknown;
        ++in;
        --inLeft;
        // Resets the state again before retrying from the byte after the skipped one.
        iconv(aIconv, nullptr, nullptr, nullptr, nullptr);
    }
    // The count is in UTF-16 units, not bytes.
    return (reinterpret_cast<char16_t *>(out) - aOut);
}

} // namespace

// Linear search that returns the first entry with a matching byte.
int TDbfCodePage::FromLanguageDriver(unsigned char aByte) {
    for (const TDriver &driver : kDrivers)
        if (driver.Byte == aByte)
            return driver.CodePage;
    return 0;
}

int TDbfCodePage::DefaultCodePage() {
    return gDefaultCodePage.load();
}

void TDbfCodePage::SetDefaultCodePage(int aCodePage) {
    gDefaultCodePage.store(aCodePage);
}

TDbfCodePage::TDbfCodePage(int aCodePage) : fNumber(aCodePage) {
    // A built-in table wins over iconv, and no iconv handle is opened for it.
    if (const TSingleByteCodePage *own = TSingleByteCodePage::Find(aCodePage)) {
        for (int b = 0; b < 256; ++b)
            fTable[b] = own->ToUnicode(static_cast<unsigned char>(b));
        return;
    }
    const iconv_t handle = iconv_open("UTF-16LE", IconvName(aCodePage).constData());
    // When iconv has no converter for the name, the table cannot be read at all.
    if (handle == iconv_t(-1))
        throw EADEError(
            QStringLiteral("Der Zeichensatz (Codepage %1) der dBase-Tabelle wird nicht unterstützt.")
                .arg(aCodePage));
    // Multi-byte pages cannot be tabled per byte, so the handle is stored and closed by the
    // destructor.
    if (IsMultiByte(aCodePage)) {
        fIconv = handle;
        return;
    }
    for (int b = 0; b < 256; ++b) {
        const char byte = static_cast<char>(b);
        char16_t chars[2];
        // Any result other than exactly one UTF-16 unit, such as none or a surrogate pair, becomes
        // "?".
        fTable[b] = Convert(handle, &byte, 1, chars) == 1 ? chars[0] : u'?';
    }
    // The table is complete, so this handle is no longer needed.
    iconv_close(handle);
}

TDbfCodePage::~TDbfCodePage() {
    if (fIconv)
        iconv_close(Handle(fIconv));
}

void TDbfCodePage::Decode(const char *aBytes, qsizetype aCount, QString &aOut) const {
    if (fIconv) {
        // Reserves two units per byte, the most Convert writes, then cuts to what it wrote. Three
        // bytes holding one single-byte and one double-byte character give two units.
        aOut.resize(aCount * 2);
        const qsizetype n =
            Convert(Handle(fIconv), aBytes, aCount, reinterpret_cast<char16_t *>(aOut.data()));
        aOut.truncate(n);
        return;
    }
    // One unit per byte, so aOut ends exactly aCount long.
    aOut.resize(aCount);
    char16_t *out = reinterpret_cast<char16_t *>(aOut.data());
    for (qsizetype i = 0; i < aCount; ++i)
        out[i] = fTable[static_cast<unsigned char>(aBytes[i])];
}
