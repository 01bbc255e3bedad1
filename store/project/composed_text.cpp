#include "project/composed_text.h"

#include <QChar>

#include <algorithm>
#include <array>
#include <vector>

namespace {

struct TLetter {
    char16_t Base, Mark, Letter;
};

// The letters that are a base and one mark in canonical composition, made once
// from Qt's character data by the rule of the similarity library's table.
struct TLetters {
    std::vector<TLetter> ByParts;  // by base, then mark
    std::vector<TLetter> ByLetter; // by the composed letter
    std::array<unsigned char, 0x70> Classes{};

    TLetters() {
        static constexpr std::pair<char16_t, char16_t> blocks[] = {
            {0x00C0, 0x024F}, {0x0370, 0x03FF}, {0x0400, 0x04FF}, {0x1E00, 0x1EFF}, {0x1F00, 0x1FFF}};
        for (const auto &[first, last] : blocks)
            for (char32_t c = first; c <= last; ++c) {
                if (QChar::decompositionTag(c) != QChar::Canonical)
                    continue;
                const QString parts = QChar::decomposition(c);
                if (parts.size() != 2 || parts[1].unicode() < 0x0300 || parts[1].unicode() > 0x036F)
                    continue;
                // Letters excluded from composition are never written composed.
                if (parts.normalized(QString::NormalizationForm_C) != QString(QChar(c)))
                    continue;
                ByParts.push_back({parts[0].unicode(), parts[1].unicode(), char16_t(c)});
            }
        ByLetter = ByParts;
        std::sort(ByParts.begin(), ByParts.end(), [](const TLetter &a, const TLetter &b) {
            return a.Base != b.Base ? a.Base < b.Base : a.Mark < b.Mark;
        });
        std::sort(ByLetter.begin(), ByLetter.end(),
                  [](const TLetter &a, const TLetter &b) { return a.Letter < b.Letter; });
        for (std::size_t i = 0; i < Classes.size(); ++i)
            Classes[i] = QChar::combiningClass(char32_t(0x0300 + i));
    }

    unsigned Class(char16_t aMark) const {
        return aMark >= 0x0300 && aMark <= 0x036F ? Classes[aMark - 0x0300] : 0;
    }

    // The letter aBase + aMark stands for, or 0.
    char16_t Composed(char16_t aBase, char16_t aMark) const {
        const auto at = std::lower_bound(ByParts.begin(), ByParts.end(), TLetter{aBase, aMark, 0},
                                         [](const TLetter &a, const TLetter &b) {
                                             return a.Base != b.Base ? a.Base < b.Base : a.Mark < b.Mark;
                                         });
        return at != ByParts.end() && at->Base == aBase && at->Mark == aMark ? at->Letter : 0;
    }

    const TLetter *Decomposition(char16_t aLetter) const {
        const auto at = std::lower_bound(ByLetter.begin(), ByLetter.end(), aLetter,
                                         [](const TLetter &a, char16_t l) { return a.Letter < l; });
        return at != ByLetter.end() && at->Letter == aLetter ? &*at : nullptr;
    }
};

const TLetters &Letters() {
    static const TLetters letters;
    return letters;
}

// Longest run of marks on one base that is composed; a cluster holds the base,
// the marks it is composed of itself (at most three in the table) and the run.
constexpr qsizetype cMaxMarks = cMostComposedMarks;
constexpr qsizetype cOwnMarks = 8;
using TCluster = std::array<char16_t, 1 + cOwnMarks + cMaxMarks>;

// The base taken apart, its own marks and aMarks after it in canonical order
// (by class, equal classes as written), so that "â" + U+0323 is ậ as well.
// Returns the cluster's length.
qsizetype Decompose(const TLetters &aLetters, char16_t aBase, const char16_t *aMarks, qsizetype aCount,
                    TCluster &aCluster) {
    std::array<char16_t, cOwnMarks> own{};
    qsizetype owned = 0;
    while (owned < cOwnMarks) {
        const TLetter *parts = aLetters.Decomposition(aBase);
        if (!parts)
            break;
        own[std::size_t(owned++)] = parts->Mark;
        aBase = parts->Base;
    }
    aCluster[0] = aBase;
    qsizetype len = 1;
    while (owned > 0)
        aCluster[std::size_t(len++)] = own[std::size_t(--owned)];
    for (qsizetype i = 0; i < aCount; ++i)
        aCluster[std::size_t(len++)] = aMarks[i];
    // Insertion sort, stable: a cluster holds a few marks.
    for (qsizetype i = 2; i < len; ++i) {
        const char16_t mark = aCluster[std::size_t(i)];
        const unsigned cls = aLetters.Class(mark);
        qsizetype j = i;
        for (; j > 1 && aLetters.Class(aCluster[std::size_t(j - 1)]) > cls; --j)
            aCluster[std::size_t(j)] = aCluster[std::size_t(j - 1)];
        aCluster[std::size_t(j)] = mark;
    }
    return len;
}

// Composes the cluster in place: a mark joins the base unless a mark of its
// class or higher that stays stands between. Returns the length left.
qsizetype ComposeCluster(const TLetters &aLetters, TCluster &aCluster, qsizetype aLen) {
    qsizetype out = 1;
    unsigned lastClass = 0;
    for (qsizetype i = 1; i < aLen; ++i) {
        const char16_t mark = aCluster[std::size_t(i)];
        const unsigned cls = aLetters.Class(mark);
        const bool blocked = out > 1 && lastClass >= cls;
        const char16_t letter = blocked ? 0 : aLetters.Composed(aCluster[0], mark);
        if (letter != 0) {
            aCluster[0] = letter;
        } else {
            aCluster[std::size_t(out++)] = mark;
            lastClass = cls;
        }
    }
    return out;
}

} // namespace

bool HasCombiningMark(QStringView aText) {
    return std::any_of(aText.utf16(), aText.utf16() + aText.size(), IsCombiningMark);
}

qsizetype ComposeInto(QStringView aText, char16_t *aOut) {
    const char16_t *src = aText.utf16();
    const qsizetype size = aText.size();
    qsizetype n = 0;
    qsizetype i = 0;
    while (i < size) {
        qsizetype end = i + 1;
        while (end < size && IsCombiningMark(src[end]))
            ++end;
        const qsizetype marks = end - i - 1;
        if (marks > 0 && marks <= cMaxMarks && !IsCombiningMark(src[i])) {
            const TLetters &letters = Letters();
            TCluster cluster{};
            const qsizetype len =
                ComposeCluster(letters, cluster, Decompose(letters, src[i], src + i + 1, marks, cluster));
            // Rarely the canonical form is longer (a mark put before the base's
            // own marks that then block them): such a letter stays as written.
            if (len <= end - i) {
                std::copy_n(cluster.begin(), len, aOut + n);
                n += len;
                i = end;
                continue;
            }
        }
        for (; i < end; ++i)
            aOut[n++] = src[i];
    }
    return n;
}

QString ComposedText(const QString &aText) {
    if (!HasCombiningMark(aText))
        return aText;
    QString composed(aText.size(), Qt::Uninitialized);
    composed.truncate(ComposeInto(aText, reinterpret_cast<char16_t *>(composed.data())));
    return composed;
}
