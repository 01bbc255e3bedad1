#include "export_layouts.h"
#include "preview/preview_mapping.h"
#include "program_mapping_rules.h"
#include "streams/mem_table.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

struct ProposalCase {
    const char *name;
    const char *columns;  // ";" separated, left to right
    const char *expected; // the proposed target of each column, "-" for none
};

// The program's own targets and rules. Rows marked "mended" differ from the
// first-rule-decides matching, where the first rule matching by containment
// claimed a column even when its target was taken or an exact name elsewhere
// deserved it.
const ProposalCase kCases[] = {
    {"numbered_companies", "Firma1;Firma2;Firma3", "_VT_COMPANY1_;_VT_COMPANY2_;_VT_COMPANY3_"},
    // mended: "Firma 2" met [Firma] of the first company rule and stayed empty
    {"spaced_companies", "Firma 1;Firma 2", "_VT_COMPANY1_;_VT_COMPANY2_"},
    // mended: the second column fell to the taken first company target
    {"company_twice", "Firma;Firma", "_VT_COMPANY1_;_VT_COMPANY2_"},
    {"company_item_written_with_blank", "Company 2", "_VT_COMPANY2_"},
    {"company_before_company_2", "Company;Company 2", "_VT_COMPANY1_;_VT_COMPANY2_"},
    // mended: "Kundennr" took the house number through [Nr]
    {"customer_number_before_house_number", "Kundennr;Hausnummer", "-;_VT_HNO_"},
    // mended: "Telefonnr" took the house number before the phone rule
    {"phone_number_before_house_number", "Telefonnr;Hausnummer", "_VT_IMPPHONENUMBER_;_VT_HNO_"},
    // mended: "Provider" and "KUNDENID" took the key before "ID"
    {"key_by_exact_name", "Provider;KUNDENID;ID", "-;-;_VT_IMPORTKEY_"},
    {"key_as_a_part_of_the_name", "KUNDEN_ID", "_VT_IMPORTKEY_"},
    // mended: short items ([ID], [Nr]) matched inside any word
    {"key_item_inside_a_word", "KUNDENID", "-"},
    {"dbase_customer_number", "KUNDENNR;NAME;STRASSE;PLZ;ORT",
     "-;_VT_LASTNAME_;_VT_STREET1_;_VT_ZIPCODE_;_VT_LOCATION1_"},
    {"short_customer_number", "KDNR;STRASSE", "-;_VT_STREET1_"},
    {"customer_number_beside_house_number", "KUNDENNR;HAUSNR", "-;_VT_HNO_"},
    {"house_number_as_a_part", "Strasse;Haus-Nr.", "_VT_STREET1_;_VT_HNO_"},
    {"long_item_inside_a_word", "Lieferstrasse", "_VT_STREET1_"},
    // mended: "Ortsvorwahl" took the city through [Ort]
    // "Ort" ends these words: the place one lives in is the city, the place of birth is not
    {"home_town_and_birthplace", "Wohnort;Geburtsort", "_VT_LOCATION1_;-"},
    {"area_code_before_city", "Ortsvorwahl;Ort", "_VT_IMPAREACODE_;_VT_LOCATION1_"},
    {"sharp_s_and_containment", "Straße;PLZ_Privat;Name1;Name",
     "_VT_STREET1_;_VT_ZIPCODE_;_VT_COMPANY1_;_VT_LASTNAME_"},
    {"exact_name_right_of_containment", "PLZ_Privat;PLZ", "-;_VT_ZIPCODE_"},
    {"letter_case_ignored", "vorname;NACHNAME;eMail", "_VT_FIRSTNAME_;_VT_LASTNAME_;_VT_IMPEMAIL_"},
    {"generated_address_list", "Anrede;Vorname;Nachname;Firma;Strasse;Hausnummer;PLZ;Ort;Land;Telefon;EMail",
     "_VT_SEXCODE_;_VT_FIRSTNAME_;_VT_LASTNAME_;_VT_COMPANY1_;_VT_STREET1_;_VT_HNO_;_VT_ZIPCODE_;_VT_"
     "LOCATION1_;"
     "_VT_COUNTRY_;_VT_IMPPHONENUMBER_;_VT_IMPEMAIL_"},
    // mended: a running number "Nr" first took the house number from "HNr"
    {"running_number_before_house_number", "Nr;Name;Vorname;Str;HNr;PLZ;Wohnort",
     "-;_VT_LASTNAME_;_VT_FIRSTNAME_;_VT_STREET1_;_VT_HNO_;_VT_ZIPCODE_;_VT_LOCATION1_"},
    {"house_number_before_running_number", "HNr;Nr", "_VT_HNO_;-"},
    // mended: "Firmenname" took the last name through [Name]
    {"company_name", "Firmenname;Strasse;Ort", "_VT_COMPANY1_;_VT_STREET1_;_VT_LOCATION1_"},
    {"company_name_beside_last_name", "Nachname;Firmenname", "_VT_LASTNAME_;_VT_COMPANY1_"},
    // A second address beside the main one: the main address keeps its
    // fields whichever comes first, though the other's names hold earlier items.
    {"delivery_after_main", "Kdnr;Name;Str.;HNr.;Straße Lieferanschrift;Hausnummer Lieferanschrift",
     "-;_VT_LASTNAME_;_VT_STREET1_;_VT_HNO_;-;-"},
    {"delivery_before_main", "Straße Lieferanschrift;Hausnummer Lieferanschrift;Str.;HNr.",
     "-;-;_VT_STREET1_;_VT_HNO_"},
    {"billing_compounds_before_main", "Rechnungsstraße;Rechnungs-PLZ;Str;PLZ.",
     "-;-;_VT_STREET1_;_VT_ZIPCODE_"},
    {"former_address_interleaved", "Str.;Strasse (alt);PLZ.;PLZ_alt", "_VT_STREET1_;-;_VT_ZIPCODE_;-"},
    {"numbered_address_first", "Strasse 2;Hausnummer2;Str.;Nr.", "-;-;_VT_STREET1_;_VT_HNO_"},
    // Without a main address the other one is read by the rest of its names;
    // a short item still keeps to the whole name.
    {"delivery_address_alone", "Lieferstraße;Lieferhausnummer;Liefer-PLZ;Rechnungsname;Rechnungsnr",
     "_VT_STREET1_;_VT_HNO_;_VT_ZIPCODE_;_VT_LASTNAME_;-"},
    // A delivery firm is no second line of the firm, nor a last name; a
    // numbered one is.
    {"delivery_firm_beside_firm", "Firma;Nachname (alt);Firmenname Lieferung;Firma1 Rechnung",
     "_VT_COMPANY1_;_VT_LASTNAME_;-;-"},
    {"delivery_firm_without_last_name", "Firma;Firmenname Lieferung", "_VT_COMPANY1_;-"},
    {"numbered_firm_is_second_line", "Firmenname;Firmenname 2", "_VT_COMPANY1_;_VT_COMPANY2_"},
    // mended: [Nr] took a customer's, phone's, member's or order's number
    // for the house number, and "Tel.-Nr." matched no phone item
    {"customer_and_phone_numbers", "Kunden-Nr.;Anrede;Vorname;Nachname;Straße;PLZ;Ort;Tel.-Nr.",
     "-;_VT_SEXCODE_;_VT_FIRSTNAME_;_VT_LASTNAME_;_VT_STREET1_;_VT_ZIPCODE_;_VT_LOCATION1_;_VT_"
     "IMPPHONENUMBER_"},
    {"customer_number_beside_street_and_number", "Vorname;Nachname;Straße und Hausnummer;PLZ;Ort;Kunden-Nr.",
     "_VT_FIRSTNAME_;_VT_LASTNAME_;_VT_STREET1_;_VT_ZIPCODE_;_VT_LOCATION1_;-"},
    {"numbers_of_other_things", "Kd.-Nr.;Fax-Nr.;Mobil-Nr.;Mitglieds-Nr.;Lfd. Nr.;Rechnung Nr.;Bestell-Nr.",
     "-;-;-;-;-;-;-"},
    {"more_numbers_of_other_things",
     "Straße;Versicherungs-Nr.;Lieferanten-Nr.;Lieferschein-Nr.;Sendungs-Nr.;Personal-Nr.;Karten-Nr.;Zeile "
     "Nr",
     "_VT_STREET1_;-;-;-;-;-;-;-"},
    {"numbers_of_vehicles_files_and_people",
     "Straße;Fahrgestell-Nr.;Kfz-Nr.;Akten-Nr.;Ticket-Nr.;Patienten-Nr.;Mitarbeiter-Nr.;Geräte-Nr.;Mandats-"
     "Nr.",
     "_VT_STREET1_;-;-;-;-;-;-;-;-"},
    {"ids_of_other_things", "Artikel-ID;Steuer-ID;order_id", "-;-;-"},
    {"birthplace_written_apart", "Geb.-Ort;Geburts-Ort", "-;-"},
    // mended: "Ortsvorwahl" alone took the city through [Ort]
    {"area_code_alone", "Ortsvorwahl", "_VT_IMPAREACODE_"},
    // mended: an addition took what it adds to when that had no column
    {"additions", "Str.;Hausnr.-Zusatz;Hausnummernzusatz;Namenszusatz", "_VT_STREET1_;-;-;-"},
    {"house_number_written_apart", "Str.;Nr. Haus", "_VT_STREET1_;_VT_HNO_"},
    {"house_number_abbreviated", "H.-Nr.;Street", "_VT_HNO_;_VT_STREET1_"},
    {"street_number_is_the_house_number", "Street;Street No.", "_VT_STREET1_;_VT_HNO_"},
    {"phone_number_with_a_qualifier", "Tel.-Nr. privat;Fax", "_VT_IMPPHONENUMBER_;-"},
    // mended: "First Name" took the last name through [Name]
    {"english_names_written_apart", "First Name;Last Name", "_VT_FIRSTNAME_;_VT_LASTNAME_"},
    {"english_names_with_underscores", "last_name;first_name", "_VT_LASTNAME_;_VT_FIRSTNAME_"},
    {"first_name_alone", "First Name", "_VT_FIRSTNAME_"},
    {"billing_first_name", "billing_first_name;billing_last_name", "_VT_FIRSTNAME_;_VT_LASTNAME_"},
    // mended: an abbreviation of the house or street, a qualifying word or
    // an unknown word beside [Nr] turned it away like a customer's number
    {"house_abbreviated", "Straße;Hs.-Nr.;PLZ;Ort", "_VT_STREET1_;_VT_HNO_;_VT_ZIPCODE_;_VT_LOCATION1_"},
    {"house_abbreviated_with_a_dot", "Straße;Hs.Nr.;PLZ;Ort",
     "_VT_STREET1_;_VT_HNO_;_VT_ZIPCODE_;_VT_LOCATION1_"},
    {"house_abbreviated_with_a_hyphen", "Straße;Hs-Nr;PLZ;Ort",
     "_VT_STREET1_;_VT_HNO_;_VT_ZIPCODE_;_VT_LOCATION1_"},
    {"house_abbreviated_apart", "Straße;Hs. Nr.;PLZ;Ort",
     "_VT_STREET1_;_VT_HNO_;_VT_ZIPCODE_;_VT_LOCATION1_"},
    {"house_number_and_addition", "Straße;Hausnummer/Zusatz;PLZ;Ort",
     "_VT_STREET1_;_VT_HNO_;_VT_ZIPCODE_;_VT_LOCATION1_"},
    {"house_number_with_addition", "Straße;Hausnummer mit Zusatz;PLZ;Ort",
     "_VT_STREET1_;_VT_HNO_;_VT_ZIPCODE_;_VT_LOCATION1_"},
    {"house_number_without_addition", "Straße;Hausnummer (ohne Zusatz);PLZ;Ort",
     "_VT_STREET1_;_VT_HNO_;_VT_ZIPCODE_;_VT_LOCATION1_"},
    {"number_and_addition", "Straße;Nr./Zusatz;PLZ;Ort", "_VT_STREET1_;_VT_HNO_;_VT_ZIPCODE_;_VT_LOCATION1_"},
    {"street_abbreviated_number", "Straße;Str.-Nr.;PLZ;Ort",
     "_VT_STREET1_;_VT_HNO_;_VT_ZIPCODE_;_VT_LOCATION1_"},
    {"street_number", "Straße;Straßen-Nr.;PLZ;Ort", "_VT_STREET1_;_VT_HNO_;_VT_ZIPCODE_;_VT_LOCATION1_"},
    // the street's number does not take the street from its abbreviation
    {"street_number_beside_abbreviated_street", "Straßen-Nr.;Str.", "_VT_HNO_;_VT_STREET1_"},
    // mended: street and number in one column became the house number
    // ("Hausnr" turned [Str] away), and the import split nothing
    {"street_and_house_number", "Name;Str./Hausnr.;PLZ;Ort",
     "_VT_LASTNAME_;_VT_STREET1_;_VT_ZIPCODE_;_VT_LOCATION1_"},
    {"street_and_house_number_apart", "Name;Str. Hausnr.;PLZ;Ort",
     "_VT_LASTNAME_;_VT_STREET1_;_VT_ZIPCODE_;_VT_LOCATION1_"},
    {"street_and_whole_house_number", "Name;Str./Hausnummer;PLZ;Ort",
     "_VT_LASTNAME_;_VT_STREET1_;_VT_ZIPCODE_;_VT_LOCATION1_"},
    // a column naming two things, turned away from the first, takes
    // nothing of the second
    {"two_things_beside_the_first", "Straße;Str./Hausnr.;PLZ;PLZ/Stadt", "_VT_STREET1_;-;_VT_ZIPCODE_;-"},
    // mended: a thing named with its addition was taken for the addition
    {"street_and_addition", "Straße/Zusatz;PLZ;Ort", "_VT_STREET1_;_VT_ZIPCODE_;_VT_LOCATION1_"},
    {"name_and_addition", "Vorname;Name/Zusatz;Straße", "_VT_FIRSTNAME_;_VT_LASTNAME_;_VT_STREET1_"},
    // mended: postcode and city in one column took the city: the rule that
    // comes first decides, as for "PLZ/Ort"
    {"postcode_and_city", "Name;Straße;PLZ/Ort", "_VT_LASTNAME_;_VT_STREET1_;_VT_ZIPCODE_"},
    {"postcode_and_town", "Name;Straße;PLZ/Stadt", "_VT_LASTNAME_;_VT_STREET1_;_VT_ZIPCODE_"},
    {"postcode_and_home_town", "Name;Straße;PLZ Wohnort", "_VT_LASTNAME_;_VT_STREET1_;_VT_ZIPCODE_"},
    {"number_of_the_key", "ID-Nr.;Straße", "_VT_IMPORTKEY_;_VT_STREET1_"},
    // mended: a number whose owner no list named took the house number, and
    // the real house number beside it got nothing
    {"staff_number_before_house_number", "Pers.-Nr.;Name;Vorname;Straße;Nr.;PLZ;Ort",
     "-;_VT_LASTNAME_;_VT_FIRSTNAME_;_VT_STREET1_;_VT_HNO_;_VT_ZIPCODE_;_VT_LOCATION1_"},
    {"owners_before_house_number",
     "Re.-Nr.;Rg.-Nr.;Best.-Nr.;Objekt-Nr.;Whg.-Nr.;Mieter-Nr.;Vereins-Nr.;Straße;Nr.",
     "-;-;-;-;-;-;-;_VT_STREET1_;_VT_HNO_"},
    {"owners_before_abbreviated_house_number",
     "Pat.-Nr.;Zimmer-Nr.;Gast-Nr.;Lief.-Nr.;Zähler-Nr.;Betriebs-Nr.;Kassen-Nr.;Straße;Hs.-Nr.",
     "-;-;-;-;-;-;-;_VT_STREET1_;_VT_HNO_"},
    {"owner_before_number_and_addition", "MA-Nr.;Straße;Nr./Zusatz", "-;_VT_STREET1_;_VT_HNO_"},
    {"owner_before_street_number", "Obj.-Nr.;Straße;Straßen-Nr.", "-;_VT_STREET1_;_VT_HNO_"},
    {"owner_before_abbreviated_street_number", "St.-Nr.;Straße;Str.-Nr.", "-;_VT_STREET1_;_VT_HNO_"},
    {"owners_without_house_number",
     "Handelsregister-Nr.;SV-Nr.;Inventar-Nr.;Wohnungs-Nr.;Postfach-Nr.;Straße", "-;-;-;-;-;_VT_STREET1_"},
    // A number of another of the record's addresses is still a house number.
    {"number_of_the_former_address", "Straße (alt);Nr. (alt)", "_VT_STREET1_;_VT_HNO_"},
    {"number_of_the_private_address", "Straße privat;Nr. privat", "_VT_STREET1_;_VT_HNO_"},
    {"number_of_the_delivery_address", "Straße Lieferanschrift;Nr. Lieferanschrift", "_VT_STREET1_;_VT_HNO_"},
    // mended: "Name" or "Firma" beside a thing took the name's or the firm's
    // target, or kept the column from its own
    {"street_name_beside_name", "Name;Vorname;Straßenname;PLZ;Ortsname",
     "_VT_LASTNAME_;_VT_FIRSTNAME_;_VT_STREET1_;_VT_ZIPCODE_;_VT_LOCATION1_"},
    {"street_name_beside_last_name", "Nachname;Straßenname", "_VT_LASTNAME_;_VT_STREET1_"},
    {"name_before_the_thing", "Name Straße;Ortsname", "_VT_STREET1_;_VT_LOCATION1_"},
    {"firm_phone", "Firma;Firma Telefon", "_VT_COMPANY1_;_VT_IMPPHONENUMBER_"},
    {"phone_of_the_firm", "Telefon Firma", "_VT_IMPPHONENUMBER_"},
    {"firm_street_and_city", "Firma Straße;Ort Firma", "_VT_STREET1_;_VT_LOCATION1_"},
    {"firm_city", "Firmenname;Firma Ort", "_VT_COMPANY1_;_VT_LOCATION1_"},
    // a name read without "Firma" comes after one read whole
    {"firm_street_beside_street", "Firma Str.;Str.", "-;_VT_STREET1_"},
    {"database_street_beside_number", "STR_NAME;STR_NR", "_VT_STREET1_;_VT_HNO_"},
    {"database_number_beside_street", "STR_NR;STR_NAME;ORT_NAME", "_VT_HNO_;_VT_STREET1_;_VT_LOCATION1_"},
    {"firm_names_stay_the_firm", "Name 1;Name;Straße", "_VT_COMPANY1_;_VT_LASTNAME_;_VT_STREET1_"},
    // the firm's fax or number is neither the firm nor the house
    {"firm_fax_and_number", "Firma Fax;Firma-Nr.;Straße", "-;-;_VT_STREET1_"},
    {"names_of_both_names", "Vorname;Name Vorname", "_VT_FIRSTNAME_;_VT_LASTNAME_"},
    // mended: an addition written with a slash, "u." or "incl." was taken
    // for the addition alone
    {"house_number_and_addition_by_hand", "Hausnr./-zusatz;Straße", "_VT_HNO_;_VT_STREET1_"},
    {"whole_house_number_and_addition_by_hand", "Hausnummer/-zusatz", "_VT_HNO_"},
    {"house_number_u_addition", "Hausnr. u. Zusatz", "_VT_HNO_"},
    {"house_number_incl_addition", "HNr. incl. Zusatz", "_VT_HNO_"},
    // a name joins two things only with a joiner: unjoined, it takes the
    // second when the first is taken
    {"two_things_unjoined_beside_the_first", "Straße;Straße Hausnummer", "_VT_STREET1_;_VT_HNO_"},
    {"no_rule_matches", "Bemerkung;Umsatz", "-;-"},
    {"priority_with_umlaut", "PRIORITÄT", "_VT_PRIO_"},
};

