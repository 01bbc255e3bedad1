#include "import/address_normalisation.h"

#include "import/import_row_values.h"
#include "project/ascii_text.h"
#include "project/composed_text.h"

#include <array>

namespace {

bool IsTrimmable(QChar c) {
    if (c.unicode() <= 0x20)
        return true;
    if (c.unicode() < 0x7F) // the printable ASCII characters, by far the most frequent
        return false;
    return c.isSpace() || c.category() == QChar::Other_Control;
}

bool IsJunk(QChar c) {
    switch (c.unicode()) {
    case u' ':
    case u'!':
    case u'\'':
    case u',':
    case u'-':
    case u'.':
    case u'?':
    case u'_':
        return true;
    default:
        return false;
    }
}

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

const std::array<QStringView, 7> kNullMarkers = {
    u"n/a", u"n / a", u"n/a n/a", u"-", u"k.a.", u"k. a.", u"keine Angabe",
};

struct CountryForm {
    QStringView code;
    QStringView form;
};

// Order matters: the first form that matches gives the code.
const CountryForm kCountryForms[] = {
    {u"DEU", u"D"},
    {u"DEU", u"DE"},
    {u"DEU", u"DEU"},
    {u"DEU", u"Germany"},
    {u"DEU", u"German"},
    {u"DEU", u"Deutschland"},
    {u"DEU", u"Almanya"},
    {u"DEU", u"Duitsland"},
    {u"DEU", u"Týskland"},
    {u"DEU", u"Dégúo"},
    {u"DEU", u"Tyskland"},
    {u"DEU", u"Dútslân"},
    {u"DEU", u"Þýskaland"},
    {u"DEU", u"Doitsu"},
    {u"DEU", u"Dogil"},
    {u"DEU", u"Düütschland"},
    {u"DEU", u"Duutslaand"},
    {u"DEU", u"Doichland"},
    {u"DEU", u"Dietschlaunt"},
    {u"DEU", u"Tütschland"},
    {u"DEU", u"ma Tosi"},
    {u"AUT", u"A"},
    {u"AUT", u"AT"},
    {u"AUT", u"AUT"},
    {u"AUT", u"Österreich"},
    {u"AUT", u"Austria"},
    {u"ITA", u"I"},
    {u"ITA", u"IT"},
    {u"ITA", u"ITA"},
    {u"ITA", u"Italien"},
    {u"ITA", u"Italy"},
    {u"FRA", u"F"},
    {u"FRA", u"FR"},
    {u"FRA", u"FRA"},
    {u"FRA", u"Frankreich"},
    {u"FRA", u"France"},
    // Spain also by its German and English names; its own name stays unknown.
    {u"ESP", u"E"},
    {u"ESP", u"ES"},
    {u"ESP", u"ESP"},
    {u"ESP", u"Spanien"},
    {u"ESP", u"Spain"},
    {u"GBR", u"GB"},
    {u"GBR", u"UK"},
    {u"GBR", u"GBR"},
    {u"GBR", u"England"},
    {u"GBR", u"Grossbritanien"},
    {u"GBR", u"United Kingdom"},
};

// A country part given in its own field ("49", "+49", "0049") in the same
// form TakeCountryPrefix gives one found inside the number, so both spellings
// of one number give one key.
QString CanonicalCountry(const QString &aCountry) {
    qsizetype i = 0;
    while (i < aCountry.size() && aCountry[i] == u'+')
        ++i;
    while (i < aCountry.size() && aCountry[i] == u'0')
        ++i;
    const QString digits = aCountry.mid(i);
    return digits.isEmpty() ? QString() : QStringLiteral("00") + digits;
}

// "(0)" marks the trunk zero that is left out after a country prefix. Where
// the national number follows with its own zero ("+49 (0) 0221", "(0) 0221")
// the zero is written twice, and the bracketed one goes; read as digits the
// two would look like an international prefix. Only before the national
// number: nothing but an international prefix may stand in front of it.
QString DropBracketedTrunkZero(const QString &aText) {
    const qsizetype bracket = aText.indexOf(QStringLiteral("(0)"));
    if (bracket < 0)
        return aText;
    const QString before = KeepPhoneChars(aText.left(bracket));
    const bool prefixOnly =
        before.isEmpty() ||
        ((before.startsWith(u'+') || before.startsWith(QStringLiteral("00"))) && before.size() <= 5);
    if (!prefixOnly)
        return aText;
    qsizetype next = bracket + 3;
    while (next < aText.size() && !IsDigit(aText[next]) && aText[next] != u'+')
        ++next;
    if (next == aText.size() || aText[next] != u'0')
        return aText;
    QString text = aText;
    return text.remove(bracket, 3);
}

// Whether a text's phone characters begin with an international prefix.
bool HasCountryPrefix(const QString &aText) {
    const QString chars = KeepPhoneChars(aText);
    return chars.startsWith(u'+') || chars.startsWith(QStringLiteral("00"));
}

// Month names, German, Austrian and Italian, as streets named after a date
// carry them ("Straße des 17. Juni", "Am 1. Mai", "Via 4 Novembre"); those
// with an umlaut also written decomposed, as the street keeps its letters.
const QStringView kMonths[] = {
    u"Januar",     u"Jänner",    u"Ja\u0308nner", u"Februar",  u"Feber",    u"März",
    u"Ma\u0308rz", u"Maerz",     u"April",        u"Mai",      u"Juni",     u"Juli",
    u"August",     u"September", u"Oktober",      u"November", u"Dezember", u"Gennaio",
    u"Febbraio",   u"Marzo",     u"Aprile",       u"Maggio",   u"Giugno",   u"Luglio",
    u"Agosto",     u"Settembre", u"Ottobre",      u"Novembre", u"Dicembre",
};

// Where the date at aAt ends when a day of the month stands there, written
// with its month ("17. Juni", "1.Mai", "17.-Juni-", a year may follow:
// "9. November 1989"); aAt itself when none does.
qsizetype DateEnd(QStringView aText, qsizetype aAt) {
    qsizetype i = aAt;
    int day = 0;
    while (i < aText.size() && IsDigit(aText[i]) && i - aAt < 2)
        day = day * 10 + (aText[i++].unicode() - u'0');
    if (day < 1 || day > 31 || (i < aText.size() && IsDigit(aText[i])))
        return aAt;
    if (i < aText.size() && aText[i] == u'.')
        ++i;
    while (i < aText.size() && (aText[i] == u' ' || aText[i] == u'-'))
        ++i;
    const QStringView rest = aText.sliced(i);
    for (QStringView month : kMonths) {
        if (rest.startsWith(month, Qt::CaseInsensitive) &&
            (rest.size() == month.size() || !rest[month.size()].isLetter())) {
            qsizetype end = i + month.size();
            // A year that follows belongs to the date ("9. November 1989").
            qsizetype year = end;
            while (year < aText.size() && aText[year] == u' ')
                ++year;
            int value = 0;
            qsizetype yearEnd = year;
            while (yearEnd < aText.size() && IsDigit(aText[yearEnd]) && yearEnd - year < 5)
                value = value * 10 + (aText[yearEnd++].unicode() - u'0');
            if (yearEnd - year == 4 && value >= 1800 && value <= 2099)
                end = yearEnd;
            return end;
        }
    }
    return aAt;
}

// The start of the house number in a street written with it, the house
// number after the name: its first digit that is no date of the name; -1
// for none.
qsizetype HouseNumberStart(QStringView aText) {
    qsizetype i = 0;
    for (;;) {
        while (i < aText.size() && !IsDigit(aText[i]))
            ++i;
        if (i == aText.size())
            return -1;
        const qsizetype date = DateEnd(aText, i);
        if (date == i)
            return i;
        i = date;
    }
}

} // namespace

