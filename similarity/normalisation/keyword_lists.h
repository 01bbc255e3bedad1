#pragma once

namespace vetak::sim {

struct library_state;

// Fills the legal-form and salutation lists of the state (emptied by the caller).
void build_keyword_lists(library_state &state);

} // namespace vetak::sim
