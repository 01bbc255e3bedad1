/*
 * Gives build_keyword_lists a body that leaves the library state untouched.
 */
#include "keyword_lists.h"

#include "library_state.h"

namespace vetak::sim {

void build_keyword_lists(library_state&) {}

} // namespace vetak::sim
