/*
 * Holds the process-wide list of import formats and uses it to turn a file name into a stream
 * class or a new stream. The same list yields the file-dialog filter. A name that matches no
 * format, or matches a format with no class, ends in an EADEError.
 */
#include "streams/import_format.h"

#include "csv/cvs_text_stream.h"
#include "dbase/ade_dbase_stream.h"
#include "excel/xls_stream.h"
#include "streams/format_mask.h"

#include <vector>

namespace {

using TImportFormats = std::vector<std::unique_ptr<TImportFormat>>;

TImportFormats &Formats() {
    // Built once, on the first call from any function below, so registered formats always come
    // after the four built-in ones.
    static TImportFormats formats = [] {
        TImportFormats list;
        auto add = [&list](const char *descr, const char *mask, TImportClass cls) {
            list.push_back(
                std::make_unique<TImportFormat>(QString::fromUtf8(descr), QString::fromUtf8(mask), cls));
        };
        add("Textdateien (*.txt)", "*.txt", ImportClassOf<TCVSTextStream>());
        add("CSV - Dateien (*.csv)", "*.csv", ImportClassOf<TCVSTextStream>());
        add("Excel Dateien (*.xls)", "*.xls", ImportClassOf<TXLSStream>());
        add("DBase - Dateien (*.dbf)", "*.dbf", ImportClassOf<TADEDBASEStream>());
        return list;
    }();
    return formats;
}

[[noreturn]] void NotSupported() {
    throw EADEError(QStringLiteral("Dieses Importformat wird nicht unterstützt!"));
}

} // namespace

void RegisterImportFormat(const QString &aFileDescr, const QString &aFileMask, TImportClass aImportClass) {
    Formats().push_back(std::make_unique<TImportFormat>(aFileDescr, aFileMask, aImportClass));
}

QString GetImportFilter() {
    return FormatFilter(Formats());
}

TImportClass GetImportClass(const QString &aFilename) {
    const TImportFormat *found = FindFormat(Formats(), aFilename);
    // A format without a class appears in the filter but is refused here, just like an unknown
    // extension.
    if (!found || !found->ImportClass())
        NotSupported();
    return found->ImportClass();
}

std::unique_ptr<TImportStream> CreateImportStream(const QString &aFilename) {
    return GetImportClass(aFilename)->Create();
}
