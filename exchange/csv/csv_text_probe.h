#pragma once

#include "csv/csv_unicode_reader.h"

#include <QString>

// What the start of a file says before it is read as text: a byte-order
// mark, UTF-16 written without one (zero bytes in every other place, or
// sparse zero bytes in text that decodes as UTF-16 and shows what one-byte
// text cannot), zero bytes that no text has, or no text at all.
struct TTextProbe {
    bool Empty = false;     // no byte after the mark
    bool ZeroBytes = false; // zero bytes after the mark
    bool Unicode = false;   // Encoding holds: by the mark or by the UTF-16 pattern
    // By the mark or by what one-byte text does not make; else a guess from
    // the look of the bytes, which a charset the user chose overrules.
    bool Certain = false;
    TTextEncoding Encoding = TTextEncoding::UTF8;
    // The byte order the file reads best in as UTF-16, also where the guess
    // left it to the charset the user chooses.
    TTextEncoding UTF16Order = TTextEncoding::UTF16LE;
    // Decodes as UTF-16 in UTF16Order without a fault, every line-end byte in
    // a line-end unit, yet reads as one-byte words just as well: the guess
    // leaves it to the charset.
    bool MaybeUTF16 = false;
};

// Looks at the first block of the file. Raises EADEError when the file
// cannot be opened.
TTextProbe ProbeTextFile(const QString &aFilename);

// Raises the German message naming the file when the probe shows an empty
// file, or zero bytes in a file not read as UTF-16 (pointing to the charset
// where the file may be, or was guessed to be, UTF-16).
void RefuseIfNotText(const TTextProbe &aProbe, const QString &aFilename, bool aReadAsUTF16);

// The message for zero bytes, found in aLine while reading (0: before).
QString ZeroBytesMessage(const QString &aFilename, int aLine);
