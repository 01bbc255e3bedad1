/*
 * Supplies the display metadata of project columns: column names matched regardless of case,
 * German labels, the column that keeps each cleaned attribute's imported text, and widths for
 * datasets and duplicate-view grids. Each lookup scans a fixed table in order and takes the first
 * row that matches. A name found in no table gets a fallback: the name itself as its label, an
 * empty string for its imported column, a capped width, or no value. The functions that change a
 * dataset walk all its fields and do nothing when given null.
 */
#include "project/project_columns.h"

#include "datasets/mem_dataset.h"

#include <array>

namespace {

// Only ASCII a to z is raised to upper case, so "ä" and "Ä" still differ when compared.
QChar FoldAscii(QChar aChar) {
    return (aChar >= u'a' && aChar <= u'z') ? QChar(aChar.unicode() - (u'a' - u'A')) : aChar;
}

struct Label {
    const char16_t *name;
    const char16_t *label;
};

// Two different column names may share a label, as "Vorname" and "Anrede" do here.
constexpr std::array kLabels{
    Label{u"_VT_IMPORTKEY_", u"Primärschlüssel"},
    Label{u"_VT_COMPANY1_", u"Firma 1"},
    Label{u"_VT_COMPANY2_", u"Firma 2"},
    Label{u"_VT_COMPANY3_", u"Firma 3"},
    Label{u"_VT_SEXCODE_", u"Anrede"},
    Label{u"_VT_TITLE_", u"Titel"},
    Label{u"_VT_FIRSTNAME_", u"Vorname"},
    Label{u"_VT_LASTNAME_", u"Nachname"},
    Label{u"_VT_STREET1_", u"Strasse"},
    Label{u"_VT_HNO_", u"Hausnummer"},
    Label{u"_VT_ZIPCODE_", u"PLZ"},
    Label{u"_VT_LOCATION1_", u"Ort"},
    Label{u"_VT_COUNTRY_", u"Land"},
    Label{u"_VT_IMPEMAIL_", u"E-Mail"},
    Label{u"_VT_IMPCOUNTRYCODE_", u"Landesvorwahl"},
    Label{u"_VT_IMPAREACODE_", u"Telefonvorwahl"},
    Label{u"_VT_IMPPHONENUMBER_", u"Telefonnummer"},
    Label{u"FNID", u"ID"},
    Label{u"FNFIRSTNAME", u"Vorname"},
    Label{u"FNSALUTATION", u"Anrede"},
    Label{u"FNSEXCODE", u"Geschlecht"},
    Label{u"FNAVGBYEAR", u"Jahr"},
};

// The address attributes the import cleans; each keeps the text as imported
// in the column of the same name with "IMP" after "_VT_".
constexpr std::array<const char16_t *, 12> kCleanedAttributes{
    u"_VT_COMPANY1_", u"_VT_COMPANY2_",  u"_VT_COMPANY3_",  u"_VT_SEXCODE_",
    u"_VT_TITLE_",    u"_VT_FIRSTNAME_", u"_VT_LASTNAME_",  u"_VT_STREET1_",
    u"_VT_HNO_",      u"_VT_ZIPCODE_",   u"_VT_LOCATION1_", u"_VT_COUNTRY_",
};

// A row here replaces the field's own display width outright, even when the row's width is larger.
struct Width {
    const char16_t *name;
    int width;
};

constexpr std::array kAddressWidths{
    Width{u"_VT_COMPANY1_", 15}, Width{u"_VT_COMPANY2_", 8},   Width{u"_VT_COMPANY3_", 8},
    Width{u"_VT_SEXCODE_", 5},   Width{u"_VT_TITLE_", 5},      Width{u"_VT_FIRSTNAME_", 10},
    Width{u"_VT_LASTNAME_", 15}, Width{u"_VT_STREET1_", 20},   Width{u"_VT_HNO_", 8},
    Width{u"_VT_ZIPCODE_", 7},   Width{u"_VT_LOCATION1_", 15}, Width{u"_VT_COUNTRY_", 15},
};

// Fields not in kAddressWidths are capped here: a width of 40 becomes 15, and a width of 10 stays
// 10.
constexpr int kMaxOtherWidth = 15;

// Widths of the duplicate views; 0 sets nothing. Grid widths in units of 8 pixels.
struct ViewWidth {
    const char16_t *name;
    int dataset; // the same for plain, K_ and D_
    int gridPlain;
    int gridCopy; // K_ and D_
};

constexpr std::array kViewWidths{
    ViewWidth{u"_VT_PRIO_", 0, 3, 3},         ViewWidth{u"_VT_IMPORTKEY_", 10, 10, 10},
    ViewWidth{u"_VT_COMPANY1_", 15, 15, 10},  ViewWidth{u"_VT_COMPANY2_", 15, 5, 2},
    ViewWidth{u"_VT_COMPANY3_", 15, 5, 2},    ViewWidth{u"_VT_SEXCODE_", 5, 5, 5},
    ViewWidth{u"_VT_TITLE_", 5, 5, 5},        ViewWidth{u"_VT_FIRSTNAME_", 10, 10, 10},
    ViewWidth{u"_VT_LASTNAME_", 10, 10, 10},  ViewWidth{u"_VT_STREET1_", 15, 15, 15},
    ViewWidth{u"_VT_HNO_", 15, 15, 15},       ViewWidth{u"_VT_ZIPCODE_", 5, 5, 5},
    ViewWidth{u"_VT_LOCATION1_", 15, 15, 10}, ViewWidth{u"_VT_COUNTRY_", 15, 15, 10},
};

constexpr int kGridUnit = 8;

// The view-width row of a column and whether it was named as a copy.
const ViewWidth *FindViewWidth(const QString &aColumn, bool &aCopy) {
    for (const ViewWidth &row : kViewWidths) {
        const QString name = QString::fromUtf16(row.name);
        if (SameText(aColumn, name)) {
            aCopy = false;
            return &row;
        }
        if (SameText(aColumn, QStringLiteral("K_") + name) ||
            SameText(aColumn, QStringLiteral("D_") + name)) {
            aCopy = true;
            return &row;
        }
    }
    return nullptr;
}

} // namespace

