#pragma once

// What of an address text the similarity library gets to compare.

#ifndef VETAK32SIM_NO_PROTOTYPES
#define VETAK32SIM_NO_PROTOTYPES
#endif
#include "vetak32sim.h"

#include <cstddef>

// A double quote counts as no character: a name written with quotes (Gasthof
// "Zur Post", O"Neil) compares as the same name without them, from whichever
// source it came. The stored value keeps them.
constexpr bool IsCompared(char16_t aChar) noexcept {
    return aChar != u'"';
}

// Every text field of aAddress without the characters that are not compared,
// for a record built to be shown as well as compared.
void KeepComparedText(TSimAddress &aAddress) noexcept;