QStringView TrimControlsView(QStringView aText) {
    qsizetype begin = 0;
    qsizetype end = aText.size();
    while (begin < end && IsTrimmable(aText[begin]))
        ++begin;
    while (end > begin && IsTrimmable(aText[end - 1]))
        --end;
    return aText.sliced(begin, end - begin);
}

QString TrimControls(const QString &aText) {
    const QStringView trimmed = TrimControlsView(aText);
    return trimmed.size() == aText.size() ? aText : trimmed.toString();
}

QString StripLeadingJunk(const QString &aText) {
    qsizetype i = 0;
    while (i < aText.size() && IsJunk(aText[i]))
        ++i;
    return i == 0 ? aText : aText.mid(i);
}

QString ClearNullMarker(const QString &aText) {
    for (QStringView marker : kNullMarkers) {
        if (SameTextAscii(aText, marker))
            return QString();
    }
    return aText;
}

QString CleanFieldText(const QString &aText) {
    // Trimmed first, so a marker with a trailing blank is recognised as well.
    // Worked out on a view: most values come out whole and share aText.
    QStringView clean = TrimControlsView(aText);
    qsizetype junk = 0;
    while (junk < clean.size() && IsJunk(clean[junk]))
        ++junk;
    clean = clean.sliced(junk);
    for (QStringView marker : kNullMarkers) {
        if (SameTextAscii(clean, marker))
            return QString();
    }
    return clean.size() == aText.size() ? aText : clean.toString();
}

