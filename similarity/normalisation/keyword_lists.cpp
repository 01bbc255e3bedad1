#include "normalisation/keyword_lists.h"

#include <array>
#include <string>

#include "engine/library_state.h"
#include "normalisation/normalize.h"

namespace vetak::sim {

namespace {

// Legal forms as people write them; stored in their normal form. The four dotted
// ones normalise to two words and so never equal a single company token.
constexpr std::array<text, 19> legal_forms = {
    u"e.V.", u"e.K.", u"e.Kfm.", u"e.Kffr.", u"eK",  u"Co",  u"OHG",     u"GmbH", u"mbH", u"AG",
    u"GbR",  u"KG",   u"KGaA",   u"gGmbH",   u"gAG", u"Ltd", u"Limited", u"KdöR", u"AdöR"};

struct salutation_source {
    text written;
    int gender;
};

// Salutations with their gender code (0 male, 1 female); the first match wins.
constexpr std::array<salutation_source, 7> salutations = {
    {{u"Herr", 0}, {u"Hr.", 0}, {u"Mr.", 0}, {u"Frau", 1}, {u"Fr.", 1}, {u"Mrs.", 1}, {u"Ms.", 1}}};

std::u16string normal_form(text s, int type) {
    std::u16string result(normalized_capacity(s.size()), u'\0');
    result.resize(normalize(s, type, std::span<char16_t>(result.data(), result.size())));
    return result;
}

} // namespace

void build_keyword_lists(library_state &state) {
    state.legal_forms.reserve(legal_forms.size());
    for (const text form : legal_forms)
        state.legal_forms.push_back(normal_form(form, SIM_ATTR_COMPANY));
    state.salutations.reserve(salutations.size());
    for (const salutation_source &s : salutations)
        state.salutations.push_back({normal_form(s.written, SIM_ATTR_TITLE), s.gender});
}

} // namespace vetak::sim
