/*
 * Replaces each letter from U+00C0 to U+015F that the compile-time table lists with one or two
 * lower-case ASCII letters and leaves every other character unchanged. transliteration_of looks a
 * character up in the table. transliterate copies a text through it; if the text holds a
 * decomposed letter, it composes the text first and runs again, so a letter plus its mark is
 * replaced like the precomposed letter.
 */
#include <array>

#include "normalisation/composition.h"
#include "normalisation/normalize.h"

namespace vetak::sim {
namespace {

constexpr char16_t table_first = 0x00C0;
constexpr char16_t table_last = 0x015F;

struct replacement {
    // Zero-padded: a second letter of 0 means a one-letter replacement, and a first letter of 0
    // means the character has no entry.
    char16_t letters[2] = {0, 0};
};

using replacement_table = std::array<replacement, table_last - table_first + 1>;

constexpr void put(replacement_table &t, char16_t c, const char *letters) {
    replacement &r = t[c - table_first];
    r.letters[0] = static_cast<char16_t>(letters[0]);
    r.letters[1] = letters[1] ? static_cast<char16_t>(letters[1]) : u'\0';
}

// The 71 characters that become plain letters; everything else at or above U+00C0
// (× Þ ÷ þ ÿ ...) is left as it is.
constexpr replacement_table make_table() {
    replacement_table t{};
    for (char16_t c : {0xC0, 0xC1, 0xC2, 0xC3, 0xC5, 0xC6, 0xE0, 0xE1, 0xE2, 0xE3, 0xE5, 0xE6, 0x100, 0x101,
                       0x102, 0x103, 0x104, 0x105})
        put(t, c, "a");
    for (char16_t c : {0xC4, 0xE4})
        put(t, c, "ae");
    for (char16_t c : {0xC7, 0xE7})
        put(t, c, "c");
    for (char16_t c : {0xC8, 0xC9, 0xCA, 0xCB, 0xE8, 0xE9, 0xEA, 0xEB})
        put(t, c, "e");
    for (char16_t c : {0xCC, 0xCD, 0xCE, 0xCF, 0xEC, 0xED, 0xEE, 0xEF, 0x130, 0x131})
        put(t, c, "i");
    put(t, 0xD0, "d");
    for (char16_t c : {0xD1, 0xF1})
        put(t, c, "n");
    // ð becomes o, not d like its capital.
    for (char16_t c : {0xD2, 0xD3, 0xD4, 0xD5, 0xD8, 0xF0, 0xF2, 0xF3, 0xF4, 0xF5, 0xF8})
        put(t, c, "o");
    for (char16_t c : {0xD6, 0xF6})
        put(t, c, "oe");
    for (char16_t c : {0xD9, 0xDA, 0xDB, 0xF9, 0xFA, 0xFB})
        put(t, c, "u");
    for (char16_t c : {0xDC, 0xFC})
        put(t, c, "ue");
    for (char16_t c : {0xDD, 0xFD})
        put(t, c, "y");
    put(t, 0xDF, "ss");
    for (char16_t c : {0x11E, 0x11F})
        put(t, c, "g");
    for (char16_t c : {0x15E, 0x15F})
        put(t, c, "s");
    return t;
}

constexpr replacement_table table = make_table();

} // namespace

text transliteration_of(char16_t c) noexcept {
    if (c < table_first || c > table_last)
        return {};
    const replacement &r = table[c - table_first];
    // The length comes from the padding: ä (0xE4) gives "ae" of length 2, while × (0xD7), which
    // has no entry, gives the empty text.
    return text(r.letters, r.letters[0] == 0 ? 0 : r.letters[1] == 0 ? 1 : 2);
}

namespace {

// False at a combining mark of a text not yet composed, as in normalize.
bool replace(text src, std::span<char16_t> dest, std::size_t &n, bool composed) noexcept {
    n = 0;
    for (char16_t c : src) {
        const text r = transliteration_of(c);
        if (!r.empty()) {
            for (char16_t l : r)
                dest[n++] = l;
        } else if (!composed && c >= table_first && is_combining_mark(c)) {
            return false;
        } else {
            dest[n++] = c;
        }
    }
    return true;
}

} // namespace

std::size_t transliterate(text src, std::span<char16_t> dest) noexcept {
    std::size_t n = 0;
    if (!replace(src, dest, n, false)) {
        // Composed into the upper half of dest, as normalize does.
        const std::span<char16_t> room = dest.last(src.size());
        replace(text(room.data(), compose(src, room)), dest, n, true);
    }
    dest[n] = 0;
    return n;
}

} // namespace vetak::sim
