/*
 * Checks the German text forms: a decimal comma, no trailing zeros, and exponent notation for some
 * very small or large values. It also checks the day count, a fractional number of days that
 * converts to a QDateTime and back.
 */
#include "text/german_format.h"

#include <gtest/gtest.h>

namespace {

struct FloatCase {
    double value;
    const char *text;
};

class GeneralFloat : public testing::TestWithParam<FloatCase> {};

TEST_P(GeneralFloat, Formats) {
    EXPECT_EQ(FormatGeneralFloat(GetParam().value).toStdString(), GetParam().text);
}

// The 1E15 case shows that large whole numbers switch to exponent form, while 12345 stays plain.
INSTANTIATE_TEST_SUITE_P(Cases, GeneralFloat,
                         testing::Values(FloatCase{0.0, "0"}, FloatCase{1.5, "1,5"}, FloatCase{-1.5, "-1,5"},
                                         FloatCase{12345.0, "12345"},
                                         // two seconds as a fraction of a day
                                         FloatCase{2.0 / 86400.0, "0,0000231481481481481"},
                                         FloatCase{0.5 / 86400.0, "5,78703703703704E-6"},
                                         FloatCase{1e15, "1E15"}));

TEST(GermanFormat, DayCountsRoundTrip) {
    const QDateTime noon(QDate(2024, 12, 10), QTime(14, 5, 33));
    const double days = DaysFromDateTime(noon);
    EXPECT_DOUBLE_EQ(DaysFromDateTime(QDateTime(QDate(1899, 12, 31), QTime(12, 0))), 1.5);
    EXPECT_EQ(DateTimeFromDays(days), noon);
    EXPECT_EQ(DateTimeFromDays(2.0), QDateTime(QDate(1900, 1, 1), QTime(0, 0)));
    // A fraction that rounds up to a whole day moves to the next midnight.
    EXPECT_EQ(DateTimeFromDays(2.9999999999), QDateTime(QDate(1900, 1, 1), QTime(0, 0)).addDays(1));
    EXPECT_EQ(FormatShortDateTime(noon), QStringLiteral("10.12.2024 14:05:33"));
}

} // namespace
