/*
 * Helpers that turn plain text fields into the packed address records the library takes, and into
 * prepared addresses as the scoring sees them. They also return the normalised form of a text and
 * provide a session object that opens the library on construction and closes it on destruction.
 * prepared_from builds its record with make_record, so both cut texts the same way through put.
 */
#include "scoring_records.h"

#include <algorithm>
#include <span>
#include <string>

#include "normalisation/normalize.h"

namespace vetak::sim::scoring_test {

namespace {

// Copies at most N - 1 characters and always writes a terminating zero, so a field of capacity 4
// given "abcdef" holds "abc".
template <std::size_t N>
void put(char16_t (&field)[N], std::u16string_view s) {
    const std::size_t n = std::min(s.size(), N - 1);
    std::copy_n(s.begin(), n, field);
    field[n] = 0;
}

} // namespace

const TSimThresholds builtin_sets[2] = {
    {SIM_THRESHOLDS_SIZE, 0.55f, 0.8f, 0.75f, 0.75f, 0.55f, 0.25f, 0.55f, 0.55f, 0.8f},
    {SIM_THRESHOLDS_SIZE, 0.99f, 0.0f, 0.99f, 0.99f, 0.99f, 0.0f, 0.99f, 0.99f, 0.99f},
};

TSimAddress make_record(const address_text &f) {
    // Value-initialised, so every field not set below, and the tail of each text field, is zero.
    TSimAddress r{};
    r.dwSize = SIM_ADDRESS_SIZE;
    r.ID = f.id;
    r.Prio = f.prio;
    put(r.company, f.company);
    put(r.title, f.title);
    put(r.first_name, f.first_name);
    put(r.last_name, f.last_name);
    put(r.street, f.street);
    put(r.street_nr, f.street_nr);
    put(r.zip_code, f.zip_code);
    put(r.city, f.city);
    put(r.country, f.country);
    return r;
}

prepared_address prepared_from(const address_text &fields) {
    const TSimAddress record = make_record(fields);
    prepared_address p;
    prepare_address(&record, p);
    derive_address_parts(p);
    // The prepared address would otherwise point at the local record, which no longer exists after
    // the return.
    p.source = nullptr; // the record is gone when this returns
    return p;
}

std::u16string normal_form(std::u16string_view s, int type) {
    // The buffer is sized for the worst case and then shrunk to the length normalize reports
    // having written.
    std::u16string out(normalized_capacity(s.size()), u'\0');
    out.resize(normalize(s, type, std::span<char16_t>(out.data(), out.size())));
    return out;
}

session::session(const TSimThresholds *sets, int count, bool fast) {
    // The fast flag reaches init as 1 or 0; no message sink is passed.
    init(sets, count, nullptr, fast ? 1 : 0);
}

session::~session() {
    deinit();
}

} // namespace vetak::sim::scoring_test
