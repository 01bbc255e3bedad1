#include "comparison/street_comparison.h"

#include <array>

#include "comparison/prepared_address.h"
#include "comparison/score_limits.h"
#include "measures/function_slots.h"
#include "normalisation/text_helpers.h"

namespace vetak::sim {

namespace {

// Prepositions that lead many German street names ("Am Markt", "Auf dem Berg"),
// removed in this order, each at most once.
constexpr std::array<text, 9> street_prefixes = {u"am",    u"zum",   u"auf", u"in", u"uber",
                                                 u"ueber", u"neben", u"dem", u"den"};

constexpr text street_word = u" str";

} // namespace

void split_street(prepared_address &prepared) noexcept {
    const text street = prepared.field(SIM_ATTR_STREET);
    std::size_t offset = 0;
    for (const text prefix : street_prefixes) {
        const text rest = street.substr(offset);
        if (rest.size() > prefix.size() && rest.starts_with(prefix) && rest[prefix.size()] == u' ')
            offset += prefix.size() + 1;
    }
    const auto core_length = static_cast<std::uint16_t>(street.size() - offset);
    prepared.street_core = {static_cast<std::uint16_t>(offset), core_length};
    prepared.street_ends_in_str = prepared.street_core_text().ends_with(street_word);
    prepared.street_name = {
        static_cast<std::uint16_t>(offset),
        static_cast<std::uint16_t>(prepared.street_ends_in_str ? core_length - street_word.size() : 0)};
}

float compare_street(const prepared_address &a, const prepared_address &b) noexcept {
    const text sa = a.field(SIM_ATTR_STREET);
    const text sb = b.field(SIM_ATTR_STREET);
    if (const auto settled = equal_or_contained(sa, sb))
        return *settled;
    // "Haupt Str" against "Haupt Str": the street word says nothing, compare what precedes it.
    if (a.street_ends_in_str && b.street_ends_in_str)
        return slot_similarity(slot::street, a.street_name_text(), b.street_name_text());
    return slot_similarity(slot::street, a.street_core_text(), b.street_core_text());
}

} // namespace vetak::sim
