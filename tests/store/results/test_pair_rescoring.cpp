/*
 * Tests for TPairRescoring, which builds the head or member address of a duplicate pair from one
 * row of the duplicate view and scores the pair through the similarity library. Each row is a
 * lookup function over a map of column texts: head columns carry the prefix "K_", member columns
 * "D_", and the mode column "_VT_ADDRESSMODE_" has no prefix. The cases cover which name parts
 * each mode puts into the address, the exceptions raised for bad rows, how long texts are cut, the
 * scores and errors of Score, quotes in values, and a library held by a running search.
 */
#include "results/pair_rescoring.h"
#include "search/similarity_check.h"
#include "streams/ade_base.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

// A pair row of the duplicate view as a map of column texts.
TPairColumn Row(const QMap<QString, QString> &aColumns) {
    // The map is captured by value, so the returned function stays valid after the caller's map
    // changes or goes away; an absent column gives nullopt, which is not the same as a column
    // holding an empty text.
    return [aColumns](const QString &aColumn) -> std::optional<QString> {
        auto found = aColumns.find(aColumn);
        if (found == aColumns.end())
            return std::nullopt;
        return *found;
    };
}

QMap<QString, QString> PairColumns() {
    QMap<QString, QString> columns;
    // Writes the head and the member value of one column, so every column exists on both sides;
    // the head has id 10 and the member id 11.
    const auto both = [&](const char *aColumn, const QString &aHead, const QString &aMember) {
        columns[QStringLiteral("K_") + QLatin1String(aColumn)] = aHead;
        columns[QStringLiteral("D_") + QLatin1String(aColumn)] = aMember;
    };
    both("_VT_ID_", QStringLiteral("10"), QStringLiteral("11"));
    both("_VT_PRIO_", QStringLiteral("1"), QStringLiteral("2"));
    both("_VT_TABLEID_", QStringLiteral("A"), QStringLiteral("B"));
    both("_VT_COMPANY1_", QStringLiteral("Müller"), QStringLiteral("Mueller"));
    both("_VT_COMPANY2_", QStringLiteral("GmbH"), QStringLiteral("GmbH"));
    both("_VT_SEXCODE_", QStringLiteral("Herr"), QStringLiteral("Herr"));
    both("_VT_FIRSTNAME_", QStringLiteral("Hans"), QStringLiteral("Hans"));
    both("_VT_LASTNAME_", QStringLiteral("Schulz"), QStringLiteral("Schultz"));
    both("_VT_STREET1_", QStringLiteral("Hauptstr."), QStringLiteral("Hauptstraße"));
    both("_VT_HNO_", QStringLiteral("12"), QStringLiteral("12a"));
    both("_VT_ZIPCODE_", QStringLiteral("10115"), QStringLiteral("10115"));
    both("_VT_LOCATION1_", QStringLiteral("Berlin"), QStringLiteral("Berlin"));
    return columns;
}

// fromUtf16 reads up to the terminating zero, so a cut field compares by the characters it kept.
QString Text(const TSimChar *aField) {
    return QString::fromUtf16(aField);
}

