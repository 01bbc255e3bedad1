/*
 * Turns a host record into the form the scoring reads, in two steps. prepare_address normalises
 * the nine fields into fixed buffers and clears every derived part. derive_address_parts then
 * fills the company tokens, gender, street and city parts and name profiles from those buffers and
 * marks the address prepared. The steps must run in that order, because most derived parts are
 * spans into the normalised text.
 */
#include "comparison/prepared_address.h"

#include <algorithm>
#include <array>
#include <span>

#include "comparison/city_comparison.h"
#include "comparison/company_comparison.h"
#include "comparison/street_comparison.h"
#include "comparison/title_comparison.h"
#include "normalisation/normalize.h"

namespace vetak::sim {

namespace {

template <std::size_t Source, std::size_t Dest>
std::uint16_t normalize_field(const char16_t (&src)[Source], int type, char16_t (&dest)[Dest]) noexcept {
    // A terminated field holds at most Source - 1 units, so this compile-time check covers every
    // field that ends inside its array.
    static_assert(Dest >= normalized_capacity(Source - 1), "room for a doubled field");
    const text field = field_text(src);
    // A field shorter than its array ended inside it, so its normalised form fits dest directly.
    if (field.size() < Source)
        return static_cast<std::uint16_t>(normalize(field, type, std::span<char16_t>(dest)));
    // A host may fill a field to its last unit, without a terminator: doubled,
    // such a field can outgrow its room by a letter, which is left out rather
    // than written into the next field.
    std::array<char16_t, normalized_capacity(Source)> whole;
    // Clipping to Dest - 1 keeps room for the terminator written below.
    const std::size_t n = std::min(normalize(field, type, whole), Dest - 1);
    std::copy_n(whole.begin(), n, dest);
    dest[n] = 0;
    return static_cast<std::uint16_t>(n);
}

} // namespace

int prepare_address(const TSimAddress *record, prepared_address &prepared) noexcept {
    // The record is checked before anything is written, so a rejected record leaves prepared
    // unchanged.
    if (!record || record->dwSize != SIM_ADDRESS_SIZE)
        return SIM_STATUS_BAD_SIZE;

    prepared.ID = record->ID;
    prepared.Prio = record->Prio;
    prepared.source = record;

    auto &l = prepared.lengths;
    auto &f = prepared.other_fields;
    // The company has its own, larger buffer. The other fields go into other_fields at attribute -
    // 1, which is where field() looks them up.
    l[SIM_ATTR_COMPANY] = normalize_field(record->company, SIM_ATTR_COMPANY, prepared.company);
    l[SIM_ATTR_TITLE] = normalize_field(record->title, SIM_ATTR_TITLE, f[SIM_ATTR_TITLE - 1]);
    l[SIM_ATTR_FIRST_NAME] =
        normalize_field(record->first_name, SIM_ATTR_FIRST_NAME, f[SIM_ATTR_FIRST_NAME - 1]);
    l[SIM_ATTR_LAST_NAME] = normalize_field(record->last_name, SIM_ATTR_LAST_NAME, f[SIM_ATTR_LAST_NAME - 1]);
    l[SIM_ATTR_STREET] = normalize_field(record->street, SIM_ATTR_STREET, f[SIM_ATTR_STREET - 1]);
    l[SIM_ATTR_STREET_NR] = normalize_field(record->street_nr, SIM_ATTR_STREET_NR, f[SIM_ATTR_STREET_NR - 1]);
    l[SIM_ATTR_ZIP_CODE] = normalize_field(record->zip_code, SIM_ATTR_ZIP_CODE, f[SIM_ATTR_ZIP_CODE - 1]);
    l[SIM_ATTR_CITY] = normalize_field(record->city, SIM_ATTR_CITY, f[SIM_ATTR_CITY - 1]);
    l[SIM_ATTR_COUNTRY] = normalize_field(record->country, SIM_ATTR_COUNTRY, f[SIM_ATTR_COUNTRY - 1]);

    // When a slot is reused, the spans and flags from the earlier record would otherwise still
    // describe the old text.
    prepared.prepared = false;
    prepared.company_tokens = {};
    prepared.company_token_count = 0;
    prepared.company_token_bigrams = {};
    prepared.gender = -2;
    prepared.street_core = prepared.street_name = {};
    prepared.street_ends_in_str = false;
    prepared.city_main = prepared.city_district = {};
    prepared.city_has_district = false;
    return 0;
}

void derive_address_parts(prepared_address &prepared) noexcept {
    // Each step reads the fields normalised by prepare_address, not the raw record.
    split_company(prepared);
    derive_gender(prepared);
    split_street(prepared);
    split_city(prepared);
    prepared.first_name_profile.build(prepared.field(SIM_ATTR_FIRST_NAME));
    prepared.last_name_profile.build(prepared.field(SIM_ATTR_LAST_NAME));
    // The flag is set last, so it is true only once every part above is filled.
    prepared.prepared = true;
}

} // namespace vetak::sim