bool SameText(const QString &aFirst, const QString &aSecond) {
    // A difference in length ends the check before any character is folded.
    if (aFirst.size() != aSecond.size())
        return false;
    for (qsizetype i = 0; i < aFirst.size(); ++i)
        if (FoldAscii(aFirst[i]) != FoldAscii(aSecond[i]))
            return false;
    return true;
}

QString GetColumnLabel(const QString &aName) {
    for (const Label &row : kLabels)
        if (SameText(aName, QString::fromUtf16(row.name)))
            return QString::fromUtf16(row.label);
    return aName;
}

// The prefix comes from the table, not from aName: "_vt_title_" matches "_VT_TITLE_", mid(4) gives
// "TITLE_", and the result is "_VT_IMPTITLE_".
QString ImportedTextColumn(const QString &aName) {
    for (const char16_t *name : kCleanedAttributes) {
        const QString attribute = QString::fromUtf16(name);
        if (SameText(aName, attribute))
            return QStringLiteral("_VT_IMP") + attribute.mid(4);
    }
    return QString();
}

void ApplyColumnLabels(SQLite3Datasets::TMemDataset *aDataSet) {
    if (aDataSet == nullptr)
        return;
    for (int i = 0; i < aDataSet->FieldCount(); ++i) {
        SQLite3Datasets::TField &field = aDataSet->Fields(i);
        field.SetDisplayLabel(GetColumnLabel(field.FieldName()));
    }
}

void ApplyColumnWidths(SQLite3Datasets::TMemDataset *aDataSet) {
    if (aDataSet == nullptr)
        return;
    for (int i = 0; i < aDataSet->FieldCount(); ++i) {
        SQLite3Datasets::TField &field = aDataSet->Fields(i);
        if (field.FieldName().isEmpty())
            continue;
        // The cap is applied first, so a matching address row can still raise the width
        // afterwards.
        int width = std::min(field.DisplayWidth(), kMaxOtherWidth);
        for (const Width &row : kAddressWidths)
            if (SameText(field.FieldName(), QString::fromUtf16(row.name)))
                width = row.width;
        field.SetDisplayWidth(width);
    }
}

// Plain names and copies share this width. A row set to 0, such as _VT_PRIO_, gives no value.
std::optional<int> DuplicateViewDatasetWidth(const QString &aColumn) {
    bool copy = false;
    const ViewWidth *row = FindViewWidth(aColumn, copy);
    if (row == nullptr || row->dataset == 0)
        return std::nullopt;
    return row->dataset;
}

std::optional<int> DuplicateViewGridWidth(const QString &aColumn) {
    bool copy = false;
    const ViewWidth *row = FindViewWidth(aColumn, copy);
    if (row == nullptr)
        return std::nullopt;
    // For _VT_COMPANY2_ the plain name gets 5 * 8 = 40 pixels and its K_ or D_ copy gets 2 * 8 =
    // 16.
    return (copy ? row->gridCopy : row->gridPlain) * kGridUnit;
}

// Only aFirst is trimmed: ("  ", "Ort") gives "Ort", and ("Berlin ", "Ort") gives "Berlin, Ort".
// aSecond is used as given.
QString JoinWithComma(const QString &aFirst, const QString &aSecond) {
    const QString first = aFirst.trimmed();
    return first.isEmpty() ? aSecond : first + QStringLiteral(", ") + aSecond;
}

void HideAllFields(SQLite3Datasets::TMemDataset *aDataSet) {
    if (aDataSet == nullptr)
        return;
    for (int i = 0; i < aDataSet->FieldCount(); ++i)
        aDataSet->Fields(i).SetVisible(false);
}
