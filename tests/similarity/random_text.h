#pragma once

#include <cstdint>
#include <random>
#include <string>

// Random texts for property checks: a small alphabet so that matches,
// transpositions and repeated bigrams are frequent, plus spaces.
inline std::u16string random_text(std::mt19937 &rng, std::size_t max_len,
                                  std::u16string_view alphabet = u"abcde ") {
    std::uniform_int_distribution<std::size_t> len(0, max_len);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::u16string s(len(rng), u' ');
    for (char16_t &c : s)
        c = alphabet[pick(rng)];
    return s;
}
