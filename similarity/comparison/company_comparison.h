#pragma once

#include "normalisation/text.h"

namespace vetak::sim {

struct prepared_address;

// True when token equals one of the legal forms built by init.
bool is_legal_form(text token) noexcept;

// Cuts the normalised company into at most ten tokens, legal forms left out
// except for the first token.
void split_company(prepared_address &prepared) noexcept;

// Company similarity of two derived addresses, 0 to 1.
float compare_company(const prepared_address &a, const prepared_address &b) noexcept;

} // namespace vetak::sim
