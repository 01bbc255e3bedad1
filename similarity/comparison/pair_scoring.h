#pragma once

#include "include/vetak32sim.h"

namespace vetak::sim {

struct prepared_address;

// Scores two prepared and derived addresses into result, which the caller has
// reset (dwSize set, every other field 0). Reads the process-wide threshold sets,
// weights, fast-comparison flag and function slots without a lock and allocates
// nothing, so comparison workers run it in parallel on different results.
void score_pair(const prepared_address &a, const prepared_address &b, TSimResult &result) noexcept;

} // namespace vetak::sim