TEST(PairRescoring, TheModeChoosesWhichPartsOfTheHeadAreCompared) {
    struct Case {
        const char *rowMode; // nullptr: the view has no mode column
        TAddressDeDUBMode fallback;
        const char *company, *title, *firstName, *lastName;
    };
    // Expected name parts per row mode: with no mode column the customer fallback gives title and
    // names but no company; mode 2 gives the two company columns joined, with a trailing space;
    // mode 4 puts the last name before the first company column; mode 5 gives the last name alone.
    const Case cases[] = {
        {nullptr, TAddressDeDUBMode::admCustomer, "", "Herr", "Hans", "Schulz"},
        {"2", TAddressDeDUBMode::admCustomer, "Müller GmbH ", "", "", ""},
        {"3", TAddressDeDUBMode::admCustomer, "Müller GmbH ", "Herr", "Hans", "Schulz"},
        {"4", TAddressDeDUBMode::admCustomer, "Schulz Müller", "", "", ""},
        {"5", TAddressDeDUBMode::admCustomer, "", "", "", "Schulz"},
        // A mode of 0 or none in the row falls back to the dialog's mode.
        {"0", TAddressDeDUBMode::admLastnameOnly, "", "", "", "Schulz"},
        {"", TAddressDeDUBMode::admCompanyOnly, "Müller GmbH ", "", "", ""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.rowMode ? c.rowMode : "none");
        QMap<QString, QString> columns = PairColumns();
        if (c.rowMode)
            columns[QStringLiteral("_VT_ADDRESSMODE_")] = QString::fromLatin1(c.rowMode);
        const TCompareAddress head =
            TPairRescoring::BuildAddress(Row(columns), QStringLiteral("K_"), c.fallback);
        EXPECT_EQ(Text(head.Address.company), QString::fromUtf8(c.company));
        EXPECT_EQ(Text(head.Address.title), QString::fromUtf8(c.title));
        EXPECT_EQ(Text(head.Address.first_name), QString::fromUtf8(c.firstName));
        EXPECT_EQ(Text(head.Address.last_name), QString::fromUtf8(c.lastName));
        EXPECT_EQ(Text(head.Address.street), QStringLiteral("Hauptstr."));
        EXPECT_EQ(Text(head.Address.country), QString());
        EXPECT_EQ(head.Address.ID, 10u);
        // The row's priority "1" is expected in head.Prio, while Address.Prio is expected to be 2.
        EXPECT_EQ(head.Address.Prio, 2);
        EXPECT_EQ(head.Address.dwSize, std::uint32_t(SIM_ADDRESS_SIZE));
        EXPECT_EQ(head.Prio, 1);
        EXPECT_EQ(head.Table, QStringLiteral("A"));
    }
}

// Mode 7 lies outside the modes the first test accepts, and a priority that is not a number,
// "hoch", must raise EConvertError rather than read as 0.
TEST(PairRescoring, BadRowsRaiseAndLongTextsAreCutToTheirField) {
    QMap<QString, QString> columns = PairColumns();
    columns[QStringLiteral("_VT_ADDRESSMODE_")] = QStringLiteral("7");
    try {
        TPairRescoring::BuildAddress(Row(columns), QStringLiteral("K_"), TAddressDeDUBMode::admCustomer);
        ADD_FAILURE() << "mode 7 accepted";
    } catch (const EADEError &error) {
        EXPECT_STREQ(error.what(), TPairRescoring::cBadModeText);
    }
    columns = PairColumns();
    columns[QStringLiteral("K__VT_PRIO_")] = QStringLiteral("hoch");
    EXPECT_THROW(
        TPairRescoring::BuildAddress(Row(columns), QStringLiteral("K_"), TAddressDeDUBMode::admCustomer),
        EConvertError);

    columns = PairColumns();
    columns[QStringLiteral("K__VT_COMPANY1_")] = QString(400, u'x');
    columns[QStringLiteral("K__VT_STREET1_")] = QString(150, u'y');
    const TCompareAddress head =
        TPairRescoring::BuildAddress(Row(columns), QStringLiteral("K_"), TAddressDeDUBMode::admCompanyOnly);
    // A 400-character company keeps SIM_COMPANY_CAPACITY - 1 characters, which leaves room for the
    // terminating zero; the street is cut the same way to SIM_FIELD_CAPACITY - 1.
    EXPECT_EQ(Text(head.Address.company), QString(SIM_COMPANY_CAPACITY - 1, u'x'));
    EXPECT_EQ(Text(head.Address.street), QString(SIM_FIELD_CAPACITY - 1, u'y'));
}

