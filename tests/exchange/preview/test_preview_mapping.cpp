/*
 * Tests how a preview mapping assigns targets to the columns of an in-memory table, using the
 * program's own targets and auto-assign rules. The Preview helper builds the table and the
 * mapping, then reads back each column's target key as one semicolon-joined string, with "-" for
 * none, so a test can compare the whole assignment at once. The tests cover choosing targets by
 * hand, saved KEY=column lines, namesake columns, bulk import or ignore, clearing targets and
 * column widths. A randomized test checks that applying saved lines at once matches a reference
 * that applies them one by one.
 */
#include "preview/preview_mapping.h"
#include "program_mapping_rules.h"
#include "streams/mem_table.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// A preview of the given columns under the program's targets and rules.
struct Preview {
    // Declared before the mapping, so it is built first and destroyed last; the mapping refers to
    // it once SetDataset has run.
    TMemTable table;
    TPreviewMapping mapping;

    // Targets and rules are added before the columns and SetDataset, and the first test finds
    // Vorname already auto-assigned when the constructor returns; each column is a 20-character
    // wide string.
    explicit Preview(const QString &aColumns) {
        AddProgramTargetsAndRules(mapping);
        for (const QString &column : aColumns.split(u';'))
            table.AddFieldDef(column, ftWideString, 20);
        mapping.SetDataset(&table);
    }
    // Joins each column's target key in column order, with "-" where there is none; for example,
    // four columns with only the first auto-assigned give "_VT_FIRSTNAME_;-;-;-".
    QString Targets() const {
        QStringList keys;
        for (int c = 0; c < mapping.Count(); ++c) {
            const TPVAvailableField *target = mapping.Item(c).AliasField();
            keys << (target ? target->AliasField() : QStringLiteral("-"));
        }
        return keys.join(u';');
    }
    // Looks a target up by its key; a null result, as for an unknown key, also serves Assign as
    // "no target".
    const TPVAvailableField *Target(const char *aKey) const {
        return mapping.FindAvailable(QString::fromLatin1(aKey));
    }
};

// A normal target moves from its auto-assigned column to the newly chosen one, while IGNORE and
// IMPORT may sit on several columns at once; assigning null frees the target again.
TEST(PreviewMapping, ChoosingATargetMovesOnlyNormalTargets) {
    Preview p(QStringLiteral("Vorname;Kunde;Bemerkung;Notiz"));
    // Only Vorname is matched by the program's rules; the other three columns start without a
    // target.
    ASSERT_EQ(p.Targets(), QStringLiteral("_VT_FIRSTNAME_;-;-;-"));

    p.mapping.Assign(1, p.Target("_VT_FIRSTNAME_"));
    EXPECT_EQ(p.Targets(), QStringLiteral("-;_VT_FIRSTNAME_;-;-"));
    EXPECT_TRUE(p.mapping.InUse(*p.Target("_VT_FIRSTNAME_")));

    // Both columns keep IGNORE, unlike the first-name target, which left column 0 when it was
    // given to column 1.
    p.mapping.Assign(2, p.Target("IGNORE"));
    p.mapping.Assign(3, p.Target("IGNORE"));
    p.mapping.Assign(0, p.Target("IMPORT"));
    EXPECT_EQ(p.Targets(), QStringLiteral("IMPORT;_VT_FIRSTNAME_;IGNORE;IGNORE"));

    // After clearing column 1 the first-name target is on no column at all; it does not go back to
    // column 0, which now holds IMPORT.
    p.mapping.Assign(1, nullptr);
    EXPECT_FALSE(p.mapping.InUse(*p.Target("_VT_FIRSTNAME_")));
}

