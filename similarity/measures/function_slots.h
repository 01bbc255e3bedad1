#pragma once

#include <array>
#include <cstdint>

#include "measures/bigram_list.h"
#include "measures/text_profile.h"
#include "normalisation/text.h"

namespace vetak::sim {

// The attribute slots: which measure each comparer uses. Their own order, with
// one slot for both names and one for names of several words.
enum class slot : int {
    company,
    title,
    name,
    multi_word_name,
    street,
    street_nr,
    zip_code,
    city,
    country,
};
inline constexpr std::size_t slot_count = 9;

using function_slots = std::array<std::int32_t, slot_count>;

// The ids the library starts with; loading sets them, init does not reset them.
inline constexpr function_slots initial_function_slots = {
    SIM_FUNC_JACCARD_LEVENSHTEIN, // company
    SIM_FUNC_JACCARD,             // title
    SIM_FUNC_JACCARD_JAROWINKLER, // name
    SIM_FUNC_MONGE_ELKAN,         // multi-word name
    SIM_FUNC_MONGE_ELKAN,         // street
    SIM_FUNC_JACCARD_LEVENSHTEIN, // street_nr
    SIM_FUNC_LEVENSHTEIN,         // zip_code
    SIM_FUNC_JAROWINKLER,         // city
    SIM_FUNC_JACCARD_LEVENSHTEIN, // country
};

// The measure named by id applied to a and b; -1 for an id outside 0 to 6, which
// the comparers take as a very low similarity.
float similarity_by_id(std::int32_t id, text a, text b) noexcept;
float similarity_by_id(std::int32_t id, profiled_text a, profiled_text b) noexcept;
float similarity_by_id(std::int32_t id, listed_text a, listed_text b) noexcept;

// The measure of a slot of the library state. Comparers call measures only so.
float slot_similarity(slot s, text a, text b) noexcept;
float slot_similarity(slot s, profiled_text a, profiled_text b) noexcept;
float slot_similarity(slot s, listed_text a, listed_text b) noexcept;

} // namespace vetak::sim
