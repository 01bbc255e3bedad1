#include "normalisation/normalize.h"

#include "normalisation/composition.h"

namespace vetak::sim {
namespace {

constexpr text street_word = u"str";
// The first character with a transliteration (À).
constexpr char16_t table_start = 0x00C0;
constexpr text street_word_long = u"strasse";

bool ends_with(std::span<const char16_t> s, std::size_t n, text suffix) noexcept {
    return n >= suffix.size() && text(s.data() + n - suffix.size(), suffix.size()) == suffix;
}

// Appends to the output, enforcing the one rule shared by every separator: at
// most one space, never at the start and never before a space of the input.
class writer {
public:
    explicit writer(std::span<char16_t> dest) noexcept : dest_(dest) {}

    void put(char16_t c) noexcept { dest_[n_++] = c; }

    // A combining mark was read: a decomposed letter, which the common rules
    // only see as one character once it is composed.
    void mark() noexcept { marked_ = true; }
    bool marked() const noexcept { return marked_; }

    // Something is written and it does not end in a space.
    bool after_word() const noexcept { return n_ > 0 && dest_[n_ - 1] != u' '; }

    void separator(bool next_is_space) noexcept {
        if (n_ == 0 || dest_[n_ - 1] == u' ' || next_is_space)
            return;
        put(u' ');
    }

    // Drops the one space a trailing separator can leave and terminates.
    std::size_t finish() noexcept {
        if (n_ > 0 && dest_[n_ - 1] == u' ')
            --n_;
        dest_[n_] = 0;
        return n_;
    }

private:
    std::span<char16_t> dest_;
    std::size_t n_ = 0;
    bool marked_ = false;
};

void house_number(text s, writer &out) noexcept {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        if (c >= u'0' && c <= u'9') {
            out.put(c);
        } else if (c != u' ' && out.after_word()) {
            // The marks of a decomposed letter belong to it: the character
            // after them decides, as after the letter written composed.
            std::size_t next = i + 1;
            while (next < s.size() && is_combining_mark(s[next]))
                ++next;
            if (next == s.size() || s[next] != u' ')
                out.put(u' ');
        }
    }
}

// Inlined at both its calls, so that the writer stays in registers: called
// out of line, every character cost a third more.
[[gnu::always_inline]] inline void common_rules(text s, writer &out) noexcept {
    for (std::size_t i = 0; i < s.size(); ++i) {
        const char16_t c = s[i];
        // Most text is plain ASCII, which has nothing to transliterate.
        const text r = c < table_start ? text() : transliteration_of(c);
        if (!r.empty()) {
            for (char16_t l : r)
                out.put(l);
        } else if (is_separator(c)) {
            out.separator(i + 1 < s.size() && s[i + 1] == u' ');
        } else if (c < table_start) {
            out.put(c >= u'A' && c <= u'Z' ? static_cast<char16_t>(c - u'A' + u'a') : c);
        } else {
            if (is_combining_mark(c))
                out.mark();
            out.put(c);
        }
    }
}

// The street word at the end becomes " str": "bahnhofstr" -> "bahnhof str",
// "hauptstrasse" -> "haupt str", "haupt strasse" -> "haupt str". A lone "str" or
// "strasse" stays.
std::size_t street_rules(std::span<char16_t> s, std::size_t n) noexcept {
    if (n >= 4 && ends_with(s, n, street_word) && s[n - 4] != u' ') {
        for (std::size_t i = n; i > n - 3; --i)
            s[i] = s[i - 1];
        s[n - 3] = u' ';
        ++n;
    } else if (n >= 8 && ends_with(s, n, street_word_long)) {
        const std::size_t at = n - street_word_long.size();
        if (s[at - 1] == u' ') {
            n = at + street_word.size();
        } else {
            s[at] = u' ';
            s[at + 1] = u's';
            s[at + 2] = u't';
            s[at + 3] = u'r';
            n = at + 4;
        }
    }
    s[n] = 0;
    return n;
}

} // namespace

bool is_separator(char16_t c) noexcept {
    switch (c) {
    case u' ':
    case u'!':
    case u'"':
    case u'#':
    case u'$':
    case u'%':
    case u'&':
    case u'(':
    case u')':
    case u'*':
    case u'+':
    case u',':
    case u'-':
    case u'.':
    case u'/':
    case u':':
    case u';':
    case u'=':
    case u'?':
    case u'~':
    case u'\u00A7':
        return true;
    default:
        return false;
    }
}

std::size_t normalize(text src, int type, std::span<char16_t> dest) noexcept {
    const std::size_t first = src.find_first_not_of(u' ');
    if (first == text::npos) {
        dest[0] = 0;
        return 0;
    }
    src.remove_prefix(first);
    writer out(dest);
    if (type == SIM_ATTR_STREET_NR) {
        house_number(src, out);
        return out.finish();
    }
    common_rules(src, out);
    if (out.marked()) {
        // Once more on the text composed into the upper half of dest, which
        // the rules reach only after reading what stood there: they write at
        // most two units for each one they read, and dest holds twice the
        // text and one more.
        const std::span<char16_t> room = dest.last(src.size());
        const text composed(room.data(), compose(src, room));
        out = writer(dest);
        common_rules(composed, out);
    }
    const std::size_t n = out.finish();
    return type == SIM_ATTR_STREET ? street_rules(dest, n) : n;
}

} // namespace vetak::sim
