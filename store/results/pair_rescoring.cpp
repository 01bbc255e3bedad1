/*
 * Rescores one stored pair of addresses. A row holds the head's columns under the K_ prefix and
 * the member's under D_, and BuildAddress turns each into a TCompareAddress. Score then compares
 * the two with the similarity library under one fixed threshold set. It keeps each attribute's
 * score together with a flag from UsedAttributes saying whether both sides had data for it.
 * Library errors inside the check end in score.Error, while a bad column value in BuildAddress
 * leaves Score as an exception.
 */
#include "results/pair_rescoring.h"

#include "search/compared_text.h"
#include "search/similarity_check.h"
#include "streams/ade_base.h"

#include <algorithm>
#include <cstring>
#include <exception>

namespace {

QString Column(const TPairColumn &aRow, const QString &aName) {
    // A column missing from the row reads as an empty string.
    return aRow(aName).value_or(QString());
}

// Copies aText into a fixed field, cut so that the terminating zero fits.
template <std::size_t N>
void SetField(TSimChar (&aField)[N], const QString &aText) {
    // Example: "Berlin" put into a field of 4 keeps "Ber" and the zero.
    const std::size_t length = std::min<std::size_t>(std::size_t(aText.size()), N - 1);
    std::memcpy(aField, aText.utf16(), length * sizeof(TSimChar));
    aField[length] = 0;
}

int WholeNumber(const QString &aText) {
    bool ok = false;
    // Blanks around the number are allowed; an empty or non-numeric text throws.
    const int value = aText.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' ist kein gültiger Integerwert").arg(aText));
    return value;
}

// Whether a field holds more than blanks.
bool HasText(const TSimChar *aField) {
    for (; *aField; ++aField)
        if (*aField != u' ')
            return true;
    return false;
}

// Both names this similar: the library leaves the salutation out.
constexpr float cNamesIdentical = 0.999f;

} // namespace

TSimThresholds TPairRescoring::Thresholds() {
    TSimThresholds set{};
    set.dwSize = SIM_THRESHOLDS_SIZE;
    // Every attribute needs 0.8 except the house number, which passes at 0.5.
    set.th_company = set.th_title = set.th_first_name = set.th_last_name = set.th_street = 0.8f;
    set.th_street_nr = 0.5f;
    set.th_zip_code = set.th_city = set.th_country = 0.8f;
    return set;
}

TCompareAddress TPairRescoring::BuildAddress(const TPairColumn &aRow, const QString &aPrefix,
                                             TAddressDeDUBMode aFallbackMode) {
    const auto text = [&](const char *aColumn) { return Column(aRow, aPrefix + QLatin1String(aColumn)); };
    TCompareAddress record;
    record.Table = text("_VT_TABLEID_");
    record.Prio = WholeNumber(text("_VT_PRIO_"));
    TSimAddress &address = record.Address;
    address.dwSize = SIM_ADDRESS_SIZE;
    // The library's priority is always 2; the row's own priority is kept in record.Prio.
    address.Prio = 2;
    address.ID = std::uint32_t(text("_VT_ID_").toLongLong());

    int mode = int(aFallbackMode);
    const QString rowMode = Column(aRow, QStringLiteral("_VT_ADDRESSMODE_")).trimmed();
    // A non-zero mode in the row overrides the fallback. An empty, zero or non-numeric mode keeps
    // the fallback.
    if (!rowMode.isEmpty() && rowMode.toInt() != 0)
        mode = rowMode.toInt();
    // Empty company columns leave only blanks, which HasText counts as no text.
    const QString companies =
        text("_VT_COMPANY1_") + u' ' + text("_VT_COMPANY2_") + u' ' + text("_VT_COMPANY3_");
    const auto person = [&] {
        SetField(address.title, text("_VT_SEXCODE_"));
        SetField(address.first_name, text("_VT_FIRSTNAME_"));
        SetField(address.last_name, text("_VT_LASTNAME_"));
    };
    record.Mode = TAddressDeDUBMode(mode);
    switch (record.Mode) {
    case TAddressDeDUBMode::admCustomer:
        person();
        break;
    case TAddressDeDUBMode::admCompanyOnly:
        SetField(address.company, companies);
        break;
    case TAddressDeDUBMode::admCompanyCustomer:
        SetField(address.company, companies);
        person();
        break;
    case TAddressDeDUBMode::admLastnameCompany:
        // In this mode the last name and the first company line are compared together in the
        // company field.
        SetField(address.company, (text("_VT_LASTNAME_") + u' ' + text("_VT_COMPANY1_")).trimmed());
        break;
    case TAddressDeDUBMode::admLastnameOnly:
        SetField(address.last_name, text("_VT_LASTNAME_"));
        break;
    default:
        throw EADEError(QString::fromUtf8(cBadModeText));
    }
    SetField(address.street, text("_VT_STREET1_"));
    SetField(address.street_nr, text("_VT_HNO_"));
    SetField(address.zip_code, text("_VT_ZIPCODE_"));
    SetField(address.city, text("_VT_LOCATION1_"));
    SetField(address.country, text("_VT_COUNTRY_"));
    return record;
}