QString KeepPhoneChars(const QString &aText) {
    QString result;
    result.reserve(aText.size());
    for (QChar c : aText) {
        if (c == u'+' || IsDigit(c))
            result.append(c);
    }
    return result;
}

void TakeCountryPrefix(QString &aText, QString &aCountry) {
    if (aText.startsWith(u'+')) {
        qsizetype i = 0;
        while (i < aText.size() && aText[i] == u'+')
            ++i;
        while (i < aText.size() && aText[i] == u'0')
            ++i;
        aCountry = QStringLiteral("00") + aText.mid(i, 2);
        aText = aText.mid(i + 2);
    } else if (aText.startsWith(QStringLiteral("00"))) {
        aCountry = QStringLiteral("00") + aText.mid(2, 2);
        aText = aText.mid(4);
    }
}

QString NormalizePhone(const QString &aCountry, const QString &aArea, const QString &aNumber,
                       bool aGermanAddress) {
    QString country = CanonicalCountry(KeepPhoneChars(aCountry));
    // An area field that carries the country or the trunk mark is read with
    // the number as one text, as that text in the number field alone: which
    // field a list puts "+49 (0)" in must not change the key.
    const bool areaLeads = HasCountryPrefix(aArea) || aArea.contains(QStringLiteral("(0)"));
    QString area = areaLeads ? QString() : KeepPhoneChars(DropBracketedTrunkZero(aArea));
    QString number = KeepPhoneChars(DropBracketedTrunkZero(areaLeads ? aArea + u' ' + aNumber : aNumber));

    // The text the country came from, when it was not given in its own field.
    const QString *countryFrom = nullptr;
    if (country.isEmpty()) {
        TakeCountryPrefix(area, country);
        countryFrom = &area;
    }
    if (country.isEmpty()) {
        TakeCountryPrefix(number, country);
        countryFrom = &number;
    }
    if (country.isEmpty())
        countryFrom = nullptr;
    QString &national = area.isEmpty() ? number : area;
    bool afterPrefix = countryFrom == &national;
    if (!country.isEmpty()) {
        // A country found before the national number and repeated at its
        // start: the repetition goes. Another country written with "+" is the
        // number's own; "00" and digits that differ may be a trunk zero
        // written twice and stay as they are, and so does "00" right after a
        // prefix ("+49 004931": the trunk zero of 04931 twice).
        QString rest = national;
        QString repeated;
        TakeCountryPrefix(rest, repeated);
        if (!repeated.isEmpty() && (national.startsWith(u'+') || (!afterPrefix && repeated == country))) {
            country = repeated;
            national = rest;
            afterPrefix = true;
        }
    }
    // Right after a country prefix "00" can only be the trunk zero written
    // twice ("+49 (0) 0221"): the number is the one with a single zero.
    if (afterPrefix && national.startsWith(QStringLiteral("00"))) {
        qsizetype zeros = 0;
        while (zeros < national.size() && national[zeros] == u'0')
            ++zeros;
        national.remove(0, zeros - 1);
    }
    if (!area.isEmpty() && !area.startsWith(u'0'))
        area.prepend(u'0');
    if (!number.isEmpty() && area.isEmpty() && !number.startsWith(u'0'))
        number.prepend(u'0');

    QString result = area + number;
    if (result.size() <= 4)
        return QString();
    // A number written without its country at a German address is German:
    // it gets the key it has written with +49.
    if (country.isEmpty() && aGermanAddress)
        country = QStringLiteral("0049");
    if (!country.isEmpty())
        result += u' ' + country;
    return result;
}

