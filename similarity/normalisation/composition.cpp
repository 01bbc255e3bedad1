#include "normalisation/composition.h"

#include <algorithm>
#include <array>

#include "normalisation/composition_table.h"

namespace vetak::sim {
namespace {

namespace data = composition_data;

// Longest run of marks on one base that is composed; longer runs are no
// writing of a letter and stay as written.
constexpr std::size_t max_cluster = 32;

unsigned mark_class(char16_t c) noexcept {
    return c >= data::first_mark && c <= data::last_mark ? data::mark_classes[c - data::first_mark] : 0;
}

// The letter base + mark stands for, or 0.
char16_t composed(char16_t base, char16_t mark) noexcept {
    const auto at = std::lower_bound(data::pairs.begin(), data::pairs.end(), data::pair{base, mark, 0},
                                     [](const data::pair &a, const data::pair &b) {
                                         return a.base != b.base ? a.base < b.base : a.mark < b.mark;
                                     });
    return at != data::pairs.end() && at->base == base && at->mark == mark ? at->composed : 0;
}

// The pairs ordered by their composed letter.
constexpr auto by_letter = [] {
    auto order = data::pairs;
    std::sort(order.begin(), order.end(),
              [](const data::pair &a, const data::pair &b) { return a.composed < b.composed; });
    return order;
}();

// The base and mark a composed letter of the table stands for.
const data::pair *decomposition(char16_t c) noexcept {
    const auto at = std::lower_bound(by_letter.begin(), by_letter.end(), c,
                                     [](const data::pair &p, char16_t l) { return p.composed < l; });
    return at != by_letter.end() && at->composed == c ? &*at : nullptr;
}

// A base already composed with marks is taken apart first, so that its marks
// and the ones written after it are put in canonical order together
// ("â" + U+0323 is ậ as well). Returns the cluster's length.
std::size_t decompose_into(char16_t base, text marks, std::array<char16_t, max_cluster> &cluster) noexcept {
    std::size_t n = 0;
    std::array<char16_t, max_cluster> own_marks{};
    while (const data::pair *p = decomposition(base)) {
        own_marks[n++] = p->mark;
        base = p->base;
    }
    cluster[0] = base;
    std::size_t len = 1;
    while (n > 0)
        cluster[len++] = own_marks[--n];
    for (char16_t m : marks)
        cluster[len++] = m;
    // Canonical order: by combining class, equal classes as written.
    std::stable_sort(cluster.begin() + 1, cluster.begin() + std::ptrdiff_t(len),
                     [](char16_t a, char16_t b) { return mark_class(a) < mark_class(b); });
    return len;
}

// Composes the cluster in place (canonical composition: a mark joins the base
// unless a mark of its class or an uncomposed one of no class stands between).
std::size_t compose_cluster(std::array<char16_t, max_cluster> &cluster, std::size_t len) noexcept {
    std::size_t out = 1;
    unsigned last_class = 0;
    for (std::size_t i = 1; i < len; ++i) {
        const char16_t mark = cluster[i];
        const unsigned cls = mark_class(mark);
        const bool blocked = out > 1 && last_class >= cls;
        const char16_t letter = blocked ? 0 : composed(cluster[0], mark);
        if (letter != 0) {
            cluster[0] = letter;
        } else {
            cluster[out++] = mark;
            last_class = cls;
        }
    }
    return out;
}

} // namespace

std::size_t compose(text src, std::span<char16_t> dest) noexcept {
    std::size_t n = 0;
    std::size_t i = 0;
    while (i < src.size()) {
        std::size_t end = i + 1;
        while (end < src.size() && is_combining_mark(src[end]))
            ++end;
        const std::size_t marks = end - i - 1;
        // Room for the base's own marks as well.
        if (marks == 0 || is_combining_mark(src[i]) || marks > max_cluster / 2) {
            for (; i < end; ++i)
                dest[n++] = src[i];
            continue;
        }
        std::array<char16_t, max_cluster> cluster{};
        const std::size_t len =
            compose_cluster(cluster, decompose_into(src[i], src.substr(i + 1, marks), cluster));
        // Rarely the canonical form is longer (a mark put before the base's own
        // marks that then block them): such a letter stays as written.
        if (len > end - i) {
            for (; i < end; ++i)
                dest[n++] = src[i];
            continue;
        }
        for (std::size_t k = 0; k < len; ++k)
            dest[n++] = cluster[k];
        i = end;
    }
    return n;
}

} // namespace vetak::sim