// Each case starts from a fresh preview where Vorname already holds the first-name target, then
// applies saved KEY=column lines.
TEST(PreviewMapping, SavedMappings) {
    struct Case {
        const char *name;
        QStringList lines;
        const char *expected;
    };
    // Column names match regardless of case ("kunde" finds Kunde); lines with an unknown column,
    // an unknown key or no "=" are passed over; a later line for the same normal target moves it
    // again.
    const Case cases[] = {
        {"saved_target_moves_to_its_column",
         {QStringLiteral("_VT_FIRSTNAME_=kunde")},
         "-;_VT_FIRSTNAME_;-;-"},
        {"unknown_column_or_key_passed_over",
         {QStringLiteral("_VT_FIRSTNAME_=Fehlt"), QStringLiteral("_VT_NOTHING_=Kunde"),
          QStringLiteral("kaputt")},
         "_VT_FIRSTNAME_;-;-;-"},
        {"later_line_wins",
         {QStringLiteral("_VT_LASTNAME_=Kunde"), QStringLiteral("_VT_LASTNAME_=Notiz")},
         "_VT_FIRSTNAME_;-;-;_VT_LASTNAME_"},
        // the ignore target stays on the columns that held it before
        {"ignore_kept_on_other_columns",
         {QStringLiteral("IGNORE=Kunde"), QStringLiteral("IGNORE=Notiz")},
         "_VT_FIRSTNAME_;IGNORE;-;IGNORE"},
    };
    for (const Case &c : cases) {
        Preview p(QStringLiteral("Vorname;Kunde;Bemerkung;Notiz"));
        p.mapping.SetFieldMappings(c.lines);
        EXPECT_EQ(p.Targets(), QString::fromLatin1(c.expected)) << c.name;
    }
}

// Two columns both named Name get the mapped names Name and Name_2, and saved lines that use
// either form must land on the intended column.
TEST(PreviewMapping, NamesakeColumnsKeepTheirPlace) {
    const QString columns = QStringLiteral("Name;Name;Ort");
    {
        Preview p(columns);
        EXPECT_EQ(QStringList({p.mapping.MappedColumnName(0), p.mapping.MappedColumnName(1),
                               p.mapping.MappedColumnName(2)}),
                  (QStringList{"Name", "Name_2", "Ort"}));
    }
    // Company on the first Name, last name on the second and location on Ort, expected in all
    // three cases.
    const QString mapped = QStringLiteral("_VT_COMPANY1_;_VT_LASTNAME_;_VT_LOCATION1_");
    // Lines that name plain "Name" twice fill the namesakes in order, and repeating lines that are
    // already in place moves nothing.
    const std::pair<const char *, QStringList> cases[] = {
        {"the map names the second column", {"_VT_COMPANY1_=Name", "_VT_LASTNAME_=Name_2"}},
        {"a map of names only: namesakes in turn", {"_VT_COMPANY1_=Name", "_VT_LASTNAME_=Name"}},
        {"a second import's same lines change nothing",
         {"_VT_COMPANY1_=Name", "_VT_LASTNAME_=Name_2", "_VT_COMPANY1_=Name", "_VT_LASTNAME_=Name"}},
    };
    for (const auto &[name, lines] : cases) {
        Preview p(columns);
        p.mapping.SetFieldMappings(lines);
        EXPECT_EQ(p.Targets(), mapped) << name;
    }
}

// The saved lines applied one by one as the rules say, column by column.
void ApplyOneByOne(TPreviewMapping &aMapping, const QStringList &aLines) {
    // Marks the columns already assigned by an earlier line in this run, so that a second line for
    // a namesake goes to the next free namesake instead of the same column.
    std::vector<bool> placed(size_t(aMapping.Count()), false);
    for (const QString &line : aLines) {
        // A line without "=" or whose key names no target is skipped.
        const qsizetype eq = line.indexOf(u'=');
        const TPVAvailableField *target = eq < 0 ? nullptr : aMapping.FindAvailable(line.left(eq));
        if (!target)
            continue;
        const QString column = line.mid(eq + 1);
        // First candidates are the columns whose own name equals the line's column, ignoring case;
        // an empty column name never matches here.
        std::vector<int> candidates;
        for (int c = 0; c < aMapping.Count(); ++c)
            if (!aMapping.Item(c).FieldName().isEmpty() &&
                aMapping.Item(c).FieldName().compare(column, Qt::CaseInsensitive) == 0)
                candidates.push_back(c);
        // Only when no own name matches are the generated mapped names, such as Name_2, tried,
        // again ignoring case.
        for (int c = 0; candidates.empty() && c < aMapping.Count(); ++c)
            if (aMapping.MappedColumnName(c).compare(column, Qt::CaseInsensitive) == 0)
                candidates.push_back(c);
        // A line is skipped when no column matches, or when a candidate placed earlier in this run
        // already holds the same target, so repeated lines change nothing.
        if (candidates.empty() || std::any_of(candidates.begin(), candidates.end(), [&](int c) {
                return placed[size_t(c)] && aMapping.Item(c).AliasField() == target;
            }))
            continue;
        // The first candidate not yet placed is chosen; when all are placed, the first candidate
        // is reassigned. With two Name columns, the lines A=Name then B=Name put A on column 0 and
        // B on column 1.
        const auto free =
            std::find_if(candidates.begin(), candidates.end(), [&](int c) { return !placed[size_t(c)]; });
        const int chosen = free != candidates.end() ? *free : candidates.front();
        aMapping.Assign(chosen, target);
        placed[size_t(chosen)] = true;
    }
}