std::array<bool, 9> TPairRescoring::ComparedAttributes(TAddressDeDUBMode aMode) {
    using enum TAddressDeDUBMode;
    const bool company =
        aMode == admCompanyOnly || aMode == admCompanyCustomer || aMode == admLastnameCompany;
    const bool person = aMode == admCustomer || aMode == admCompanyCustomer;
    const bool lastName = person || aMode == admLastnameOnly;
    // The order is company, title, first name, last name, street, number, zip code, city, country.
    // For example, admLastnameOnly compares the last name and the five address fields.
    return {company, person, person, lastName, true, true, true, true, true};
}

std::array<bool, 9> TPairRescoring::UsedAttributes(const TSimAddress &aHead, const TSimAddress &aMember,
                                                   const TSimResult &aResult) {
    const auto fields = [](const TSimAddress &a) {
        return std::array<bool, 9>{HasText(a.company),   HasText(a.title),  HasText(a.first_name),
                                   HasText(a.last_name), HasText(a.street), HasText(a.street_nr),
                                   HasText(a.zip_code),  HasText(a.city),   HasText(a.country)};
    };
    const std::array<bool, 9> head = fields(aHead), member = fields(aMember);
    std::array<bool, 9> used{};
    // An attribute counts only when both addresses have text in it.
    for (std::size_t i = 0; i < used.size(); ++i)
        used[i] = head[i] && member[i];
    // Names count as a pair. If each side has a first or a last name, a name present on only one
    // side still counts. For example, a head with only a first name and a member with only a last
    // name use both names.
    const bool names = (head[2] || head[3]) && (member[2] || member[3]);
    used[2] = names && (head[2] || member[2]);
    used[3] = names && (head[3] || member[3]);
    // The title counts only when the names count and the two names do not both match at 0.999 or
    // more.
    used[1] = used[1] && names &&
              !(aResult.sim_first_name >= cNamesIdentical && aResult.sim_last_name >= cNamesIdentical);
    return used;
}

TPairScore TPairRescoring::Score(const TPairColumn &aRow, TAddressDeDUBMode aFallbackMode) const {
    TPairScore score;
    // Both addresses are built before the try, so they are shown even when the library cannot run,
    // and a bad value here reaches the caller as an exception.
    score.Head = BuildAddress(aRow, QStringLiteral("K_"), aFallbackMode);
    score.Member = BuildAddress(aRow, QStringLiteral("D_"), aFallbackMode);
    try {
        if (TSimilarityCheck::EngineInUse()) {
            score.EngineBusy = true;
            score.Error =
                QStringLiteral("Der Vergleich ist während einer laufenden Deduplizierung nicht möglich!");
            return score;
        }
        TSimilarityCheck check(false, fLibraryFile);
        TSimThresholdArr sets{};
        sets[0] = Thresholds();
        // Only one threshold set is passed; any non-zero status is reported with its number.
        const int status = check.Init(sets, 1);
        if (status != 0) {
            score.Error = QStringLiteral("Die Vergleichsbibliothek meldet den Fehler %1.").arg(status);
            return score;
        }
        check.SetFastCompare(false);
        // Compared as the search compares them; shown as stored.
        TSimAddress head = score.Head.Address, member = score.Member.Address;
        KeepComparedText(head);
        KeepComparedText(member);
        const TSimResult *result = check.Check(head, member);
        // The result belongs to the library: copy it before the check object goes.
        if (!result || (result->Status != 0 && result->Status != 1)) {
            score.Error = QStringLiteral("Die Adressen konnten nicht verglichen werden.");
            return score;
        }
        score.Attributes = {result->sim_company,   result->sim_title,  result->sim_first_name,
                            result->sim_last_name, result->sim_street, result->sim_street_nr,
                            result->sim_zip_code,  result->sim_city,   result->sim_country};
        // The flags are judged on the compared copies, the same texts the library saw.
        score.Used = UsedAttributes(head, member, *result);
        score.Overall = result->similarity;
        score.Scored = true;
    } catch (const std::exception &error) {
        score.Error = QString::fromUtf8(error.what());
    }
    return score;
}
