#include <algorithm>
#include <array>
#include <cstdint>

#include "measures/bigram_list.h"
#include "measures/common_characters.h"
#include "measures/string_measures.h"
#include "normalisation/scratch_buffer.h"

namespace vetak::sim {
namespace {

// The distinct bigrams of " " + s + " ". Bigrams of two common characters (all
// of them in a normalised text) are bits of a small table; any other bigram is
// kept packed into 32 bits in a sorted list without repeats. Built after another
// set, it counts the common bigrams the two share on the way.
class bigram_set {
public:
    bigram_set(text s, const bigram_set *other) noexcept : others_(s.size() + 1) {
        char16_t previous = u' ';
        for (char16_t c : s) {
            add(previous, c, other);
            previous = c;
        }
        add(previous, u' ', other);
        if (other_count_ > 1) {
            std::uint32_t *first = others_.data();
            std::sort(first, first + other_count_);
            other_count_ = static_cast<std::size_t>(std::unique(first, first + other_count_) - first);
        }
        size_ += other_count_;
    }

    std::size_t size() const noexcept { return size_; }

    // The bigrams shared with the set this one was built after.
    std::size_t shared_with(const bigram_set &o) const noexcept {
        std::size_t n = shared_common_;
        std::size_t i = 0, j = 0;
        while (i < other_count_ && j < o.other_count_) {
            if (others_[i] == o.others_[j]) {
                ++n;
                ++i;
                ++j;
            } else if (others_[i] < o.others_[j]) {
                ++i;
            } else {
                ++j;
            }
        }
        return n;
    }

private:
    void add(char16_t first, char16_t second, const bigram_set *other) noexcept {
        const std::uint8_t x = common_character_index(first);
        const std::uint8_t y = common_character_index(second);
        if (x == no_common_character || y == no_common_character) {
            others_[other_count_++] = (std::uint32_t{first} << 16) | second;
            return;
        }
        const std::size_t key = x * common_character_count + y;
        const std::uint64_t bit = std::uint64_t{1} << (key % 64);
        std::uint64_t &word = common_word(key / 64);
        if ((word & bit) == 0) {
            word |= bit;
            ++size_;
            if (other && (other->common_bits(key / 64) & bit) != 0)
                ++shared_common_;
        }
    }

    // The table is cleared word by word when first touched: clearing all of it
    // costs more than a short text's whole measure.
    std::uint64_t &common_word(std::size_t w) noexcept {
        if ((touched_ & (std::uint32_t{1} << w)) == 0) {
            touched_ |= std::uint32_t{1} << w;
            common_[w] = 0;
        }
        return common_[w];
    }

    std::uint64_t common_bits(std::size_t w) const noexcept {
        return (touched_ & (std::uint32_t{1} << w)) != 0 ? common_[w] : 0;
    }

    static constexpr std::size_t common_words = (common_character_count * common_character_count + 63) / 64;
    static_assert(common_words <= 32);
    std::array<std::uint64_t, common_words> common_;
    std::uint32_t touched_ = 0;
    scratch_buffer<std::uint32_t> others_;
    std::size_t other_count_ = 0;
    std::size_t size_ = 0;
    std::size_t shared_common_ = 0;
};

float jaccard_of(std::size_t common, std::size_t size_a, std::size_t size_b) noexcept {
    return static_cast<float>(static_cast<double>(common) / static_cast<double>(size_a + size_b - common));
}

} // namespace

float jaccard(text a, text b) noexcept {
    if (a.empty() || b.empty())
        return 0.0f;
    const bigram_set sa(a, nullptr);
    const bigram_set sb(b, &sa);
    const std::size_t common = sb.shared_with(sa);
    return jaccard_of(common, sa.size(), sb.size());
}

float jaccard(profiled_text a, profiled_text b) noexcept {
    if (a.s.empty() || b.s.empty())
        return 0.0f;
    if (!a.ready() || !b.ready())
        return jaccard(a.s, b.s);
    return jaccard_of(a.profile->shared_bigrams(*b.profile), a.profile->bigram_count(),
                      b.profile->bigram_count());
}

float jaccard(listed_text a, listed_text b) noexcept {
    if (!a.ready() || !b.ready())
        return jaccard(a.s, b.s);
    std::size_t shared = 0;
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.count && j < b.count) {
        const std::uint16_t x = a.keys[i];
        const std::uint16_t y = b.keys[j];
        shared += x == y;
        i += x <= y;
        j += y <= x;
    }
    return jaccard_of(shared, a.count, b.count);
}

} // namespace vetak::sim
