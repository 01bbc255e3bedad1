/*
 * Reads and writes a descriptor: items separated by '/', each KEY=value, with "//" standing for a
 * '/' inside a value. Six known keys (FILE, HEADER, FIELDCHAR, TEXTQUALIFIER, RECORDCHAR, CHARSET)
 * live in fields. Any other name set through SetParamByName is kept as a "name=value" line in
 * fParams, which ParamIndex searches. Character settings take a "#code" (CodeChar) or a word
 * (WordChar), and Descriptor writes them back as decimal codes that Parse reads again.
 */
#include "streams/descriptor_parser.h"

#include <cctype>
#include <cstdint>

namespace {

const QChar kItemSeparator = u'/';

// Case-insensitive, so "file" and "FILE" are the same key.
bool SameKey(const QString &a, const char16_t *b) {
    return a.compare(QStringView(b), Qt::CaseInsensitive) == 0;
}

// The next item of a descriptor from aPos on, with "//" turned into "/";
// aPos moves past the item and its separator.
QString NextItem(const QString &aDescriptor, qsizetype &aPos) {
    // Example: from "FILE=a//b/HEADER=Y" the first call returns "FILE=a/b" and leaves aPos at the
    // H; a trailing '/' just ends the last item.
    QString item;
    const qsizetype n = aDescriptor.size();
    while (aPos < n) {
        const QChar c = aDescriptor[aPos++];
        if (c == kItemSeparator) {
            if (aPos < n && aDescriptor[aPos] == kItemSeparator) {
                item += kItemSeparator;
                ++aPos;
                continue;
            }
            break;
        }
        item += c;
    }
    return item;
}

// Writes a character as '#' and its decimal code, for example "FIELDCHAR=#59" for ';', the form
// that Parse reads back.
QString CodeItem(const char *aKey, QChar aChar) {
    return QString::fromLatin1(aKey) + u'#' + QString::number(aChar.unicode());
}

} // namespace

TDescriptorParser::TDescriptorParser(const QString &aDescriptor) {
    Parse(aDescriptor);
}

QChar TDescriptorParser::CodeChar(const QString &aNumber) {
    // Read like the old integer conversion: leading blanks, a sign, decimal
    // digits or "$"/"0x" hexadecimal; at most 255 characters are looked at.
    const QString text = aNumber.left(255);
    QString digits = text;
    // Only spaces are skipped, so a tab before the number makes it invalid.
    while (!digits.isEmpty() && digits.front() == u' ')
        digits.remove(0, 1);
    bool negative = false;
    if (!digits.isEmpty() && (digits.front() == u'-' || digits.front() == u'+')) {
        negative = digits.front() == u'-';
        digits.remove(0, 1);
    }
    int base = 10;
    // Example: "$41" and "0x41" both read as 65, that is 'A', while "41" reads as 41.
    if (digits.startsWith(u'$')) {
        base = 16;
        digits.remove(0, 1);
    } else if (digits.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive)) {
        base = 16;
        digits.remove(0, 2);
    }
    bool ok = !digits.isEmpty();
    for (QChar c : std::as_const(digits)) {
        const char16_t u = c.unicode();
        // Every character must be a digit of the chosen base. The test for values above 127 keeps
        // non-ASCII code units away from the ctype functions.
        if (u > 127 || !(base == 10 ? std::isdigit(u) : std::isxdigit(u)))
            ok = false;
    }
    // A second sign, as in "$-1", has already failed the digit check; too many digits make
    // toLongLong fail.
    qlonglong value = ok ? digits.toLongLong(&ok, base) : 0;
    if (negative)
        value = -value;
    if (!ok || value < INT32_MIN || value > INT32_MAX)
        throw EConvertError(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(text));
    // Keeps the low 16 bits: "-1" becomes 0xFFFFFFFF and then the character 0xFFFF, and "65601"
    // (0x10041) becomes 'A'.
    return QChar(static_cast<char16_t>(static_cast<quint32>(value) & 0xFFFFu));
}

QString TDescriptorParser::EscapeValue(const QString &aValue) {
    QString result = aValue;
    // Doubling '/' lets NextItem read the value back as one item.
    result.replace(kItemSeparator, QStringLiteral("//"));
    return result;
}

QChar TDescriptorParser::WordChar(const QString &aValue) {
    if (aValue.startsWith(QStringLiteral("CR"), Qt::CaseInsensitive))
        return QChar(13);
    if (aValue.startsWith(QStringLiteral("LF"), Qt::CaseInsensitive))
        return QChar(10);
    if (aValue.startsWith(QStringLiteral("TAB"), Qt::CaseInsensitive))
        return QChar(9);
    // Any other word counts by its first character only, so "COMMA" gives 'C'; "CRLF" gives CR
    // because CR is tested first.
    return aValue.isEmpty() ? QChar(0) : aValue.front();
}