// Seeded previews of namesake, empty and differently cased columns and saved
// maps of such names, of "Name_2" and of targets both normal and multiple:
// applied at once as applied line by line.
TEST(PreviewMapping, SavedMapsOfGeneratedColumnsAsLineByLine) {
    // The names include case variants, an empty name and one that looks generated; the keys
    // include normal targets, the multi-column IGNORE and IMPORT, and a key with no target.
    const QStringList names = {"Name", "name", "NAME", "Name_2", "Ort", "", "Straße", "STRASSE", "Tel.-Nr."};
    const QStringList keys = {"_VT_FIRSTNAME_", "_VT_LASTNAME_", "_VT_LOCATION1_", "_VT_STREET1_",
                              "IGNORE",         "IMPORT",        "_VT_NOTHING_"};
    // The fixed seed makes all 500 rounds the same on every run, so a failing round can be
    // replayed.
    std::mt19937 random(4711);
    auto pick = [&random](const QStringList &aFrom) { return aFrom[qsizetype(random() % aFrom.size())]; };
    for (int round = 0; round < 500; ++round) {
        QStringList columns;
        // One to eight columns per round.
        for (int c = 1 + int(random() % 8); c > 0; --c)
            columns << pick(names);
        QStringList lines;
        // Zero to nine lines; about one in four names a column with a suffix _2 to _4, to reach
        // generated names.
        for (int n = int(random() % 10); n > 0; --n)
            lines << pick(keys) + u'=' +
                         (random() % 4 == 0 ? pick(names) + QStringLiteral("_%1").arg(2 + random() % 3)
                                            : pick(names));
        // On failure this prints the columns and lines of the round.
        SCOPED_TRACE((columns.join(u';') + QStringLiteral(" | ") + lines.join(u',')).toStdString());
        Preview atOnce(columns.join(u';'));
        Preview oneByOne(columns.join(u';'));
        atOnce.mapping.SetFieldMappings(lines);
        ApplyOneByOne(oneByOne.mapping, lines);
        EXPECT_EQ(atOnce.Targets(), oneByOne.Targets());
        QStringList mappedNames;
        for (int c = 0; c < atOnce.mapping.Count(); ++c)
            mappedNames << atOnce.mapping.MappedColumnName(c);
        // The list from MappedColumnNames must agree with asking MappedColumnName column by
        // column.
        EXPECT_EQ(atOnce.mapping.MappedColumnNames(), mappedNames);
    }
}

// Here ImportAll turns Kunde from IGNORE to IMPORT and fills Bemerkung, while Vorname keeps its
// normal target; IgnoreAll likewise fills the untargeted columns with IGNORE.
TEST(PreviewMapping, IgnoreAllAndImportAll) {
    Preview p(QStringLiteral("Vorname;Kunde;Bemerkung"));
    // False at first, because Kunde and Bemerkung start without a target.
    EXPECT_FALSE(p.mapping.AllFieldsAssigned());
    p.mapping.Assign(1, p.Target("IGNORE"));
    p.mapping.ImportAll();
    EXPECT_EQ(p.Targets(), QStringLiteral("_VT_FIRSTNAME_;IMPORT;IMPORT"));
    EXPECT_TRUE(p.mapping.AllFieldsAssigned());

    Preview q(QStringLiteral("Vorname;Kunde;Bemerkung"));
    q.mapping.IgnoreAll();
    EXPECT_EQ(q.Targets(), QStringLiteral("_VT_FIRSTNAME_;IGNORE;IGNORE"));

    // Without import or ignore targets both buttons change nothing.
    TPreviewMapping bare;
    // This mapping has a single normal target and no rules, so there is no IMPORT or IGNORE target
    // for the buttons to use.
    bare.AddFieldAlias(QStringLiteral("_VT_FIRSTNAME_"), QStringLiteral("Vorname"), false);
    TMemTable table;
    table.AddFieldDef(QStringLiteral("X"), ftWideString, 20);
    bare.SetDataset(&table);
    bare.ImportAll();
    bare.IgnoreAll();
    EXPECT_EQ(bare.Item(0).AliasField(), nullptr);
}

