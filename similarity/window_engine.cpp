/*
 * Completes the empty engine type so its deleter can delete it; shutdown resets the state's
 * engine.
 */
#include "library_state.h"

namespace vetak::sim {

struct window_engine {};

void window_engine_deleter::operator()(window_engine* engine) const noexcept
{
    delete engine;
}

void engine_shutdown(library_state& state) noexcept
{
    state.engine.reset();
}

} // namespace vetak::sim
