#include "preview/file_import_helper.h"

#include "streams/descriptor_parser.h"
#include "streams/import_format.h"

#include <QFileInfo>

TFileImportHelper::TFileImportHelper() {
    fOptions = std::make_unique<TDescriptorParser>(QString());
    fOptions->SetHasHeader(true);
}

void TFileImportHelper::OpenFile(const QString &aFilename) {
    fStream.reset();
    fStreamClass.clear();
    const TImportClass streamClass = GetImportClass(aFilename);
    fStream = streamClass->Create();
    fStreamClass = QString::fromLatin1(streamClass->ClassName);
    if (QFileInfo(aFilename).isFile())
        fOptions->Parse(QStringLiteral("FILE=") + TDescriptorParser::EscapeValue(aFilename));
    else
        fOptions->Parse(aFilename);
}