// The target key proposed for each column, "-" for none.
QStringList Proposals(TPreviewMapping &aMapping, const QStringList &aColumns) {
    TMemTable table;
    for (const QString &column : aColumns)
        table.AddFieldDef(column, ftWideString, 20);
    aMapping.SetDataset(&table);
    QStringList proposed;
    for (int c = 0; c < aMapping.Count(); ++c) {
        const TPVAvailableField *target = aMapping.Item(c).AliasField();
        proposed << (target ? target->AliasField() : QStringLiteral("-"));
    }
    aMapping.Reset();
    return proposed;
}

class AutoAssign : public testing::TestWithParam<ProposalCase> {};

TEST_P(AutoAssign, ProposesTheTargets) {
    const ProposalCase &row = GetParam();
    TPreviewMapping mapping;
    AddProgramTargetsAndRules(mapping);
    EXPECT_EQ(Proposals(mapping, QString::fromUtf8(row.columns).split(u';')).join(u';').toStdString(),
              row.expected);
}

INSTANTIATE_TEST_SUITE_P(ProgramRules, AutoAssign, testing::ValuesIn(kCases),
                         [](const auto &aInfo) { return std::string(aInfo.param.name); });

// Rule texts of an owner's own: both sides fold alike, rules of unknown
// targets propose nothing, and multiple-assign targets stay free.
TEST(AutoAssignRules, OwnRules) {
    struct Case {
        const char *name;
        QStringList rules;
        const char *columns;
        const char *expected;
    };
    const Case cases[] = {
        {"sharp_s_in_rule", {QStringLiteral("A=[Straße]")}, "STRASSE;strasse", "A;-"},
        {"capital_sharp_s_in_column", {QStringLiteral("A=[Strasse]")}, "STRAẞE", "A"},
        {"unknown_key_passes_to_next_rule",
         {QStringLiteral("ZZ=[Ort]"), QStringLiteral("A=[Ort]")},
         "Ort",
         "A"},
        {"multiple_target_held_by_many", {QStringLiteral("IGNORE=[Frei]")}, "Frei;Frei 2", "IGNORE;IGNORE"},
        {"blank_after_comma_is_trimmed", {QStringLiteral("A=[X], [Post Fach]")}, "post fach", "A"},
        {"line_without_equals_skipped", {QStringLiteral("[Ort]"), QStringLiteral("A=[Ort]")}, "Ort", "A"},
        // An item of up to three letters: at the start or as a whole word
        // only, and its other words decide.
        {"short_item_after_blank", {QStringLiteral("A=[PLZ]")}, "Kunden PLZ", "A"},
        {"short_item_between_underscores", {QStringLiteral("A=[PLZ]")}, "X_PLZ_Y", "A"},
        {"short_item_after_dot", {QStringLiteral("A=[Hausnummer],[Nr]")}, "Nr.Haus", "A"},
        {"short_item_with_a_number", {QStringLiteral("A=[Nr]")}, "Nr 1", "A"},
        {"short_item_at_the_start", {QStringLiteral("A=[PLZ]")}, "PLZORT", "A"},
        // mended: "Kunden Nr" took [Nr]; any word that does not say the
        // house turns a number away, an unknown one too
        {"number_of_something_else",
         {QStringLiteral("A=[Hausnummer],[Nr]")},
         "Kunden Nr;X_NR_Y;Haus_Nr",
         "-;-;A"},
        {"word_of_another_thing", {QStringLiteral("A=[PLZ]")}, "Tel PLZ", "-"},
        // a name goes to the rule of the thing it names before the rule it
        // holds only a number item of
        {"word_of_another_rule",
         {QStringLiteral("A=[StreetNo],[Nr]"), QStringLiteral("IGNORE=[Str]")},
         "Str Nr",
         "IGNORE"},
        {"names_compared_without_separators", {QStringLiteral("A=[Post Fach]")}, "post-fach", "A"},
        {"words_run_together_inside_a_name", {QStringLiteral("A=[Postfach]")}, "Post Fach 2", "A"},
        {"short_item_written_apart", {QStringLiteral("A=[HNr]")}, "H. Nr.", "A"},
        {"short_item_ending_a_word", {QStringLiteral("A=[Nr]")}, "KundenNr", "-"},
        {"short_item_inside_a_word", {QStringLiteral("A=[HNo]")}, "XHNOX", "-"},
        {"four_letters_inside_a_word", {QStringLiteral("A=[Haus]")}, "Kundenhaus", "A"},
        // A target goes to the column of its earlier item, whatever the
        // column order; an exact name comes before any containment.
        {"earlier_item_wins_from_the_right", {QStringLiteral("A=[Haus Nr],[Nr]")}, "Nr;Haus Nr", "-;A"},
        {"exact_name_before_earlier_item_contained",
         {QStringLiteral("A=[Hausnummer],[Nr]")},
         "Hausnummer 2;Nr",
         "-;A"},
        {"turned_away_column_takes_its_next_rule",
         {QStringLiteral("A=[Haus Nr],[Nr]"), QStringLiteral("IGNORE=[Nr]")},
         "Nr;Haus Nr",
         "IGNORE;A"},
    };
    for (const Case &c : cases) {
        TPreviewMapping mapping;
        mapping.AddFieldAlias(QStringLiteral("IGNORE"), QStringLiteral("(ignorieren)"), true);
        mapping.AddFieldAlias(QStringLiteral("A"), QStringLiteral("A"), false);
        mapping.AutoAssignFields() = c.rules;
        EXPECT_EQ(Proposals(mapping, QString::fromUtf8(c.columns).split(u';')).join(u';').toStdString(),
                  c.expected)
            << c.name;
    }
}

// Header lists as CRM, ERP, shop, club and newsletter programs, firm
// directories and databases export them, and staff, tenant and invoice lists:
// no column gets a target that is not its own (no owner's number the house
// number, no first name the last, "Straßenname" the street and not the name).
TEST(AutoAssignRules, ExportedHeaderLists) {
    TPreviewMapping mapping;
    AddProgramTargetsAndRules(mapping);
    int right = 0;
    for (const THeaderList &list : ExportHeaderLists(490)) {
        QStringList proposed = Proposals(mapping, list.Names());
        const QString shown = proposed.join(u';');
        proposed.replaceInStrings(QRegularExpression(QStringLiteral("^-$")), QString());
        const TProposalScore score = ScoreProposals(list, proposed);
        EXPECT_EQ(score.fWrong, 0) << list.fFamily << ": " << list.Names().join(u';').toStdString() << "\n  "
                                   << shown.toStdString();
        right += score.fRight;
    }
    // Every spelling the rules know finds its target; the others stay free.
    EXPECT_GE(right, 46446);
}

} // namespace
