#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "include/vetak32sim.h"
#include "measures/bigram_list.h"
#include "measures/text_profile.h"
#include "normalisation/text.h"

namespace vetak::sim {

// Room for a normalised field: normalising can double the source text, so the
// company (254 characters in the record) needs 509, the others 199, plus terminators.
inline constexpr std::size_t prepared_company_capacity = normalized_capacity(SIM_COMPANY_CAPACITY - 1);
inline constexpr std::size_t prepared_field_capacity = normalized_capacity(SIM_FIELD_CAPACITY - 1);
inline constexpr int max_company_tokens = 10;
// Room for the bigram lists of the company tokens: a few cache lines, enough
// for the words of any usual company name; tokens beyond it go without a list.
inline constexpr std::size_t company_bigram_capacity = 96;

// A piece of one normalised field (offset and length). Derived parts are kept as
// spans rather than pointers so that a prepared address stays trivially copyable
// and a ring slot can be reset or copied without pointing into another slot.
struct text_span {
    std::uint16_t offset = 0;
    std::uint16_t length = 0;
};

// One address as the comparers see it: its nine fields normalised and every part
// the comparers need derived once, up front. Scoring only reads it, so any number
// of comparison workers may share one prepared address without a lock.
struct prepared_address {
    std::uint32_t dwSize = sizeof(prepared_address);
    std::uint32_t ID = 0;
    std::int32_t Prio = 0;
    const TSimAddress *source = nullptr; // reported as Address1 / Address2

    char16_t company[prepared_company_capacity] = {};
    char16_t other_fields[SIM_ATTR_COUNT - 1][prepared_field_capacity] = {}; // title .. country
    std::uint16_t lengths[SIM_ATTR_COUNT] = {};

    bool prepared = false; // the derived parts below are filled

    // Company tokens without legal forms (the first token always stays).
    std::array<text_span, max_company_tokens> company_tokens{};
    int company_token_count = 0;
    // Each token is measured against every token of the other side: its
    // bigram list (a span of company_bigrams; length 0 for none) spares
    // deriving its bigrams for each of them.
    std::array<text_span, max_company_tokens> company_token_bigrams{};
    std::array<std::uint16_t, company_bigram_capacity> company_bigrams{};

    int gender = -2; // -2 not derived, 0 male, 1 female, -1 none or both

    text_span street_core; // street without its leading prepositions
    text_span street_name; // core without the trailing " str"; empty unless ends_in_str
    bool street_ends_in_str = false;

    // The names are measured against every other address of a window, and
    // crosswise: their profiles spare each measure deriving them again.
    text_profile first_name_profile;
    text_profile last_name_profile;

    text_span city_main;     // first word, or a prefix word with the next one
    text_span city_district; // everything after the main part
    bool city_has_district = false;

    // Normalised field of an attribute type (SIM_ATTR_...).
    text field(int attribute) const noexcept {
        const char16_t *s = attribute == SIM_ATTR_COMPANY ? company : other_fields[attribute - 1];
        return text(s, lengths[attribute]);
    }
    text part(int attribute, text_span span) const noexcept {
        return field(attribute).substr(span.offset, span.length);
    }
    text company_token(int index) const noexcept {
        return part(SIM_ATTR_COMPANY, company_tokens[static_cast<std::size_t>(index)]);
    }
    text street_core_text() const noexcept { return part(SIM_ATTR_STREET, street_core); }
    text street_name_text() const noexcept { return part(SIM_ATTR_STREET, street_name); }
    text city_main_text() const noexcept { return part(SIM_ATTR_CITY, city_main); }
    text city_district_text() const noexcept { return part(SIM_ATTR_CITY, city_district); }
    profiled_text first_name() const noexcept { return {field(SIM_ATTR_FIRST_NAME), &first_name_profile}; }
    profiled_text last_name() const noexcept { return {field(SIM_ATTR_LAST_NAME), &last_name_profile}; }
};

// Asks the processor for the memory a scoring of the address reads first: the
// head of the record, the lengths, the start of each field and the name
// profiles. A batch reads addresses that other workers prepared; asked for a
// pair or two ahead, they arrive while the pair before is scored.
inline void prefetch_for_scoring(const prepared_address &a) noexcept {
    const auto line = [](const void *p) { __builtin_prefetch(p, 0, 3); };
    line(&a.ID);
    line(&a.lengths);
    line(a.company);
    for (const auto &field : a.other_fields)
        line(field);
    for (const text_profile *profile : {&a.first_name_profile, &a.last_name_profile}) {
        const char *bytes = reinterpret_cast<const char *>(profile);
        for (std::size_t offset = 0; offset < sizeof(text_profile); offset += 64)
            line(bytes + offset);
    }
}

// Normalises the nine fields of record into prepared, copies ID and Prio and
// remembers the record. Returns 0, or -2138 (SIM_STATUS_BAD_SIZE) when the record
// is missing or its size tag is wrong; prepared is then left as it was. Clears
// the derived parts: derive_address_parts must run before the address is scored.
int prepare_address(const TSimAddress *record, prepared_address &prepared) noexcept;

// Derives company tokens, gender, street and city parts from the normalised fields
// and sets the prepared flag. Needs the keyword lists that init builds.
void derive_address_parts(prepared_address &prepared) noexcept;

} // namespace vetak::sim
