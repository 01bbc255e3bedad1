// The pair log file: header lines, rows, and what is left out.

#include "search/address_item.h"
#include "search/pair_log.h"

#include <QFile>
#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// The last name is copied without its terminator, two bytes per UTF-16 unit, and "Köln" takes 4
// units in 8 bytes; the zeroes from the memset end both strings.
TAddressItem Address(std::uint32_t aID, const char16_t *aLastname) {
    TAddressItem item;
    std::memset(&item, 0, sizeof(item));
    item.dwSize = SIM_ADDRESS_SIZE;
    item.ID = aID;
    std::memcpy(item.last_name, aLastname, std::char_traits<char16_t>::length(aLastname) * 2);
    std::memcpy(item.city, u"Köln", 8);
    return item;
}

// Only the status, the overall similarity and the last-name similarity are set; every other field
// stays zero.
TSimResult Result(int aStatus, float aSimilarity) {
    TSimResult r;
    std::memset(&r, 0, sizeof(r));
    r.Status = aStatus;
    r.similarity = aSimilarity;
    r.sim_last_name = 1.0f;
    return r;
}

QList<QByteArray> Lines(const QString &aFile) {
    QFile file(aFile);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    // Splitting on LF alone leaves each line's CR at its end, which the checks below expect.
    QList<QByteArray> lines = file.readAll().split('\n');
    EXPECT_TRUE(lines.takeLast().isEmpty()); // every line ends with CR LF
    return lines;
}

TEST(PairLog, HeaderRowsAndAppending) {
    QTemporaryDir dir;
    // The German default locale makes the decimal-point checks below meaningful; it is set back to
    // C at the end so that later tests do not inherit it.
    QLocale::setDefault(QLocale(QLocale::German));
    std::array<int, 9> thresholds{75, 80, 80, 85, 75, 5, 70, 75, 80};
    const TAddressItem a = Address(7, u"Meyer\tMüller"), b = Address(9, u"Meier\r\n");
    {
        TPairLog log;
        log.Open(dir.path(), thresholds);
        EXPECT_TRUE(log.Active());
        log.LogPair(a, b, Result(0, 0.85f));
        log.LogPair(a, b, Result(1, 1.0f));
        log.LogPair(a, b, Result(8, 0.0f));                // not compared
        log.LogPair(a, b, Result(SIM_STATUS_BAD_SIZE, 0)); // negative: not compared
    }
    const QString file = dir.filePath(QStringLiteral("simlog.txt"));
    QList<QByteArray> lines = Lines(file);
    // The four lines are the header, the thresholds line and the rows of the two compared pairs;
    // the status-8 and negative-status calls add no row.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].split('\t').size(), 31);
    EXPECT_TRUE(lines[0].startsWith("LID\tLFirma\tLAnrede\tLVorname\tLNachmae\t"));
    EXPECT_TRUE(lines[0].endsWith("SOrt\tSLand\r"));
    // Twenty empty columns come before the nine thresholds, the 5 is padded to two characters, and
    // the line ends with an empty column.
    EXPECT_EQ(lines[1], QByteArray(20, '\t') + "75\t80\t80\t85\t75\t 5\t70\t75\t80\t\r");
    // chopped(1) drops the trailing CR before the row is split.
    const QList<QByteArray> row = lines[2].chopped(1).split('\t');
    ASSERT_EQ(row.size(), 31);
    EXPECT_EQ(row[0], "7");
    EXPECT_EQ(row[4], "Meyer M\xFCller"); // the tab became a blank; ANSI code page
    EXPECT_EQ(row[8], "K\xF6ln");
    EXPECT_EQ(row[10], "9");
    // The CR and the LF each became a blank.
    EXPECT_EQ(row[14], "Meier  ");
    EXPECT_EQ(row[20], "0");
    EXPECT_EQ(row[21], "0.85"); // a point whatever the locale
    EXPECT_EQ(row[25], "1.00");
    EXPECT_EQ(row[22], "0.00");
    EXPECT_TRUE(lines[3].startsWith("7\t"));
    EXPECT_EQ(lines[3].split('\t')[20], "1");

    TPairLog again;
    again.Open(dir.path(), thresholds);
    again.LogPair(a, b, Result(2, 0.5f));
    again.Close();
    EXPECT_FALSE(again.Active());
    lines = Lines(file);
    ASSERT_EQ(lines.size(), 5); // appended, no second header
    EXPECT_EQ(lines[4].split('\t')[21], "0.50");
    QLocale::setDefault(QLocale::c());
}

TEST(PairLog, ClosedLogWritesNothingAndUnwritableFolderRaises) {
    TPairLog log;
    log.LogPair(Address(1, u"A"), Address(2, u"B"), Result(0, 1.0f));
    EXPECT_FALSE(log.Active());
    // Open throws for a folder that cannot be written to.
    EXPECT_THROW(log.Open(QStringLiteral("/proc/nicht/da"), {}), std::runtime_error);
}

} // namespace
