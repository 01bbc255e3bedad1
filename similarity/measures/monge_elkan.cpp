#include <algorithm>
#include <cmath>

#include "measures/string_measures.h"
#include "normalisation/scratch_buffer.h"

namespace vetak::sim {
namespace {

// Calls f for every word of s between single spaces; empty words (from spaces
// that a normalised text never has) are skipped.
template <typename F>
void for_each_word(text s, F &&f) {
    std::size_t start = 0;
    while (start <= s.size()) {
        std::size_t end = s.find(u' ', start);
        if (end == text::npos)
            end = s.size();
        if (end > start)
            f(s.substr(start, end - start));
        start = end + 1;
    }
}

// sqrt of the mean of the squared best values, in word order.
float directed_score(const float *best, std::size_t words) noexcept {
    if (words == 0)
        return 0.0f;
    float sum = 0.0f;
    for (std::size_t i = 0; i < words; ++i)
        sum += static_cast<float>(static_cast<double>(best[i]) * best[i]);
    return static_cast<float>(std::sqrt(static_cast<double>(sum) / static_cast<double>(words)));
}

} // namespace

int word_count(text s) noexcept {
    if (s.empty())
        return 0;
    return 1 + static_cast<int>(std::count(s.begin(), s.end() - 1, u' '));
}

float monge_elkan(text a, text b) noexcept {
    const int na = word_count(a);
    const int nb = word_count(b);
    if (na == 0 || nb == 0)
        return 0.0f;
    if (na == 1 && nb == 1)
        return jarowinkler(a, b);
    // Jaro-Winkler is symmetric, so one pass over the word pairs gives the best
    // match of every word of a in b (rows) and of every word of b in a (columns).
    scratch_buffer<float> best_a(a.size() / 2 + 1);
    scratch_buffer<float> best_b(b.size() / 2 + 1);
    std::size_t words_a = 0;
    std::size_t words_b = 0;
    for_each_word(b, [&](text) { best_b[words_b++] = 0.0f; });
    for_each_word(a, [&](text wa) {
        float best = 0.0f;
        std::size_t j = 0;
        for_each_word(b, [&](text wb) {
            const float v = jarowinkler(wa, wb);
            best = std::max(best, v);
            best_b[j] = std::max(best_b[j], v);
            ++j;
        });
        best_a[words_a++] = best;
    });
    const double ab = directed_score(best_a.data(), words_a);
    const double ba = directed_score(best_b.data(), words_b);
    return static_cast<float>((ab + ba) / 2.0);
}

float monge_elkan(profiled_text a, profiled_text b) noexcept {
    return monge_elkan(a.s, b.s);
}

} // namespace vetak::sim
