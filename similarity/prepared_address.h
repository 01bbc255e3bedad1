#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

struct TSimAddress;

namespace vetak::sim {

// The nine attributes in record order; the value is the attribute type used for
// normalisation and for the threshold and weight fields.
enum address_attribute : int {
  attr_company = 0,
  attr_title,
  attr_first_name,
  attr_last_name,
  attr_street,
  attr_street_nr,
  attr_zip_code,
  attr_city,
  attr_country,
  attr_count
};

// Room for a normalised field: normalising can double the source text, so the
// company (254 characters in the record) needs 509, the others 199, plus terminators.
inline constexpr std::size_t prepared_company_capacity = 510;
inline constexpr std::size_t prepared_field_capacity = 200;
inline constexpr int max_company_tokens = 10;

// A piece of one normalised field (offset and length). Derived parts are kept as
// spans rather than pointers so that a prepared address stays trivially copyable
// and a ring slot can be reset or copied without dangling into another slot.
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
  const TSimAddress *source = nullptr;  // reported as Address1/Address2

  char16_t company[prepared_company_capacity] = {};
  char16_t other_fields[attr_count - 1][prepared_field_capacity] = {};  // title .. country
  std::uint16_t lengths[attr_count] = {};

  bool prepared = false;  // derived parts below are filled

  // Company tokens without legal forms (the first token always stays).
  std::array<text_span, max_company_tokens> company_tokens{};
  int company_token_count = 0;

  int gender = -2;  // -2 not derived, 0 male, 1 female, -1 none or both

  text_span street_core;  // street without its leading prepositions
  text_span street_name;  // core without the trailing " str", empty unless ends_in_str
  bool street_ends_in_str = false;

  text_span city_main;      // first word, or prefix word plus the next one
  text_span city_district;  // everything after the main part
  bool city_has_district = false;

  std::u16string_view field(int attribute) const noexcept
  {
    const char16_t *text = attribute == attr_company ? company : other_fields[attribute - 1];
    return {text, lengths[attribute]};
  }
  std::u16string_view part(int attribute, text_span span) const noexcept
  {
    return field(attribute).substr(span.offset, span.length);
  }
  std::u16string_view company_token(int index) const noexcept
  {
    return part(attr_company, company_tokens[static_cast<std::size_t>(index)]);
  }
  std::u16string_view street_core_text() const noexcept { return part(attr_street, street_core); }
  std::u16string_view street_name_text() const noexcept { return part(attr_street, street_name); }
  std::u16string_view city_main_text() const noexcept { return part(attr_city, city_main); }
  std::u16string_view city_district_text() const noexcept { return part(attr_city, city_district); }
};

// Normalises the nine fields of record into prepared and copies ID and Prio.
// Returns 0, or -2138 when record's size tag is wrong (prepared is left as it was).
// The derived parts are cleared; derive_address_parts must run before scoring.
int prepare_address(const TSimAddress *record, prepared_address &prepared) noexcept;

// Fills company tokens, gender, street and city parts and sets the prepared flag.
// Needs the keyword lists built by init.
void derive_address_parts(prepared_address &prepared) noexcept;

}  // namespace vetak::sim
