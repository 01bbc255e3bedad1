#pragma once

#include <QString>

// The filter row of the grids: whether a column's text passes the filter text
// typed above it. A text that begins with a letter or digit finds the values
// that begin with it; a leading * finds values that end with the rest; a text
// in % signs finds values that contain it; > and < compare; a text after != or
// <> hides the values it matches. Only the letters a to z are folded to upper
// case (as the users of the original know it: MÜ finds only values that spell
// the Ü in upper case). An empty filter text passes.
bool FilterRowAccepts(const QString &aFieldText, const QString &aFilterText);
