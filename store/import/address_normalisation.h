#pragma once

#include <QString>
#include <QStringView>

class TImportRowValues;

// The normalisation an address value gets on its way into the address table.
// None of these raises: what matches nothing stays as it was.

// White space and control characters removed at both ends.
QString TrimControls(const QString &aText);
QStringView TrimControlsView(QStringView aText);
// aText without its leading junk characters (blank ! ' , - . ? _); trailing ones stay.
QString StripLeadingJunk(const QString &aText);
// Empty text when aText as a whole is a marker of a missing value ("k.a.", "n/a" ...).
QString ClearNullMarker(const QString &aText);
// The cleaned value of an address field: trimmed, junk and marker removed.
QString CleanFieldText(const QString &aText);

// Only "+" and the digits, in their order.
QString KeepPhoneChars(const QString &aText);
// Moves an international prefix ("+49...", "0049...") from the start of aText
// into aCountry as "00" and the next two digits.
void TakeCountryPrefix(QString &aText, QString &aCountry);
// The phone key: national number with its leading zero, then a blank and the
// country as "00" + digits when one is known; empty for 4 digits or fewer.
// aGermanAddress: the address's country is Germany or not given, so a number
// without a country of its own is taken as German ("0049").
QString NormalizePhone(const QString &aCountry, const QString &aArea, const QString &aNumber,
                       bool aGermanAddress = false);
// The phone key of an address from its cleaned values: the address's country
// and the phone parts as imported. A number without a country of its own at an
// address in Germany or without a country is German. Empty without a number.
QString AddressPhoneKey(const QString &aAddressCountry, const QString &aCountryCode, const QString &aArea,
                        const QString &aNumber);
// The phone as the address's person wrote it, for showing: the imported
// parts joined by a blank; without them the key less the country the key
// gives a German number (" 0049"). The phone pass compares the key.
QString WrittenPhone(const QString &aCountryCode, const QString &aArea, const QString &aNumber,
                     const QString &aKey);
// The e-mail key, or empty text when aText is no plausible address. Letters
// written decomposed are composed in it, as in the country's name below.
QString NormalizeEMail(const QString &aText);

// "DEU", "AUT", "ITA", "FRA", "ESP", "GBR" from the accepted forms, else empty.
QString CountryToCode(const QString &aText);
// 1: house number after the street, 2: number first, 0: no split.
qint8 CountryClass(const QString &aCode);

// Splits a street that carries its house number, when the number is empty.
// A date in the name stays with it ("Straße des 17. Juni 5": "5"; "Am 1. Mai"
// has no number). Returns true and rewrites both when a split succeeds.
bool SplitStreetNumberText(QString &aStreet, QString &aHNo, int aClass);
// The same on the values aStreet and aHNo (parameter indexes from 0) of a
// record for the insert: both are rewritten when the split succeeds.
void SplitStreetNumber(TImportRowValues &aValues, int aStreet, int aHNo, int aClass);
