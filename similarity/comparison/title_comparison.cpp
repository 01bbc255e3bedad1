/*
 * Reads the salutation words of the title field into a gender code and scores two titles.
 * derive_gender stores the code in the prepared address, and compare_title relies on that stored
 * code, so derive_gender must run on both addresses first.
 */
#include "comparison/title_comparison.h"

#include "comparison/prepared_address.h"
#include "engine/library_state.h"
#include "measures/function_slots.h"
#include "normalisation/text_helpers.h"

namespace vetak::sim {

namespace {

constexpr int gender_none = -1;

// Searches the salutation list front to back, and the first entry with equal text decides. A word
// that matches no entry gives gender_none.
int gender_of_word(text word) noexcept {
    for (const auto &entry : state().salutations)
        if (entry.text == word)
            return entry.gender;
    return gender_none;
}

bool has_gender(int gender) noexcept {
    return gender == 0 || gender == 1;
}

} // namespace

void derive_gender(prepared_address &prepared) noexcept {
    const text title = prepared.field(SIM_ATTR_TITLE);
    int gender = gender_none;
    std::size_t pos = 0;
    for (text word = next_word(title, pos); !word.empty(); word = next_word(title, pos)) {
        const int word_gender = gender_of_word(word);
        if (!has_gender(word_gender))
            continue;
        // For a title with a male word and then a female word, gender is 0 after the first word,
        // and the second word resets it to -1. Repeated words of one gender keep the code.
        if (has_gender(gender) && gender != word_gender) {
            gender = gender_none; // both genders named: a couple, not a person
            break;
        }
        gender = word_gender;
    }
    prepared.gender = gender;
}

float compare_title(const prepared_address &a, const prepared_address &b) noexcept {
    const text ta = a.field(SIM_ATTR_TITLE);
    const text tb = b.field(SIM_ATTR_TITLE);
    if (ta == tb)
        return 1.0f;
    // Once both titles name a gender, only the genders count, and otherwise differing title text
    // is ignored.
    if (has_gender(a.gender) && has_gender(b.gender))
        return a.gender == b.gender ? 1.0f : 0.0f;
    // Falls back to the measure configured for the title slot.
    return slot_similarity(slot::title, ta, tb);
}

} // namespace vetak::sim
