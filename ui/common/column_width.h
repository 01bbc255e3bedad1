#pragma once

// Column widths are given in characters (the store's tables: postcode 7,
// house number 8, ...); a grid shows them in pixels of its own font and style.

class QTableView;

// The width in pixels of a column of aGrid that shows a value of aCharacters
// digits whole, margins and grid line included; 0 for no characters.
int CharacterColumnWidth(const QTableView &aGrid, int aCharacters);
