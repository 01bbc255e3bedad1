#pragma once

// Qt's own texts (file dialogs, the context menus of edit fields, standard
// buttons) in German whatever the locale: the program speaks German only.

#include <QString>

#include <memory>

class QTranslator;

// Qt's German translations from aFolder (default: Qt's translations folder);
// null when they are not there. The program's own texts are not Qt's and stay.
std::unique_ptr<QTranslator> QtGermanTranslator(const QString &aFolder = QString());
