/*
 * Reads exported files back for comparison: CSV through the program's own import stream opened
 * with a semicolon descriptor, workbooks through an embedded Python script run by RunDebianPython.
 */
#include "export_readback.h"

#include "debian_python.h"

#include "streams/ade_base.h"
#include "streams/descriptor_parser.h"
#include "streams/import_format.h"
#include "streams/import_stream.h"

#include <memory>

QString SemicolonCsvDescriptor(const QString &aFile) {
    TDescriptorParser parser;
    parser.SetFilename(aFile);
    parser.SetFieldDelimiter(u';');
    parser.SetTextQualifier(u'"');
    parser.SetHasHeader(true);
    parser.SetCharset(QStringLiteral("UTF8"));
    return parser.Descriptor();
}

QStringList CsvColumn(const QString &aFile, const QString &aColumn) {
    std::unique_ptr<TImportStream> stream = CreateImportStream(aFile);
    stream->Open(SemicolonCsvDescriptor(aFile));
    QStringList values;
    // Reads until Eof, one value per row in file order.
    for (; !stream->Eof(); stream->Next())
        values << stream->FieldByName(aColumn)->AsString();
    return values;
}

QStringList WorkbookRows(const QString &aFile) {
    // The script chooses xlrd by the .xls ending and openpyxl otherwise; text() prints empty cells
    // as nothing and whole floats without a point, so 12.0 becomes 12.
    static const char *const script = R"PY(
import sys
def text(v):
    if v is None: return ""
    if isinstance(v, float) and v.is_integer(): return str(int(v))
    return str(v)
if sys.argv[1].endswith(".xls"):
    import xlrd
    sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
    rows = [sheet.row_values(i) for i in range(sheet.nrows)]
else:
    import openpyxl
    rows = openpyxl.load_workbook(sys.argv[1]).worksheets[0].iter_rows(values_only=True)
for row in rows:
    print("\t".join(text(v) for v in row))
)PY";
    // SkipEmptyParts drops the empty part after the last newline, and also a one-column row whose
    // cell prints as nothing.
    return QString::fromUtf8(RunDebianPython(script, {aFile})).split(u'\n', Qt::SkipEmptyParts);
}
