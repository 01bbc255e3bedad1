#pragma once

#include <QString>

// The registries' file filter "description|mask|description|mask" (masks
// separated by ";") in the form of Qt's file dialogs: "description (mask mask);;...".
QString ToQtFileFilter(const QString &aFilter);
