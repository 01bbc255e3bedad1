/*
 * Loads Qt's German qtbase translation, from Qt's translations path when no folder is given; a
 * missing or empty file yields null.
 */
#include "shell/qt_translations.h"

#include <QLibraryInfo>
#include <QTranslator>

std::unique_ptr<QTranslator> QtGermanTranslator(const QString &aFolder) {
    const QString folder = aFolder.isEmpty() ? QLibraryInfo::path(QLibraryInfo::TranslationsPath) : aFolder;
    auto translator = std::make_unique<QTranslator>();
    if (!translator->load(QStringLiteral("qtbase_de"), folder) || translator->isEmpty())
        return nullptr;
    return translator;
}
