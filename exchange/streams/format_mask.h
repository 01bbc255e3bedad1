#pragma once

// The lookup that the import and the export format registry share: a file
// name or mask finds the first format whose mask equals its "*.ext" (without
// regard to case), else the first whose mask contains it ("*.c" finds
// "*.csv"; a name without extension, "*.", finds the first format).
// Only a text shaped as the registries' masks is a mask ("*." and an
// extension without "*" or "/"); any other text is a file name, even one
// that holds a "*" ("Kunden*.csv").

#include <QString>

struct TFormatQuery {
    QString Mask;
    bool ExactPass = true; // an empty name looks for "*.txt" by containment only
};

bool IsFormatMask(const QString &aText);

TFormatQuery FormatQueryOf(const QString &aFilename);

// aFormats: a list of owning pointers to formats with FileDescr() and FileMask().
template <class TFormatList>
auto FindFormat(const TFormatList &aFormats, const QString &aFilename) -> decltype(aFormats.front().get()) {
    const TFormatQuery query = FormatQueryOf(aFilename);
    if (query.ExactPass)
        for (const auto &format : aFormats)
            if (format->FileMask().compare(query.Mask, Qt::CaseInsensitive) == 0)
                return format.get();
    const QString upper = query.Mask.toUpper();
    for (const auto &format : aFormats)
        if (format->FileMask().toUpper().contains(upper))
            return format.get();
    return nullptr;
}

// The filter of a file dialog: "Alle Dateien(*.*)|*.*" and "|description|mask"
// for each format.
template <class TFormatList>
QString FormatFilter(const TFormatList &aFormats) {
    QString filter = QStringLiteral("Alle Dateien(*.*)|*.*");
    for (const auto &format : aFormats)
        filter += u'|' + format->FileDescr() + u'|' + format->FileMask();
    return filter;
}
