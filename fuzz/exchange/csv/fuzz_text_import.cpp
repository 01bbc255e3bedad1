// Delimited text files through the text import stream. The first byte of the
// input chooses the options (header, delimiters, qualifier, charset), the
// second whether the options are guessed from the file, whether the records
// are counted and how the rest becomes the file: as it is, repeated past the
// end of the first read block, or behind a value longer than the value cap
// so that it straddles that end (the long files are the slow runs, so they
// are the rarer ones).
#include "csv/cvs_text_stream.h"
#include "input_files.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

namespace {

// The readers read files in blocks of this many bytes.
constexpr qsizetype kBlock = 65536;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *aData, std::size_t aSize) {
    if (aSize < 2)
        return 0;
    const unsigned options = aData[0];
    const unsigned actions = aData[1];
    const QByteArray rest(reinterpret_cast<const char *>(aData + 2), qsizetype(aSize - 2));
    QByteArray file;
    switch ((actions >> 2) & 7) {
    case 5:
        while (!rest.isEmpty() && file.size() < kBlock + 1000)
            file += rest;
        break;
    case 6:
        file = QByteArray(kBlock - qsizetype(rest.size() / 2), 'a') + rest;
        break;
    default:
        file = rest;
        break;
    }
    const QString path =
        WriteFuzzFile(QStringLiteral("fuzz.csv"), reinterpret_cast<const std::uint8_t *>(file.constData()),
                      std::size_t(file.size()));

    static const char *const fields[] = {"#59", "#44", "#9", "#124"};
    static const char *const qualifiers[] = {"/TEXTQUALIFIER=#34", "/TEXTQUALIFIER=#39", "",
                                             "/TEXTQUALIFIER=#34"};
    static const char *const charsets[] = {"", "/CHARSET=MS-DOS", "/CHARSET=UTF8", "/CHARSET=UTF16"};
    QString descriptor =
        FuzzFileItem(path) + QStringLiteral("/FIELDCHAR=") + QLatin1String(fields[(options >> 1) & 3]) +
        QLatin1String(qualifiers[(options >> 3) & 3]) +
        QLatin1String((options >> 5) & 1 ? "/RECORDCHAR=LF" : "/RECORDCHAR=CR") +
        QLatin1String(charsets[(options >> 6) & 3]) + QLatin1String(options & 1 ? "/HEADER=Y" : "");

    auto stream = TImportStream::Create<TCVSTextStream>();
    try {
        if (actions & 1) {
            stream->AnalyzeFile(path);
            descriptor = stream->Descriptor();
        }
    } catch (const EADEError &) {
        return 0;
    }
    ReadEveryValue(*stream, descriptor);
    if (actions & 2) {
        try {
            stream->Open(descriptor);
            if (stream->RecordCount() < -1)
                std::abort();
        } catch (const EADEError &) {
        }
        stream->Close();
    }
    return 0;
}
