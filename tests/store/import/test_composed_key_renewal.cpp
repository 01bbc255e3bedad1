// ctest-labels: threads
// Keys of a project imported by an earlier version, which took an e-mail
// address or a country written decomposed (a letter and its combining mark)
// as other text than the composed one: made again once at opening, only for
// such rows, while the values keep their letters as written.

#include "import/vt_import_fields.h"
#include "project/dedup_database.h"
#include "project_test_support.h"
#include "settings/threshold_matrix.h"
#include "settings/vetak_thresholds.h"
#include "streams/descriptor_parser.h"
#include "window_import.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

// One address of the list, the keys today's import gives it and those the
// earlier version wrote, each as "e-mail key|country code|phone key".
struct Person {
    const char16_t *eMail;
    const char16_t *country;
    const char *today;
    const char *earlier;
};
const Person kPeople[] = {
    // Decomposed e-mail and country; Austria keys no German number either way.
    {u"ju\u0308rgen@mu\u0308ller.de", u"O\u0308sterreich", "jürgen@müller.de|AUT|0221987650",
     "ju\u0308rgen@mu\u0308ller.de||0221987650"},
    // The same written composed: nothing to renew.
    {u"jürgen@müller.de", u"Österreich", "jürgen@müller.de|AUT|0221987651",
     "jürgen@müller.de|AUT|0221987651"},
    // A German country written decomposed makes the number German.
    {u"anna@example.de", u"Du\u0308u\u0308tschland", "anna@example.de|DEU|0221987652 0049",
     "anna@example.de||0221987652"},
    // Only the e-mail decomposed, with blanks the key drops.
    {u" rene\u0301 @cafe\u0301.fr", u"Frankreich", "rené@café.fr|FRA|0221987653",
     "rene\u0301@cafe\u0301.fr|FRA|0221987653"},
    // A mark in text that is no plausible address and no country known.
    {u"e\u0301@x", u"Ne\u0301pal", "||0221987654", "||0221987654"},
    // No mark at all.
    {u"otto@example.de", u"", "otto@example.de||0221987655 0049", "otto@example.de||0221987655 0049"},
};
constexpr int cPeople = int(std::size(kPeople));

QStringList KeysOf(const char *Person::*aWhen) {
    QStringList keys;
    for (const Person &person : kPeople)
        keys << QString::fromUtf8(person.*aWhen);
    return keys;
}