QString AddressPhoneKey(const QString &aAddressCountry, const QString &aCountryCode, const QString &aArea,
                        const QString &aNumber) {
    if (aNumber.isEmpty())
        return QString();
    const bool german = aAddressCountry.isEmpty() || CountryToCode(aAddressCountry) == u"DEU";
    return NormalizePhone(aCountryCode, aArea, aNumber, german);
}

QString WrittenPhone(const QString &aCountryCode, const QString &aArea, const QString &aNumber,
                     const QString &aKey) {
    QString written;
    for (const QString *part : {&aCountryCode, &aArea, &aNumber}) {
        const QString trimmed = part->trimmed();
        if (!trimmed.isEmpty())
            written += (written.isEmpty() ? QString() : QStringLiteral(" ")) + trimmed;
    }
    if (!written.isEmpty())
        return written;
    const QString german = QStringLiteral(" 0049");
    return aKey.endsWith(german) ? aKey.chopped(german.size()) : aKey;
}

QString NormalizeEMail(const QString &aText) {
    QString text = ComposedText(aText);
    text.remove(u' ');
    const qsizetype at = text.indexOf(u'@');
    if (at < 1 || text.size() - at - 1 < 5 || text.indexOf(u'.', at + 1) < 0)
        return QString();
    if (text.startsWith(u'.'))
        text.remove(0, 1);
    if (text.startsWith(u','))
        text.remove(0, 1);
    if (text.endsWith(u'.'))
        text.chop(1);
    return text.size() >= 6 ? text : QString();
}

QString CountryToCode(const QString &aText) {
    // The codes are made once; every import row then shares them instead of
    // allocating its own copy.
    static const std::array<QString, 6> codes = {
        QString::fromLatin1("DEU"), QString::fromLatin1("AUT"), QString::fromLatin1("ITA"),
        QString::fromLatin1("FRA"), QString::fromLatin1("ESP"), QString::fromLatin1("GBR"),
    };
    const QString text = ComposedText(aText);
    for (const CountryForm &entry : kCountryForms) {
        if (SameTextAscii(text, entry.form)) {
            for (const QString &code : codes) {
                if (code == entry.code)
                    return code;
            }
        }
    }
    return QString();
}

qint8 CountryClass(const QString &aCode) {
    if (SameTextAscii(aCode, u"DEU") || SameTextAscii(aCode, u"AUT") || SameTextAscii(aCode, u"ITA"))
        return 1;
    if (SameTextAscii(aCode, u"FRA"))
        return 2;
    return 0;
}

bool SplitStreetNumberText(QString &aStreet, QString &aHNo, int aClass) {
    if (aStreet.isEmpty() || aStreet == QStringLiteral(" ") || !aHNo.isEmpty())
        return false;

    if (aClass == 1) {
        const QStringView text(aStreet);
        const qsizetype digit = HouseNumberStart(text);
        if (digit < 0)
            return false;
        const QStringView street = text.first(digit).trimmed();
        const QStringView number = text.sliced(digit).trimmed();
        // A longer "number" is part of the name ("Platz der 18 Linden 3").
        if (street.isEmpty() || number.size() > 10)
            return false;
        QString hno = number.toString();
        aStreet = street.toString();
        aHNo = std::move(hno);
        return true;
    }

    if (aClass == 2) {
        auto isNumberChar = [](QChar c) { return IsDigit(c) || c == u' ' || c == u',' || c == u'-'; };
        qsizetype name = 0;
        while (name < aStreet.size() && isNumberChar(aStreet[name]))
            ++name;
        if (name == 0 || name == aStreet.size())
            return false;
        qsizetype numberEnd = name;
        while (numberEnd > 0 && (aStreet[numberEnd - 1] == u',' || aStreet[numberEnd - 1] == u'-' ||
                                 aStreet[numberEnd - 1] == u' '))
            --numberEnd;
        const QString number = aStreet.left(numberEnd).trimmed();
        aStreet = aStreet.mid(name, 255).trimmed();
        aHNo = number;
        return true;
    }
    return false;
}

void SplitStreetNumber(TImportRowValues &aValues, int aStreet, int aHNo, int aClass) {
    QString street = aValues.AsString(aStreet);
    QString hno = aValues.AsString(aHNo);
    if (SplitStreetNumberText(street, hno, aClass)) {
        aValues.SetAsString(aStreet, street);
        aValues.SetAsString(aHNo, hno);
    }
}
