#pragma once

#include <QString>

// Matches aText against aPattern, where "*" stands for any run of characters
// (also none) and "?" for exactly one. Characters compare exactly, so callers
// that want a case-insensitive match upper-case both sides first.
bool MatchWildcard(const QString &aText, const QString &aPattern);
