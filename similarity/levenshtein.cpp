#include <algorithm>
#include <utility>

#include "scratch_buffer.h"
#include "string_measures.h"

namespace vetak::sim {

int levenshtein_distance(text a, text b) noexcept
{
    if (a.empty() || b.empty())
        return -1;
    // The distance is symmetric, so the rows run over the shorter text: three rows
    // (two back for a transposition) instead of the whole table.
    if (b.size() > a.size())
        std::swap(a, b);
    const std::size_t lb = b.size();
    scratch_buffer<int, 3 * 512> rows(3 * (lb + 1));
    int* before = rows.data();         // row i - 2
    int* previous = before + (lb + 1); // row i - 1
    int* current = previous + (lb + 1);
    for (std::size_t j = 0; j <= lb; ++j)
        previous[j] = static_cast<int>(j);

    for (std::size_t i = 1; i <= a.size(); ++i) {
        current[0] = static_cast<int>(i);
        for (std::size_t j = 1; j <= lb; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            int d = std::min({previous[j] + 1, current[j - 1] + 1, previous[j - 1] + cost});
            if (i >= 2 && j >= 2 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d = std::min(d, before[j - 2] + 1);
            current[j] = d;
        }
        std::swap(before, previous);
        std::swap(previous, current);
    }
    return previous[lb];
}

float levenshtein_similarity(text a, text b) noexcept
{
    if (a.empty() || b.empty())
        return 0.0f;
    const double d = levenshtein_distance(a, b);
    return static_cast<float>(1.0 - d / static_cast<double>(std::max(a.size(), b.size())));
}

} // namespace vetak::sim