// Attribute indexes as the asserts use them: 0 company, 2 first name, 3 last name; the company
// score is 0 because the customer fallback leaves the company empty.
TEST(PairRescoring, ScoresThroughTheLibraryOrSaysWhyNot) {
    const QMap<QString, QString> columns = PairColumns();
    const TPairScore score =
        TPairRescoring(QStringLiteral(VETAK_SIM_LIBRARY)).Score(Row(columns), TAddressDeDUBMode::admCustomer);
    ASSERT_TRUE(score.Scored) << score.Error.toStdString();
    EXPECT_FLOAT_EQ(score.Attributes[2], 1.0f); // equal first names
    EXPECT_GT(score.Attributes[3], 0.8f);       // Schulz / Schultz
    EXPECT_LT(score.Attributes[3], 1.0f);
    EXPECT_EQ(score.Attributes[0], 0.0f); // no company in mode 1
    EXPECT_GT(score.Overall, 0.8f);
    EXPECT_EQ(score.Head.Address.ID, 10u);
    EXPECT_EQ(score.Member.Address.ID, 11u);

    // A library path that cannot be loaded gives an unscored result with an error text and no busy
    // flag, so the dialog can tell a load failure from a busy engine.
    const TPairScore missing = TPairRescoring(QStringLiteral("/nonexistent/libvetak32sim.so"))
                                   .Score(Row(columns), TAddressDeDUBMode::admCustomer);
    EXPECT_FALSE(missing.Scored);
    EXPECT_FALSE(missing.EngineBusy);
    EXPECT_TRUE(missing.Error.contains(QStringLiteral("not loaded"))) << missing.Error.toStdString();
}

// Quotes count as no character, as in the search; the dialog shows them.
TEST(PairRescoring, QuotesScoreAsNothingAndAreShown) {
    const TPairRescoring rescoring(QStringLiteral(VETAK_SIM_LIBRARY));
    QMap<QString, QString> columns = PairColumns();
    columns[QStringLiteral("_VT_ADDRESSMODE_")] = QStringLiteral("3");
    const TPairScore plain = rescoring.Score(Row(columns), TAddressDeDUBMode::admCustomer);
    columns[QStringLiteral("K__VT_COMPANY1_")] = QStringLiteral("\"Mül\"ler\"");
    columns[QStringLiteral("D__VT_LASTNAME_")] = QStringLiteral("Sch\"ultz");
    columns[QStringLiteral("D__VT_STREET1_")] = QStringLiteral("Haupt\"straße");
    const TPairScore quoted = rescoring.Score(Row(columns), TAddressDeDUBMode::admCustomer);
    ASSERT_TRUE(plain.Scored && quoted.Scored) << plain.Error.toStdString() << quoted.Error.toStdString();
    // The last names differ, so attribute 3 is below 1; this keeps the equality checks below from
    // passing only because both scores are a perfect match.
    EXPECT_LT(plain.Attributes[3], 1.0f);
    EXPECT_EQ(quoted.Attributes, plain.Attributes);
    EXPECT_EQ(quoted.Overall, plain.Overall);
    // The built addresses keep the quotes, here with " GmbH " appended from the second company
    // column, even though the scores match those of the unquoted row.
    EXPECT_EQ(Text(quoted.Head.Address.company), QStringLiteral("\"Mül\"ler\" GmbH "));
    EXPECT_EQ(Text(quoted.Member.Address.last_name), QStringLiteral("Sch\"ultz"));
}

TEST(PairRescoring, ARunningSearchKeepsTheLibraryAndTheDialogIsToldSo) {
    // The search stays alive until the end of the test, so the library is still held by it while
    // Score is called.
    TSimilarityCheck search(true, QStringLiteral(VETAK_SIM_LIBRARY));
    ASSERT_EQ(search.Init(TSimilarityCheck::DefaultThresholds(), 2), 0);
    const TPairScore score = TPairRescoring(QStringLiteral(VETAK_SIM_LIBRARY))
                                 .Score(Row(PairColumns()), TAddressDeDUBMode::admCustomer);
    EXPECT_FALSE(score.Scored);
    EXPECT_TRUE(score.EngineBusy);
}

} // namespace
