#pragma once

namespace vetak::sim {

struct prepared_address;

// City main part (first word, or "bad", "neu", "sankt", "st" with the next word)
// and district (the rest).
void split_city(prepared_address &prepared) noexcept;

// City similarity of two derived addresses, 0 to 1. threshold is the city
// threshold of the first threshold set (0 without sets); zip_similarity the zip
// code similarity of the same pair, which allows a district to stand for the city.
float compare_city(const prepared_address &a, const prepared_address &b, float threshold,
                   float zip_similarity) noexcept;

} // namespace vetak::sim
