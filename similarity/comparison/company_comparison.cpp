#include "comparison/company_comparison.h"

#include <algorithm>
#include <array>
#include <optional>

#include "comparison/prepared_address.h"
#include "comparison/score_limits.h"
#include "engine/library_state.h"
#include "measures/function_slots.h"
#include "normalisation/text_helpers.h"

namespace vetak::sim {

namespace {

// The tokens of one side with their marks during one comparison. Each token
// is looked at many times, so it is cut out of the field once.
struct token_side {
    explicit token_side(const prepared_address &a) noexcept : address(a) {
        for (int i = 0; i < count(); ++i)
            tokens[static_cast<std::size_t>(i)] = a.company_token(i);
    }

    const prepared_address &address;
    std::array<text, max_company_tokens> tokens;
    std::array<float, max_company_tokens> marks{};

    int count() const noexcept { return address.company_token_count; }
    text token(int i) const noexcept { return tokens[static_cast<std::size_t>(i)]; }
    listed_text listed_token(int i) const noexcept {
        const text_span list = address.company_token_bigrams[static_cast<std::size_t>(i)];
        return {token(i), address.company_bigrams.data() + list.offset, list.length};
    }
    float &mark(int i) noexcept { return marks[static_cast<std::size_t>(i)]; }
    bool unmarked(int i) const noexcept {
        return marks[static_cast<std::size_t>(i)] < limits::token_unmarked_below;
    }
};

// Two tokens of at least two characters where one holds the other and the
// shorter covers at least three quarters of the longer ("meier" in "meiers").
bool close_containment(text x, text y) noexcept {
    if (x.size() < 2 || y.size() < 2)
        return false;
    // The lengths first: they rule out most pairs without a search.
    const std::size_t shorter = std::min(x.size(), y.size());
    const std::size_t longer = std::max(x.size(), y.size());
    return static_cast<float>(shorter) / static_cast<float>(longer) >= limits::token_length_ratio &&
           either_contains(x, y);
}

// One token is a single letter and the other, of two letters or more, begins with it.
bool initial_of(text x, text y) noexcept {
    if (x.size() == 1 && y.size() >= 2)
        return y.front() == x.front();
    if (y.size() == 1 && x.size() >= 2)
        return x.front() == y.front();
    return false;
}

float score_tokens(token_side &longer, token_side &shorter) noexcept {
    int matched = 0;
    const auto mark_both = [&](int i, int j, float value) {
        longer.mark(i) = value;
        shorter.mark(j) = value;
        ++matched;
    };

    // Same token; a token of the short side may serve several times.
    for (int i = 0; i < longer.count(); ++i)
        for (int j = 0; j < shorter.count(); ++j)
            if (longer.token(i) == shorter.token(j)) {
                mark_both(i, j, 1.0f);
                break;
            }

    for (int i = 0; i < longer.count(); ++i) {
        if (!longer.unmarked(i))
            continue;
        for (int j = 0; j < shorter.count(); ++j)
            if (close_containment(longer.token(i), shorter.token(j))) {
                mark_both(i, j, limits::contained);
                break;
            }
    }

    for (int i = 0; i < longer.count(); ++i) {
        if (!longer.unmarked(i))
            continue;
        for (int j = 0; j < shorter.count(); ++j)
            if (shorter.unmarked(j) && initial_of(longer.token(i), shorter.token(j))) {
                mark_both(i, j, limits::initial);
                break;
            }
    }

    // The built-in measure takes each token's position masks once for all
    // tokens of the other side.
    const bool masked =
        state().slots[static_cast<std::size_t>(slot::company)] == SIM_FUNC_JACCARD_LEVENSHTEIN;
    std::optional<position_masks> masks;
    for (int i = 0; i < longer.count(); ++i) {
        if (!longer.unmarked(i) || longer.token(i).size() < 2)
            continue;
        int best = -1;
        float best_value = 0.0f;
        masks.reset();
        const listed_text token = longer.listed_token(i);
        for (int j = 0; j < shorter.count(); ++j) {
            if (shorter.token(j).size() < 2 || shorter.mark(j) > limits::token_unmarked_below)
                continue;
            float v = 0.0f;
            if (masked && token.s.size() <= position_masks::max_length) {
                if (!masks)
                    masks.emplace(token.s);
                v = jaccard_levenshtein(token, *masks, shorter.listed_token(j));
            } else {
                v = slot_similarity(slot::company, token, shorter.listed_token(j));
            }
            if (best < 0 || v > best_value) {
                best = j;
                best_value = v;
            }
        }
        if (best >= 0 && best_value > 0.0f)
            mark_both(i, best, best_value);
    }

    if (matched == 0)
        return 0.0f;

    double sum = 0.0;
    int unmatched = 0;
    int strong = 0;
    for (int i = 0; i < longer.count(); ++i) {
        if (longer.unmarked(i) && longer.token(i).size() >= 2) {
            ++unmatched;
            continue;
        }
        sum += longer.mark(i);
        if (longer.mark(i) >= limits::token_strong)
            ++strong;
    }
    // Unmatched words of the long side do not count against a fully matched short side.
    const int divisor = unmatched == 0 || matched == shorter.count() ? matched : matched + unmatched;
    return static_cast<float>(sum / matched * (static_cast<double>(strong) / divisor));
}

} // namespace

bool is_legal_form(text token) noexcept {
    const auto &forms = state().legal_forms;
    return std::find(forms.begin(), forms.end(), token) != forms.end();
}

void split_company(prepared_address &prepared) noexcept {
    prepared.company_token_count = 0;
    const text company = prepared.field(SIM_ATTR_COMPANY);
    std::size_t pos = 0;
    std::size_t listed = 0;
    for (int examined = 0; examined < max_company_tokens; ++examined) {
        const text token = next_word(company, pos);
        if (token.empty())
            break;
        // A leading legal form ("GmbH Müller") is kept: it may be all the name there is.
        if (examined == 0 || !is_legal_form(token)) {
            const auto index = static_cast<std::size_t>(prepared.company_token_count++);
            prepared.company_tokens[index] = {static_cast<std::uint16_t>(token.data() - company.data()),
                                              static_cast<std::uint16_t>(token.size())};
            const std::size_t count = list_bigrams(token, prepared.company_bigrams.data() + listed,
                                                   company_bigram_capacity - listed);
            prepared.company_token_bigrams[index] = {static_cast<std::uint16_t>(listed),
                                                     static_cast<std::uint16_t>(count)};
            listed += count;
        }
    }
}

float compare_company(const prepared_address &a, const prepared_address &b) noexcept {
    const text ca = a.field(SIM_ATTR_COMPANY);
    const text cb = b.field(SIM_ATTR_COMPANY);
    if (const auto settled = equal_or_contained(ca, cb))
        return *settled;

    token_side side_a(a);
    token_side side_b(b);
    if (side_b.count() > side_a.count())
        return score_tokens(side_b, side_a);
    return score_tokens(side_a, side_b);
}

} // namespace vetak::sim
