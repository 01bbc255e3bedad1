#pragma once

namespace vetak::sim {

struct prepared_address;

// Gender from the salutation words of the title: 0 male, 1 female, -1 when the
// title names no gender or both ("Herr und Frau").
void derive_gender(prepared_address &prepared) noexcept;

// Title similarity of two derived addresses, 0 to 1.
float compare_title(const prepared_address &a, const prepared_address &b) noexcept;

} // namespace vetak::sim
