// The string-measure exports: C strings in, the library's own measures out.
#include <algorithm>

#include "engine/library_state.h"
#include "measures/string_measures.h"

using namespace vetak::sim;

extern "C" {

// The qualified call reaches the library's own measure and not this export of the same name.
// text_of turns each C string into a text view first.
VETAK32SIM_API float jaccard(const char16_t *a, const char16_t *b) noexcept {
    return vetak::sim::jaccard(text_of(a), text_of(b));
}

VETAK32SIM_API float jaro(const char16_t *a, const char16_t *b) noexcept {
    return vetak::sim::jaro(text_of(a), text_of(b));
}

VETAK32SIM_API float jarowinkler(const char16_t *a, const char16_t *b) noexcept {
    return vetak::sim::jarowinkler(text_of(a), text_of(b));
}

VETAK32SIM_API float levenshtein_similarity(const char16_t *a, const char16_t *b) noexcept {
    return vetak::sim::levenshtein_similarity(text_of(a), text_of(b));
}

VETAK32SIM_API float monge_elkan(const char16_t *a, const char16_t *b) noexcept {
    return vetak::sim::monge_elkan(text_of(a), text_of(b));
}

// The combined measures have names distinct from their exports, so they need no qualification.
VETAK32SIM_API float simJaccardLevenshtein(const char16_t *a, const char16_t *b) noexcept {
    return jaccard_levenshtein(text_of(a), text_of(b));
}

VETAK32SIM_API float simJaccardJaroWinkler(const char16_t *a, const char16_t *b) noexcept {
    return jaccard_jarowinkler(text_of(a), text_of(b));
}

VETAK32SIM_API int levenshtein_distance(const char16_t *a, const char16_t *b) noexcept {
    return vetak::sim::levenshtein_distance(text_of(a), text_of(b));
}

// The initializer-list std::min returns the smallest value. For example, (3, -1, 7, 2) gives -1.
VETAK32SIM_API int minimum(int a, int b, int c, int d) noexcept {
    return std::min({a, b, c, d});
}

// The id is stored in every slot of the shared state without any check, and it is returned
// unchanged.
VETAK32SIM_API int set_similarity_function(int id) noexcept {
    state().slots.fill(id);
    return id;
}

// Only the host's own slot is written here, and the library's slots stay as they were.
VETAK32SIM_API void set_attribute_sim_func(int32_t *slot, int id) noexcept {
    if (slot)
        *slot = id;
}

} // extern "C"
