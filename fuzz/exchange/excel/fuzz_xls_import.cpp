// Excel 97-2003 workbooks (".xls") through the workbook import stream. Bit 0
// of the first byte of the input asks for a header line; with bit 1 the rest
// is the workbook stream alone, put into a compound file here, so that the
// fuzzer spends its time on the records rather than on the container;
// otherwise the rest is the whole file.
#include "excel/gsf_object.h"
#include "excel/xls_stream.h"
#include "input_files.h"

#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-output-stdio.h>
#include <gsf/gsf-utils.h>

#include <QFile>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

void Quiet(const gchar *, GLogLevelFlags, const gchar *, gpointer) {}
void QuietPrint(const gchar *) {}

// The container library warns on stderr about every damaged file.
const bool kQuiet = [] {
    g_log_set_default_handler(Quiet, nullptr);
    g_set_printerr_handler(QuietPrint);
    gsf_init();
    return true;
}();

QString WriteWorkbook(const std::uint8_t *aData, std::size_t aSize) {
    QByteArray stream(reinterpret_cast<const char *>(aData), qsizetype(aSize));
    // Below 4096 bytes a stream goes into the mini stream: kept as a file would hold it.
    if (stream.size() < 4096)
        stream.append(4096 - stream.size(), '\0');
    const QString path = FuzzFilePath(QStringLiteral("fuzz.xls"));
    TGsfPtr<GsfOutput> sink(gsf_output_stdio_new(QFile::encodeName(path).constData(), nullptr));
    if (!sink)
        std::abort();
    TGsfPtr<GsfOutfile> ole(gsf_outfile_msole_new(sink.get()));
    TGsfPtr<GsfOutput> workbook(gsf_outfile_new_child(GSF_OUTFILE(ole.get()), "Workbook", FALSE));
    if (!workbook ||
        !gsf_output_write(workbook.get(), std::size_t(stream.size()),
                          reinterpret_cast<const guint8 *>(stream.constData())) ||
        !gsf_output_close(workbook.get()) || !gsf_output_close(GSF_OUTPUT(ole.get())))
        std::abort();
    return path;
}

} // namespace

// libgsf loses directory entries of some damaged compound files. Its frames
// are seen only when the stack of every allocation is unwound in full.
extern "C" const char *__lsan_default_suppressions() {
    return "leak:libgsf-1.so\n";
}
extern "C" const char *__asan_default_options() {
    return "fast_unwind_on_malloc=0";
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *aData, std::size_t aSize) {
    if (aSize < 1 || !kQuiet)
        return 0;
    const QString path = aData[0] & 2 ? WriteWorkbook(aData + 1, aSize - 1)
                                      : WriteFuzzFile(QStringLiteral("fuzz.xls"), aData + 1, aSize - 1);
    auto stream = TImportStream::Create<TXLSStream>();
    ReadEveryValue(*stream, FuzzFileItem(path) + QLatin1String(aData[0] & 1 ? "/HEADER=Y" : ""));
    return 0;
}
