#include "comparison/city_comparison.h"

#include <algorithm>
#include <array>

#include "comparison/prepared_address.h"
#include "comparison/score_limits.h"
#include "measures/function_slots.h"
#include "normalisation/text_helpers.h"

namespace vetak::sim {

namespace {

// Words that belong to the following word of a city name ("Bad Homburg", "St. Ingbert").
constexpr std::array<text, 4> city_prefixes = {u"bad", u"neu", u"sankt", u"st"};

bool is_city_prefix(text word) noexcept {
    return std::find(city_prefixes.begin(), city_prefixes.end(), word) != city_prefixes.end();
}

} // namespace

void split_city(prepared_address &prepared) noexcept {
    const text city = prepared.field(SIM_ATTR_CITY);
    std::size_t main_end = city.find(u' ');
    if (main_end != text::npos && is_city_prefix(city.substr(0, main_end)))
        main_end = city.find(u' ', main_end + 1);
    if (main_end == text::npos)
        main_end = city.size();

    prepared.city_main = {0, static_cast<std::uint16_t>(main_end)};
    prepared.city_has_district = main_end < city.size();
    prepared.city_district = prepared.city_has_district
                                 ? text_span{static_cast<std::uint16_t>(main_end + 1),
                                             static_cast<std::uint16_t>(city.size() - main_end - 1)}
                                 : text_span{};
}

float compare_city(const prepared_address &a, const prepared_address &b, float threshold,
                   float zip_similarity) noexcept {
    const text ca = a.field(SIM_ATTR_CITY);
    const text cb = b.field(SIM_ATTR_CITY);
    const text main_a = a.city_main_text();
    const text main_b = b.city_main_text();
    // Equal cities have equal main parts, so the main parts may be asked first.
    if (main_a == main_b)
        return 1.0f;
    if (const auto settled = equal_or_contained(ca, cb))
        return *settled;

    float r = slot_similarity(slot::city, main_a, main_b);
    // A shortened city name ("frankf") is as good as the threshold asks for.
    if (r < threshold && either_prefix(main_a, main_b))
        r = threshold;

    // With the same zip code area, one side may name the district as its city
    // ("Mainz Kastel" against "Kastel").
    if (zip_similarity >= limits::zip_close) {
        float d = 0.0f;
        if (a.city_has_district && !b.city_has_district)
            d = slot_similarity(slot::city, main_b, a.city_district_text());
        else if (b.city_has_district && !a.city_has_district)
            d = slot_similarity(slot::city, main_a, b.city_district_text());
        r = std::max(r, d);
    }

    if (a.city_has_district && b.city_has_district) {
        const float districts = slot_similarity(slot::city, a.city_district_text(), b.city_district_text());
        return static_cast<float>(r * limits::city_main_share + districts * limits::city_district_share);
    }
    return r;
}

} // namespace vetak::sim
