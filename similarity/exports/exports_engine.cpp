// The batch exports: they forward to the process-wide window engine.
#include "engine/library_state.h"
#include "engine/window_engine.h"
#include "include/vetak32sim.h"

using namespace vetak::sim;

extern "C" {

VETAK32SIM_API int init_snm(int windowCount, int windowSize, int threads, int preProThreads) noexcept {
    library_state &s = state();
    // A second init_snm replaces the running engine instead of leaving its
    // threads behind.
    engine_shutdown(s);
    if (!s.initialised) {
        return engine_unavailable;
    }
    int code = engine_ok;
    s.engine.reset(window_engine::create(windowCount, windowSize, threads, preProThreads, code).release());
    return code;
}

VETAK32SIM_API int add_address(const TSimAddress *address) noexcept {
    window_engine *engine = state().engine.get();
    return engine != nullptr ? engine->add_address(address) : engine_unavailable;
}

VETAK32SIM_API int add_address_array(const TSimAddress *addresses, int n) noexcept {
    window_engine *engine = state().engine.get();
    return engine != nullptr ? engine->add_address_array(addresses, n) : engine_unavailable;
}

VETAK32SIM_API TSimResult *calculate_similarity_array(TSimCheck_Callback callback, void *owner) noexcept {
    if (state().engine == nullptr) {
        return nullptr;
    }
    // The callback runs before the workers are woken and without any lock held,
    // so nothing is compared yet and a call into the library cannot deadlock.
    if (callback != nullptr) {
        callback(owner);
    }
    // The callback may have ended or replaced the engine.
    window_engine *engine = state().engine.get();
    return engine != nullptr ? engine->compare_windows() : nullptr;
}

} // extern "C"
