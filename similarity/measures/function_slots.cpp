/*
 * Maps a measure id to its function for plain, profiled and listed texts, and finds each attribute
 * slot's id in the library state. measure_by_id is a template, so each text kind reaches the
 * overload written for that kind. Listed texts use their bigram lists only for the Jaccard-based
 * measures. State is read on every call, so a changed slot takes effect at the next comparison.
 */
#include "measures/function_slots.h"

#include "engine/library_state.h"
#include "measures/string_measures.h"

namespace vetak::sim {

namespace {

// The measure named by id; Text is a text or a profiled text.
template <typename Text>
float measure_by_id(std::int32_t id, Text a, Text b) noexcept {
    switch (id) {
    case SIM_FUNC_JACCARD:
        return jaccard(a, b);
    case SIM_FUNC_LEVENSHTEIN:
        return levenshtein_similarity(a, b);
    case SIM_FUNC_JARO:
        return jaro(a, b);
    case SIM_FUNC_JAROWINKLER:
        return jarowinkler(a, b);
    case SIM_FUNC_JACCARD_LEVENSHTEIN:
        return jaccard_levenshtein(a, b);
    case SIM_FUNC_JACCARD_JAROWINKLER:
        return jaccard_jarowinkler(a, b);
    case SIM_FUNC_MONGE_ELKAN:
        return monge_elkan(a, b);
    default:
        // No measure can return this value.
        return -1.0f;
    }
}

} // namespace

float similarity_by_id(std::int32_t id, text a, text b) noexcept {
    return measure_by_id(id, a, b);
}

float similarity_by_id(std::int32_t id, profiled_text a, profiled_text b) noexcept {
    return measure_by_id(id, a, b);
}

float similarity_by_id(std::int32_t id, listed_text a, listed_text b) noexcept {
    // Only the measures of bigrams use the lists.
    switch (id) {
    case SIM_FUNC_JACCARD:
        return jaccard(a, b);
    case SIM_FUNC_JACCARD_LEVENSHTEIN:
        return jaccard_levenshtein(a, b);
    case SIM_FUNC_JACCARD_JAROWINKLER:
        return jaccard_jarowinkler(a, b);
    default:
        // Levenshtein, Jaro, Jaro-Winkler and Monge-Elkan have no listed form, so they measure the
        // plain texts.
        return measure_by_id(id, a.s, b.s);
    }
}

float slot_similarity(slot s, text a, text b) noexcept {
    // The slot's enumerator value indexes the slots array directly.
    return similarity_by_id(state().slots[static_cast<std::size_t>(s)], a, b);
}

float slot_similarity(slot s, profiled_text a, profiled_text b) noexcept {
    return similarity_by_id(state().slots[static_cast<std::size_t>(s)], a, b);
}

float slot_similarity(slot s, listed_text a, listed_text b) noexcept {
    return similarity_by_id(state().slots[static_cast<std::size_t>(s)], a, b);
}

} // namespace vetak::sim
