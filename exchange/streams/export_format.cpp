/*
 * Holds the process-wide list of export formats, built on first use with five entries, and answers
 * filter and lookup requests over it. RegisterExportFormat appends, so an added format comes after
 * the built-ins and loses to an earlier format in either lookup pass. GetExportClass resolves a
 * file name through FindFormat, and CreateExportStream builds the exporter from the class found.
 */
#include "streams/export_format.h"

#include "csv/ade_csv_exporter.h"
#include "excel/ade_xls_exporter.h"
#include "streams/format_mask.h"

#include <vector>

namespace {

using TExportFormats = std::vector<std::unique_ptr<TExportFormat>>;

TExportFormats &Formats() {
    // The function-local static is set up once, on the first call, so formats registered before
    // any lookup still land after the built-ins.
    static TExportFormats formats = [] {
        TExportFormats list;
        auto add = [&list](const char *descr, const char *mask, TExportClass cls) {
            list.push_back(
                std::make_unique<TExportFormat>(QString::fromUtf8(descr), QString::fromUtf8(mask), cls));
        };
        add("Textdateien (*.txt)", "*.txt", ExportClassOf<TADECSVExporter>());
        add("DAT - Dateien (*.dat)", "*.dat", ExportClassOf<TADECSVExporter>());
        add("CSV - Dateien (*.csv)", "*.csv", ExportClassOf<TADECSVExporter>());
        add("Excel - Dateien (*.xls)", "*.xls", ExportClassOf<TADEXLSExporter>());
        add("Excel 2007 - Dateien (*.xlsx)", "*.xlsx", ExportClassOf<TADEXLSExporter>());
        return list;
    }();
    return formats;
}

} // namespace

void RegisterExportFormat(const QString &aFileDescr, const QString &aFileMask, TExportClass aExportClass) {
    Formats().push_back(std::make_unique<TExportFormat>(aFileDescr, aFileMask, aExportClass));
}

QString GetExportFilter() {
    return FormatFilter(Formats());
}

TExportClass GetExportClass(const QString &aFilename) {
    const TExportFormat *found = FindFormat(Formats(), aFilename);
    // A format listed without an exporter class fails with the same message as an unknown
    // extension.
    if (!found || !found->ExportClass())
        throw EADEError(QStringLiteral("Dieses Exportformat wird nicht unterstützt!"));
    return found->ExportClass();
}

std::unique_ptr<TExportStream> CreateExportStream(const QString &aFilename) {
    return GetExportClass(aFilename)->Create();
}
