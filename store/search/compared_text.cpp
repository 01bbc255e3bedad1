/*
 * Removes, in place, every character IsCompared rejects from each text field of an address, so
 * quoted and unquoted names compare alike.
 */
#include "search/compared_text.h"

namespace {

template <std::size_t N>
void KeepCompared(TSimChar (&aField)[N]) noexcept {
    std::size_t to = 0;
    for (std::size_t from = 0; from < N && aField[from] != 0; ++from)
        if (IsCompared(aField[from]))
            aField[to++] = aField[from];
    // When the field was full and nothing was dropped, there is no room for a terminator and none
    // is written.
    if (to < N)
        aField[to] = 0;
}

} // namespace

void KeepComparedText(TSimAddress &aAddress) noexcept {
    KeepCompared(aAddress.company);
    KeepCompared(aAddress.title);
    KeepCompared(aAddress.first_name);
    KeepCompared(aAddress.last_name);
    KeepCompared(aAddress.street);
    KeepCompared(aAddress.street_nr);
    KeepCompared(aAddress.zip_code);
    KeepCompared(aAddress.city);
    KeepCompared(aAddress.country);
}