void TDescriptorParser::Parse(const QString &aDescriptor) {
    // An empty descriptor leaves every setting unchanged. Otherwise fParams and the text qualifier
    // are reset, and the other settings keep their values unless the descriptor names them.
    if (aDescriptor.isEmpty())
        return;
    fParams.clear();
    fTextQualifier = QChar(0);
    qsizetype pos = 0;
    while (pos < aDescriptor.size()) {
        const QString item = NextItem(aDescriptor, pos);
        const qsizetype eq = item.indexOf(u'=');
        const QString key = eq < 0 ? item : item.left(eq);
        QString value = eq < 0 ? QString() : item.mid(eq + 1);
        // Items without '=' or with an empty value, such as "HEADER=", are skipped.
        if (key.isEmpty() || value.isEmpty())
            continue;
        // A "#code" value becomes its single character first, so "FIELDCHAR=#9" sets a tab; a bad
        // code throws EConvertError out of Parse.
        if (value.front() == u'#')
            value = QString(CodeChar(value.mid(1)));
        // Unknown keys are dropped here. HEADER is true only for "Y" in either case, so "YES"
        // gives false.
        if (SameKey(key, u"FILE"))
            fFilename = value;
        else if (SameKey(key, u"HEADER"))
            fHasHeader = value.compare(QStringLiteral("Y"), Qt::CaseInsensitive) == 0;
        else if (SameKey(key, u"FIELDCHAR"))
            fFieldDelimiter = WordChar(value);
        else if (SameKey(key, u"TEXTQUALIFIER"))
            fTextQualifier = WordChar(value);
        else if (SameKey(key, u"RECORDCHAR"))
            fRecordDelimiter = WordChar(value);
        else if (SameKey(key, u"CHARSET"))
            fCharset = value;
    }
}

// Rebuilds the text from the six known settings in a fixed order and leaves out empty or null
// ones; fParams is not written.
QString TDescriptorParser::Descriptor() const {
    QStringList items;
    if (!fFilename.isEmpty())
        items << QStringLiteral("FILE=") + EscapeValue(fFilename);
    if (fHasHeader)
        items << QStringLiteral("HEADER=Y");
    if (!fFieldDelimiter.isNull())
        items << CodeItem("FIELDCHAR=", fFieldDelimiter);
    if (!fTextQualifier.isNull())
        items << CodeItem("TEXTQUALIFIER=", fTextQualifier);
    if (!fRecordDelimiter.isNull())
        items << CodeItem("RECORDCHAR=", fRecordDelimiter);
    if (!fCharset.isEmpty())
        items << QStringLiteral("CHARSET=") + EscapeValue(fCharset);
    return items.join(kItemSeparator);
}

qsizetype TDescriptorParser::ParamIndex(const QString &aName) const {
    for (qsizetype i = 0; i < fParams.size(); ++i) {
        const QString &line = fParams[i];
        const qsizetype eq = line.indexOf(u'=');
        // Compares the part before '=', or the whole line when there is none, case-insensitively;
        // the first match wins.
        if (QStringView(line).left(eq < 0 ? line.size() : eq).compare(aName, Qt::CaseInsensitive) == 0)
            return i;
    }
    return -1;
}

QString TDescriptorParser::GetParamByName(const QString &aName) const {
    // Known keys are answered from the parsed settings, and HEADER reads back as "Y" or "N".
    if (SameKey(aName, u"FILE"))
        return fFilename;
    if (SameKey(aName, u"HEADER"))
        return fHasHeader ? QStringLiteral("Y") : QStringLiteral("N");
    if (SameKey(aName, u"FIELDCHAR"))
        return QString(fFieldDelimiter);
    if (SameKey(aName, u"TEXTQUALIFIER"))
        return QString(fTextQualifier);
    if (SameKey(aName, u"RECORDCHAR"))
        return QString(fRecordDelimiter);
    if (SameKey(aName, u"CHARSET"))
        return fCharset;
    // An unknown name, or a line without '=', gives an empty string.
    const qsizetype i = ParamIndex(aName);
    if (i < 0)
        return QString();
    const QString &line = fParams[i];
    const qsizetype eq = line.indexOf(u'=');
    return eq < 0 ? QString() : line.mid(eq + 1);
}

void TDescriptorParser::SetParamByName(const QString &aName, const QString &aValue) {
    // The setter's own character rule: "#code", the whole words "CR" and
    // "LF", then the word rule of the descriptor.
    auto charValue = [&aValue]() -> QChar {
        // A '#' value is always read as a code, so an invalid one, or "#" alone, throws
        // EConvertError. Anything else goes through WordChar, where an empty value gives the null
        // character.
        if (aValue.startsWith(u'#'))
            return CodeChar(aValue.mid(1));
        return WordChar(aValue);
    };
    // Unlike Parse, empty values are applied too: an empty FILE clears the file name, and HEADER
    // with anything but "Y" becomes false.
    if (SameKey(aName, u"FILE"))
        fFilename = aValue;
    else if (SameKey(aName, u"HEADER"))
        fHasHeader = aValue.compare(QStringLiteral("Y"), Qt::CaseInsensitive) == 0;
    else if (SameKey(aName, u"FIELDCHAR"))
        fFieldDelimiter = charValue();
    else if (SameKey(aName, u"TEXTQUALIFIER"))
        fTextQualifier = charValue();
    else if (SameKey(aName, u"RECORDCHAR"))
        fRecordDelimiter = charValue();
    else if (SameKey(aName, u"CHARSET"))
        fCharset = aValue;
    else {
        const qsizetype i = ParamIndex(aName);
        // An empty value removes an existing line; with no existing line, "name=" is appended. A
        // replaced line takes aName's spelling as given.
        if (i >= 0 && aValue.isEmpty())
            fParams.removeAt(i);
        else if (i >= 0)
            fParams[i] = aName + u'=' + aValue;
        else
            fParams << aName + u'=' + aValue;
    }
}
