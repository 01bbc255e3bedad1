#pragma once

namespace vetak::sim {

struct prepared_address;

// Street core (leading prepositions removed) and street name (core without " str").
void split_street(prepared_address &prepared) noexcept;

// Street similarity of two derived addresses, 0 to 1.
float compare_street(const prepared_address &a, const prepared_address &b) noexcept;

} // namespace vetak::sim
