#pragma once

#include <QString>

#include <optional>

namespace SQLite3Datasets {
class TMemDataset;
}

// Texts and widths the grids show for the columns of a project's tables.

// Compares names without regard to the case of the letters a-z only, as table
// and column names of the project are compared.
bool SameText(const QString &aFirst, const QString &aSecond);

// The German label of a column of the address table (or of the name tables),
// else the name itself.
QString GetColumnLabel(const QString &aName);
// Every field's display label := GetColumnLabel of its name.
void ApplyColumnLabels(SQLite3Datasets::TMemDataset *aDataSet);
// The column that keeps the text as imported of an address attribute the
// import cleans ("_VT_IMPSTREET1_" for "_VT_STREET1_"), else empty text.
QString ImportedTextColumn(const QString &aName);
// Default widths (characters) of the address table's columns; every other
// field is narrowed to 15 characters at most.
void ApplyColumnWidths(SQLite3Datasets::TMemDataset *aDataSet);

// The widths of a column of the duplicate views, by its plain name, its head
// copy "K_" + name or its duplicate copy "D_" + name: in characters on a
// dataset, in pixels (units of 8) on a grid. No value: the width stays.
std::optional<int> DuplicateViewDatasetWidth(const QString &aColumn);
std::optional<int> DuplicateViewGridWidth(const QString &aColumn);

// Trim(aFirst), ", " when that is not empty, then aSecond unchanged.
QString JoinWithComma(const QString &aFirst, const QString &aSecond);

inline QString ChooseString(bool aFlag, const QString &aTrue, const QString &aFalse) {
    return aFlag ? aTrue : aFalse;
}

// Hides every field of a dataset before a caller shows the few that it wants;
// a null dataset is accepted.
void HideAllFields(SQLite3Datasets::TMemDataset *aDataSet);
