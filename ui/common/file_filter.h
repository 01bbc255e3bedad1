#pragma once

#include <QString>

// A file filter of the format registries ("description|mask|..." with masks
// separated by ";") in the form of Qt's file dialogs ("description
// (masks);;..."). "*.*" becomes "*", so files without extension show too.
QString QtFileFilter(const QString &aFilter);
