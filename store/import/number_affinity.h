#pragma once

#include <QStringView>

// How SQLite treats a text stored in a column by the column's declared type
// (its type affinity): a column of number affinity turns a text that reads
// as a number into that number, and "00123" comes back as 123.
enum class TColumnAffinity { Text, Blob, Integer, Real, Numeric };

// By SQLite's rules for a declared type ("INTEGER NULL", "REAL NULL", ...).
TColumnAffinity AffinityOfDeclaredType(QStringView aDeclared);

// True when aText, stored in a column of aAffinity, comes back out of the
// export as the same text: SQLite keeps it as text, or the number it makes of
// it is written back the same. The export writes a fraction with the decimal
// comma, so "1.5" does not come back as written; "1,5" stays text. Allocates
// only for a text that reads as a number with a fraction or an exponent.
bool AffinityKeepsText(QStringView aText, TColumnAffinity aAffinity);