class ComposedKeyRenewal : public ProjectFileTest {
protected:
    // The list as written, or every value composed; aName tells the lists apart.
    void ImportPeople(const QString &aName = QStringLiteral("Liste"), bool aComposed = false,
                      TImportMode aMode = imOverride) {
        const auto text = [aComposed](const char16_t *aText) {
            const QString written = QString::fromUtf16(aText);
            return aComposed ? written.normalized(QString::NormalizationForm_C) : written;
        };
        QStringList lines{QStringLiteral("Vorname;Nachname;Strasse;PLZ;Ort;Land;Telefon;EMail")};
        for (int i = 0; i < cPeople; ++i)
            lines << QStringLiteral("Vorname%1;Name%1;Weg %2;%3;Ort%1;%4;0221 98765%1;%5")
                         .arg(i)
                         .arg(i + 1)
                         .arg(10000 + 1000 * i)
                         .arg(text(kPeople[i].country), text(kPeople[i].eMail));
        const QString path = fDir.filePath(aName + QStringLiteral(".csv"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines.join(QStringLiteral("\r\n")).toUtf8());
        file.close();
        TvtImportFields fields;
        const char *const targets[] = {"_VT_FIRSTNAME_",      "_VT_LASTNAME_",  "_VT_STREET1_",
                                       "_VT_ZIPCODE_",        "_VT_LOCATION1_", "_VT_COUNTRY_",
                                       "_VT_IMPPHONENUMBER_", "_VT_IMPEMAIL_"};
        for (int no = 1; no <= int(std::size(targets)); ++no)
            fields.AddField(no, QLatin1String(targets[no - 1]), QString(), QString());
        ImportAsTheWindowDoes(fProject, path,
                              QStringLiteral("FILE=%1/HEADER=Y/FIELDCHAR=#59/CHARSET=UTF8")
                                  .arg(TDescriptorParser::EscapeValue(path)),
                              fields, aMode);
    }

    // The project as the earlier version left it: its keys, and no record of
    // the rule of decomposed text.
    void WriteKeysTheEarlierWay() {
        CloseProject();
        QString script;
        for (int i = 0; i < cPeople; ++i) {
            const QStringList keys = QString::fromUtf8(kPeople[i].earlier).split(u'|');
            script += QStringLiteral("UPDATE TABLE01 SET _VT_INTEMAIL_ = '%1', _VT_INTCOUNTRY_ = '%2', "
                                     "_VT_INTPHONE_ = '%3' WHERE _VT_ID_ = %4; ")
                          .arg(keys[0], keys[1], keys[2])
                          .arg(i + 1);
        }
        RunFileScript(ProjectFile(),
                      script + QStringLiteral("DELETE FROM PROJECTSTATE WHERE PSTVALUEID = 61;"));
    }

    QString KeyRule() const {
        return Scalar(QStringLiteral("SELECT PSTVALUE FROM PROJECTSTATE WHERE PSTVALUEID = 61"));
    }
    QStringList Keys() const {
        return Rows(QStringLiteral("SELECT _VT_INTEMAIL_, _VT_INTCOUNTRY_, _VT_INTPHONE_ FROM TABLE01 "
                                   "ORDER BY _VT_ID_"));
    }
    // Every other column of every row, byte for byte.
    QStringList Values() const {
        QStringList columns;
        for (const QString &name : Rows(QStringLiteral("SELECT name FROM pragma_table_info('TABLE01')")))
            if (!QStringList{"_VT_INTEMAIL_", "_VT_INTCOUNTRY_", "_VT_INTPHONE_"}.contains(name))
                columns << QStringLiteral("hex(%1)").arg(name);
        return Rows(QStringLiteral("SELECT %1 FROM TABLE01 ORDER BY _VT_ID_").arg(columns.join(u',')));
    }

    // For each address of the first list with an e-mail key, whether the
    // e-mail pass put its twin of the second list in its group.
    QStringList EMailTwinsJoined() {
        fProject.SetSimLibraryFile(QStringLiteral(VETAK_SIM_LIBRARY));
        fProject.SetAddressMode(TAddressDeDUBMode::admCustomer);
        fProject.SetUseIndex1(false);
        fProject.SetUseIndex2(false);
        fProject.SetUseIndex3(false);
        fProject.SetUseEMail(true);
        TvetakThresholds matrices;
        EXPECT_TRUE(fProject.RunDedup(*matrices.ThresholdsByID(-1), [](auto...) { return true; }));
        const QString group = QStringLiteral("CASE WHEN %1._VT_DUBHEADID_ > 0 THEN %1._VT_DUBHEADID_ ELSE "
                                             "%1._VT_ID_ END");
        return Rows(
            QStringLiteral("SELECT %1 = %2 FROM TABLE01 o JOIN TABLE01 n ON n._VT_ID_ = o._VT_ID_ + %3 "
                           "WHERE o._VT_INTEMAIL_ <> '' ORDER BY o._VT_ID_")
                .arg(group.arg(QLatin1Char('o')), group.arg(QLatin1Char('n')))
                .arg(cPeople));
    }
};

TEST_F(ComposedKeyRenewal, EarlierKeysOfDecomposedTextAreMadeAgainOnceLeavingTheValues) {
    OpenProject();
    ImportPeople();
    EXPECT_EQ(KeyRule(), QString::number(TDedupDatabase::cComposedKeyRule));
    const QStringList today = KeysOf(&Person::today);
    const QStringList earlier = KeysOf(&Person::earlier);
    ASSERT_EQ(Keys(), today);
    const QStringList values = Values();
    WriteKeysTheEarlierWay();
    ASSERT_EQ(Keys(), earlier);

    OpenProject();
    EXPECT_EQ(Keys(), today);
    EXPECT_EQ(Values(), values);
    EXPECT_EQ(KeyRule(), QString::number(TDedupDatabase::cComposedKeyRule));
    // Recorded as done: keys written the earlier way again stay as they are.
    CloseProject();
    WriteKeysTheEarlierWay();
    RunFileScript(ProjectFile(),
                  QStringLiteral("INSERT INTO PROJECTSTATE(PSTVALUEID, PSTVALUE) VALUES (61, '%1')")
                      .arg(TDedupDatabase::cComposedKeyRule));
    OpenProject();
    EXPECT_EQ(Keys(), earlier);
    CloseProject();
    WriteKeysTheEarlierWay();
    OpenProject();

    ImportPeople(QStringLiteral("Neu"), true, imAppend);
    EXPECT_EQ(EMailTwinsJoined(), QStringList(5, QStringLiteral("1")));
}

// An earlier version composed by Unicode's full composition, also a letter
// with a run of marks far too long to be one, and the whole text where a
// joiner stood in it: the keys of such values are made again once, as today's
// import makes them (as written), while short runs keep their composed keys.
// The runs are 65,534 marks long.
TEST_F(ComposedKeyRenewal, KeysComposedInFullEarlierAreMadeAgainWithLongRunsAsWritten) {
    OpenProject();
    ImportPeople();
    const QStringList today = Keys();
    CloseProject();
    // R(n, m) is n times the marks m; the full composition put a run in
    // canonical order and joined the first mark below to the a.
    const QString runs = QStringLiteral("replace(hex(zeroblob(%1)), '00', %2)");
    const QString alternating = runs.arg(32767).arg(QStringLiteral("char(0x0323, 0x0301)"));
    const QString below = runs.arg(32766).arg(QStringLiteral("char(0x0323)"));
    const QString above = runs.arg(32767).arg(QStringLiteral("char(0x0301)"));
    RunFileScript(
        ProjectFile(),
        QStringLiteral("UPDATE TABLE01 SET _VT_IMPEMAIL_ = 'a' || %1 || _VT_ID_ || '@example.de', "
                       "_VT_INTEMAIL_ = char(0x1EA1) || %2 || %3 || _VT_ID_ || '@example.de' "
                       "WHERE _VT_ID_ > %4; "
                       "UPDATE TABLE01 SET _VT_IMPEMAIL_ = 'a' || char(0x034F) || 'b@' || char(0x212B) "
                       "|| 'ngstr.de', _VT_INTEMAIL_ = 'a' || char(0x034F) || 'b@' || char(0x00C5) || "
                       "'ngstr.de' WHERE _VT_ID_ = 1; "
                       "UPDATE PROJECTSTATE SET PSTVALUE = '1' WHERE PSTVALUEID = 61;")
            .arg(alternating, below, above)
            .arg(cPeople - 3));
    ASSERT_EQ(Rows(QStringLiteral("SELECT length(_VT_IMPEMAIL_) - length(_VT_INTEMAIL_) FROM TABLE01 "
                                  "WHERE _VT_ID_ > %1")
                       .arg(cPeople - 3)),
              QStringList(3, QStringLiteral("1")));

    OpenProject();
    EXPECT_EQ(KeyRule(), QString::number(TDedupDatabase::cComposedKeyRule));
    EXPECT_EQ(Keys().mid(1, cPeople - 4), today.mid(1, cPeople - 4));
    EXPECT_EQ(Rows(QStringLiteral("SELECT _VT_INTEMAIL_ = _VT_IMPEMAIL_, length(_VT_INTEMAIL_) FROM TABLE01 "
                                  "WHERE _VT_ID_ = 1 OR _VT_ID_ > %1")
                       .arg(cPeople - 3)),
              (QStringList{"1|13", "1|65547", "1|65547", "1|65547"}));
}

// A renewal stopped in the wait dialog, which names the keys it renews,
// leaves the keys as they were and the project closed, says so in German
// naming the file, and runs at the next opening; phone keys renewed with
// them are not recorded either.
TEST_F(ComposedKeyRenewal, ACancelledRenewalIsToldAndRunsAtTheNextOpening) {
    OpenProject();
    ImportPeople();
    WriteKeysTheEarlierWay();
    RunFileScript(
        ProjectFile(),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                       "INSERT INTO TABLE01(_VT_IMPEMAIL_, _VT_INTEMAIL_) "
                       "SELECT 'ma' || char(0x0308) || 'x' || i || '@example.de', '' FROM n"));
    const QStringList earlier = Keys();
    struct Case {
        const char *name;
        bool phoneToo;
        const char *told;
    };
    const Case cases[] = {
        {"decomposed text", false, "E-Mail-Adressen und Länder"},
        {"and phone keys", true, "Telefonnummern, E-Mail-Adressen und Länder"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        if (c.phoneToo)
            RunFileScript(ProjectFile(), QStringLiteral("DELETE FROM PROJECTSTATE WHERE PSTVALUEID = 60"));
        QString waitText;
        fProject.SetOnProgressCmd([&](TSQLite3CustomObj *aRunning) {
            if (aRunning != &fProject.Connection())
                return true;
            waitText = fProject.WaitText();
            return false;
        });
        const QString message = ThrownMessage<std::exception>([&] { fProject.OpenDatabase(ProjectFile()); });
        EXPECT_TRUE(message.startsWith(QStringLiteral("Die Aufbereitung der %1 in der Projektdatei \"%2\" "
                                                      "wurde abgebrochen; das Projekt wurde nicht geöffnet.")
                                           .arg(QString::fromUtf8(c.told), ProjectFile())))
            << message.toStdString();
        EXPECT_EQ(waitText, QStringLiteral("Die %1 des Projekts werden für die Dublettensuche aufbereitet.\n"
                                           "„Abbruch“ beendet das; das Projekt wird dann nicht geöffnet.")
                                .arg(QString::fromUtf8(c.told)));
        EXPECT_FALSE(fProject.Connected());
        EXPECT_EQ(Keys(), earlier);
        EXPECT_EQ(KeyRule(), QStringLiteral("<no row>"));
        EXPECT_EQ(Scalar(QStringLiteral("SELECT COUNT(*) FROM PROJECTSTATE WHERE PSTVALUEID = 60")),
                  c.phoneToo ? "0" : "1");
    }

    fProject.SetOnProgressCmd({});
    OpenProject();
    EXPECT_EQ(Keys().mid(0, cPeople), KeysOf(&Person::today));
    EXPECT_EQ(Rows(QStringLiteral("SELECT COUNT(*) FROM TABLE01 WHERE _VT_INTEMAIL_ LIKE 'mäx%'")),
              QStringList{"20000"});
    EXPECT_EQ(KeyRule(), QString::number(TDedupDatabase::cComposedKeyRule));
}

} // namespace
