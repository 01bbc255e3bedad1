#pragma once

#include <QStringView>

// Matches aText against aPattern, where "*" stands for any run of characters
// (also none) and "?" for exactly one. Characters compare exactly, so callers
// that want a case-insensitive match fold both sides first.
bool MatchWildcard(QStringView aText, QStringView aPattern);
