#include "text/wildcard.h"

bool MatchWildcard(QStringView aText, QStringView aPattern) {
    // Greedy scan that remembers the last star: on a mismatch the star takes one
    // more character and matching resumes behind it. This is enough backtracking
    // for a full glob because an earlier star can never do better than a later one.
    const qsizetype m = aText.size();
    const qsizetype n = aPattern.size();
    qsizetype s = 0;
    qsizetype p = 0;
    qsizetype starP = -1; // pattern position after the last star met
    qsizetype starS = 0;  // text position that star matched up to
    while (s < m) {
        if (p < n && aPattern[p] == u'*') {
            starP = ++p;
            starS = s;
        } else if (p < n && (aPattern[p] == u'?' || aPattern[p] == aText[s])) {
            ++p;
            ++s;
        } else if (starP >= 0) {
            p = starP;
            s = ++starS;
        } else {
            return false;
        }
    }
    while (p < n && aPattern[p] == u'*')
        ++p;
    return p == n;
}
