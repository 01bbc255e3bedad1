#pragma once

// Synthetic German address pairs for the scoring benchmarks: near-duplicates (the
// same person written differently) and non-matches (two different people from
// the same list), generated with a fixed seed.
#include <cstdint>
#include <vector>

#include "include/vetak32sim.h"

namespace vetak::bench {

struct address_pair {
    TSimAddress a;
    TSimAddress b;
};

enum class pair_kind { near_duplicate, non_match };

std::vector<address_pair> german_address_pairs(pair_kind kind, std::size_t count, std::uint32_t seed = 4711);

} // namespace vetak::bench
