#pragma once

#include "streams/ade_base.h"

#include <QChar>
#include <QString>
#include <QStringList>

// Reads and writes the descriptor string that configures a file stream:
// items KEY=VALUE separated by "/", keys FILE, HEADER, FIELDCHAR,
// TEXTQUALIFIER, RECORDCHAR and CHARSET (any case). A value starting with "#"
// is the character of that decimal code. A "/" inside a value is written as
// "//" and read back as one "/", so paths with "/" survive a round trip;
// descriptors written before never contain "//", so they read as they did.
class TDescriptorParser : public TADEBaseObject {
public:
    explicit TDescriptorParser(const QString &aDescriptor = QString());

    // Applies a descriptor: only what it names changes, except that a
    // descriptor without TEXTQUALIFIER means no qualifier and that the free
    // parameters are dropped. An empty descriptor changes nothing. A "#"
    // value that is no number raises EConvertError after the items before
    // it have been applied.
    void Parse(const QString &aDescriptor);
    // The descriptor of the current fields (free parameters are never written).
    QString Descriptor() const;

    QString GetParamByName(const QString &aName) const;
    void SetParamByName(const QString &aName, const QString &aValue);

    const QString &Filename() const { return fFilename; }
    void SetFilename(const QString &aFilename) { fFilename = aFilename; }
    bool HasHeader() const { return fHasHeader; }
    void SetHasHeader(bool aHasHeader) { fHasHeader = aHasHeader; }
    QChar FieldDelimiter() const { return fFieldDelimiter; }
    void SetFieldDelimiter(QChar aChar) { fFieldDelimiter = aChar; }
    // Code 0 means no text qualifier.
    QChar TextQualifier() const { return fTextQualifier; }
    void SetTextQualifier(QChar aChar) { fTextQualifier = aChar; }
    QChar RecordDelimiter() const { return fRecordDelimiter; }
    void SetRecordDelimiter(QChar aChar) { fRecordDelimiter = aChar; }
    // "MS-DOS", "Windows", "UTF8", "UTF16" (any case); empty = the stream's default.
    const QString &Charset() const { return fCharset; }
    void SetCharset(const QString &aCharset) { fCharset = aCharset; }

    // The character of a "#" value ("#124" gives "|"); the code is taken
    // modulo 65536. Raises EConvertError when the text after "#" is no number.
    static QChar CodeChar(const QString &aNumber);
    // The word rule of character values: "CR..." 13, "LF..." 10, "TAB..." 9,
    // else the first character (code 0 for the empty text).
    static QChar WordChar(const QString &aValue);
    // A value as it stands in a descriptor: every "/" doubled. For callers
    // that write descriptor items themselves (FILE=... of a path).
    static QString EscapeValue(const QString &aValue);

private:
    QString fFilename;
    bool fHasHeader = false;
    QChar fFieldDelimiter = u';';
    QChar fTextQualifier = QChar(0);
    QChar fRecordDelimiter = QChar(13);
    QString fCharset;
    QStringList fParams; // name=value lines, names compared without case

    qsizetype ParamIndex(const QString &aName) const;
};
