#include <algorithm>
#include <cmath>

#include "string_measures.h"

namespace vetak::sim {
namespace {

// Calls f for every word of s between single spaces; empty words (from spaces
// that a normalised text never has) are skipped.
template <typename F>
void for_each_word(text s, F&& f)
{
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

// sqrt of the mean squared best Jaro-Winkler match of each word of x in y.
float directed_score(text x, text y) noexcept
{
    float sum = 0.0f;
    int words = 0;
    for_each_word(x, [&](text wx) {
        float best = 0.0f;
        for_each_word(y, [&](text wy) { best = std::max(best, jarowinkler(wx, wy)); });
        sum += static_cast<float>(static_cast<double>(best) * best);
        ++words;
    });
    if (words == 0)
        return 0.0f;
    return static_cast<float>(std::sqrt(static_cast<double>(sum) / words));
}

} // namespace

int word_count(text s) noexcept
{
    if (s.empty())
        return 0;
    return 1 + static_cast<int>(std::count(s.begin(), s.end() - 1, u' '));
}

float monge_elkan(text a, text b) noexcept
{
    const int na = word_count(a);
    const int nb = word_count(b);
    if (na == 0 || nb == 0)
        return 0.0f;
    if (na == 1 && nb == 1)
        return jarowinkler(a, b);
    const double ab = directed_score(a, b);
    const double ba = directed_score(b, a);
    return static_cast<float>((ab + ba) / 2.0);
}

} // namespace vetak::sim