// ExistsField matches a key ignoring case and, in these checks, only while a column holds that
// target; a column's ignore flag counts as assigned and takes its target out of use.
TEST(PreviewMapping, AssignedFieldsAndExistingTargets) {
    Preview p(QStringLiteral("Vorname;Kunde"));
    EXPECT_TRUE(p.mapping.ExistsField(QStringLiteral("_vt_firstname_")));
    EXPECT_FALSE(p.mapping.ExistsField(QStringLiteral("_VT_LASTNAME_")));
    p.mapping.Item(1).SetIgnore(true);
    EXPECT_TRUE(p.mapping.AllFieldsAssigned());
    p.mapping.Item(0).SetIgnore(true);
    EXPECT_FALSE(p.mapping.ExistsField(QStringLiteral("_VT_FIRSTNAME_")));

    // No dataset, or one without columns, leaves no mapping.
    p.mapping.SetDataset(nullptr);
    EXPECT_EQ(p.mapping.Count(), 0);
    // An empty mapping does not count as all assigned.
    EXPECT_FALSE(p.mapping.AllFieldsAssigned());
    TMemTable empty;
    p.mapping.SetDataset(&empty);
    EXPECT_EQ(p.mapping.Count(), 0);
    // The empty table is still kept as the dataset even though it yields no columns.
    EXPECT_EQ(p.mapping.Dataset(), &empty);
}

// ClearFieldAliases drops every available target and each column's reference to one, but keeps the
// columns.
TEST(PreviewMapping, ClearingTargetsLeavesNoDanglingTarget) {
    Preview p(QStringLiteral("Vorname;Kunde"));
    p.mapping.ClearFieldAliases();
    ASSERT_EQ(p.mapping.Count(), 2);
    EXPECT_EQ(p.mapping.Item(0).AliasField(), nullptr);
    EXPECT_EQ(p.mapping.AvailableCount(), 0);
}

TEST(PreviewMapping, ColumnWidths) {
    // 6 pixels a letter, 8 in bold.
    const TPreviewMapping::TTextWidth width = [](const QString &aText, bool aBold) {
        return static_cast<int>(aText.size()) * (aBold ? 8 : 6);
    };
    struct Case {
        const char *name;
        const char *column;
        const char *label; // the only target's label
        int expected;
    };
    // Taken together, the cases expect the largest of these: the bold name times 1.25 capped at
    // 200, the bold not-assigned text, and 1.5 times the widest plain label.
    const Case cases[] = {
        // 1.25 * 8 * 30 = 300 is cut to 200
        {"long_name_cut_to_200", "ABCDEFGHIJABCDEFGHIJABCDEFGHIJ", "X", 200},
        // the widest label: 1.5 * 6 * 30 = 270
        {"wide_label_beats_the_cut", "ABCDEFGHIJABCDEFGHIJABCDEFGHIJ", "ABCDEFGHIJABCDEFGHIJABCDEFGHIJ", 270},
        // short name: the not-assigned text in bold, 12 * 8 = 96
        {"short_name_takes_the_base", "ID", "X", 96},
        // 1.25 * 8 * 11 = 110
        {"name_wider_than_base", "Telefonnr_1", "X", 110},
    };
    for (const Case &c : cases) {
        // A fresh mapping per case, with one target and no rules, so only the column name and the
        // label decide the width.
        TPreviewMapping mapping;
        mapping.AddFieldAlias(QStringLiteral("K"), QString::fromLatin1(c.label), false);
        TMemTable table;
        table.AddFieldDef(QString::fromLatin1(c.column), ftWideString, 20);
        mapping.SetDataset(&table);
        EXPECT_EQ(mapping.ColumnWidth(0, width), c.expected) << c.name;
    }
}

} // namespace
