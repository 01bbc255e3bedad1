/*
 * Makes an import stream and descriptor options out of a file name or a saved descriptor text.
 * OpenFile sets both, and ProposeOptions afterwards merges the stream's scan of the file into
 * those options.
 */
#include "preview/file_import_helper.h"

#include "files/regular_file.h"
#include "streams/descriptor_parser.h"
#include "streams/import_format.h"
#include "streams/import_stream.h"

#include <QFileInfo>

TFileImportHelper::TFileImportHelper() {
    fOptions = std::make_unique<TDescriptorParser>(QString());
    fOptions->SetHasHeader(true);
}

void TFileImportHelper::OpenFile(const QString &aFilename) {
    // Cleared before the checks below, so a file that is not regular or has an unknown format
    // leaves no stream and no class name.
    fStream.reset();
    fStreamClass.clear();
    RequireRegularFile(aFilename);
    const TImportClass streamClass = GetImportClass(aFilename);
    fStream = streamClass->Create();
    fStreamClass = QString::fromLatin1(streamClass->ClassName);
    fOpenedByName = QFileInfo(aFilename).isFile();
    if (fOpenedByName)
        fOptions->Parse(QStringLiteral("FILE=") + TDescriptorParser::EscapeValue(aFilename));
    else
        fOptions->Parse(aFilename);
}

void TFileImportHelper::ProposeOptions(const TImpExpIdleProgress &aProgress) {
    if (!fStream || !fOpenedByName)
        return;
    // Resets the stream's progress on every way out, whether an early return or an exception from
    // AnalyzeFile, so aProgress is never kept beyond this call.
    struct Quiet {
        TImportStream &stream;
        ~Quiet() { stream.SetIdleProgress(nullptr); }
    } quiet{*fStream};
    fStream->SetIdleProgress(aProgress);
    // Emptied first, so an empty descriptor after the scan means this scan guessed nothing.
    fStream->SetDescriptor(QString());
    fStream->AnalyzeFile(fOptions->Filename());
    if (fStream->Descriptor().isEmpty())
        return;
    const TDescriptorParser guess(fStream->Descriptor());
    fOptions->SetFieldDelimiter(guess.FieldDelimiter());
    fOptions->SetRecordDelimiter(guess.RecordDelimiter());
    fOptions->SetTextQualifier(guess.TextQualifier());
    fOptions->SetCharset(guess.Charset());
}
