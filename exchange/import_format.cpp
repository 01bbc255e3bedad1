/*
 * Holds a process-wide list of import formats, each a description, a "*.ext" mask and a stream
 * class. It is seeded on first use with four entries, and RegisterImportFormat appends to it.
 * GetImportFilter joins the list into a filter string. GetImportClass turns a file name into a
 * mask and picks the class of the matching entry, and CreateImportStream asks that class for a new
 * stream.
 */
#include "import_format.h"

#include "cvs_text_stream.h"

#include <vector>

namespace {

using TImportFormats = std::vector<std::unique_ptr<TImportFormat>>;

TImportFormats &Formats()
{
    // A function-local static is built on the first call, so registered formats always come after
    // the four built-in ones.
    static TImportFormats formats = [] {
        TImportFormats list;
        auto add = [&list](const char *descr, const char *mask, TImportClass cls) {
            list.push_back(std::make_unique<TImportFormat>(QString::fromUtf8(descr), QString::fromUtf8(mask), cls));
        };
        add("Textdateien (*.txt)", "*.txt", ImportClassOf<TCVSTextStream>());
        add("CSV - Dateien (*.csv)", "*.csv", ImportClassOf<TCVSTextStream>());
        // Their streams come with the Excel and dBase import.
        add("Excel Dateien (*.xls)", "*.xls", nullptr);
        add("DBase - Dateien (*.dbf)", "*.dbf", nullptr);
        return list;
    }();
    return formats;
}

[[noreturn]] void NotSupported()
{
    throw EADEError(QStringLiteral("Dieses Importformat wird nicht unterstützt!"));
}

// "*.ext" of a file name: the part from its last "." on ("*." without one).
QString MaskOf(const QString &aFilename)
{
    // A dot counts only after the last slash: "/a.b/liste" gives "*." and "daten.CSV" gives
    // "*.CSV".
    const qsizetype dot = aFilename.lastIndexOf(u'.');
    const qsizetype slash = aFilename.lastIndexOf(u'/');
    QString mask = dot > slash ? aFilename.mid(dot) : QString();
    if (!mask.startsWith(u'.'))
        mask.prepend(u'.');
    if (!mask.startsWith(u'*'))
        mask.prepend(u'*');
    return mask;
}

} // namespace

void RegisterImportFormat(const QString &aFileDescr, const QString &aFileMask, TImportClass aImportClass)
{
    Formats().push_back(std::make_unique<TImportFormat>(aFileDescr, aFileMask, aImportClass));
}

QString GetImportFilter()
{
    // The entries alternate description and mask, separated by "|", as in "Alle
    // Dateien(*.*)|*.*|Textdateien (*.txt)|*.txt|…".
    QString filter = QStringLiteral("Alle Dateien(*.*)|*.*");
    for (const auto &format : Formats())
        filter += u'|' + format->FileDescr() + u'|' + format->FileMask();
    return filter;
}

TImportClass GetImportClass(const QString &aFilename)
{
    QString text = aFilename;
    // A quoted name loses its first and last character.
    if (text.startsWith(u'"'))
        text = text.mid(1, text.size() - 2);
    // A text that already holds "*" is taken as a mask as it stands.
    if (!text.isEmpty() && !text.contains(u'*'))
        text = MaskOf(text);

    const TImportFormat *found = nullptr;
    // An empty name becomes "*.txt" and skips the exact pass; the substring pass then finds it in
    // the first entry.
    if (text.isEmpty())
        text = QStringLiteral("*.txt");
    else
        for (const auto &format : Formats())
            if (format->FileMask().compare(text, Qt::CaseInsensitive) == 0) {
                found = format.get();
                break;
            }
    // The second pass looks for the text inside a mask, ignoring case. "*." from a name without an
    // extension is in every mask, so the first entry, plain text, is chosen.
    if (!found)
        for (const auto &format : Formats())
            if (format->FileMask().toUpper().contains(text.toUpper())) {
                found = format.get();
                break;
            }
    if (!found || !found->ImportClass())
        NotSupported();
    return found->ImportClass();
}

std::unique_ptr<TImportStream> CreateImportStream(const QString &aFilename)
{
    return GetImportClass(aFilename)->Create();
}
