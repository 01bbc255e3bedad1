// ctest-labels: threads
// Phone keys of a project imported by an earlier version, which keyed a number
// without a country at a German address without one: made again once, so the
// phone pass joins them with numbers imported today.

#include "import/vt_import_fields.h"
#include "project/dedup_database.h"
#include "project/vt_state_manager.h"
#include "project_test_support.h"
#include "settings/threshold_matrix.h"
#include "settings/vetak_thresholds.h"
#include "streams/descriptor_parser.h"
#include "streams/import_format.h"
#include "streams/import_stream.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

constexpr int cPeople = 10;

class PhoneKeyRenewal : public ProjectFileTest {
protected:
    // Ten people with their numbers, the area in its own field or not, each
    // at an address of its own; aStreet tells the lists apart.
    void ImportPeople(const QString &aStreet, TImportMode aMode) {
        QStringList lines{QStringLiteral("Vorname;Nachname;Strasse;Hausnr;PLZ;Ort;Land;Vorwahl;Telefon")};
        for (int i = 0; i < cPeople; ++i)
            lines << QStringLiteral("Vorname%1;Name%1;%2;%3;%4;Ort%1;%5;%6;%7")
                         .arg(i)
                         .arg(aStreet)
                         .arg(i + 1)
                         .arg(10000 + 1000 * i)
                         .arg(i % 3 == 0 ? QStringLiteral("Deutschland") : QString())
                         .arg(i % 2 == 0 ? QStringLiteral("030") : QString())
                         .arg(i % 2 == 0 ? QStringLiteral("123456%1").arg(i)
                                         : QStringLiteral("0221 / 98765%1").arg(i));
        const QString path = fDir.filePath(aStreet + QStringLiteral(".csv"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(lines.join(QStringLiteral("\r\n")).toUtf8());
        file.close();
        std::unique_ptr<TImportStream> stream = CreateImportStream(path);
        stream->Open(QStringLiteral("FILE=%1/HEADER=Y/FIELDCHAR=#59/CHARSET=UTF8")
                         .arg(TDescriptorParser::EscapeValue(path)));
        TvtImportFields fields;
        const char *const targets[] = {"_VT_FIRSTNAME_", "_VT_LASTNAME_",    "_VT_STREET1_",
                                       "_VT_HNO_",       "_VT_ZIPCODE_",     "_VT_LOCATION1_",
                                       "_VT_COUNTRY_",   "_VT_IMPAREACODE_", "_VT_IMPPHONENUMBER_"};
        for (int no = 1; no <= int(std::size(targets)); ++no)
            fields.AddField(no, QLatin1String(targets[no - 1]), QString(), QString());
        int importID = 0;
        int counter = 0;
        fProject.StartTransaction();
        ASSERT_TRUE(fProject.ImportData(aStreet, QStringLiteral("FILE: ") + path, importID, fields, *stream,
                                        aMode, 2, QStringLiteral("A"), counter, {}, 100));
        fProject.Commit();
    }

    // The project as the earlier version left it: keys without the German
    // country, and no record of the rule they were made by.
    void WriteKeysTheEarlierWay() {
        CloseProject();
        RunFileScript(
            ProjectFile(),
            QStringLiteral("UPDATE TABLE01 SET _VT_INTPHONE_ = replace(_VT_INTPHONE_, ' 0049', ''); "
                           "DELETE FROM PROJECTSTATE WHERE PSTVALUEID = 60;"));
    }

    QString KeyRule() const {
        return Scalar(QStringLiteral("SELECT PSTVALUE FROM PROJECTSTATE WHERE PSTVALUEID = 60"));
    }
    QStringList Keys() const {
        return Rows(QStringLiteral("SELECT _VT_INTPHONE_ FROM TABLE01 ORDER BY _VT_ID_"));
    }

    // Members joined by the phone pass alone, each with its head's number.
    QStringList PhonePairs() {
        fProject.SetSimLibraryFile(QStringLiteral(VETAK_SIM_LIBRARY));
        fProject.SetAddressMode(TAddressDeDUBMode::admCustomer);
        fProject.SetUseIndex1(false);
        fProject.SetUseIndex2(false);
        fProject.SetUseIndex3(false);
        fProject.SetUsePhone(true);
        TvetakThresholds matrices;
        EXPECT_TRUE(fProject.RunDedup(*matrices.ThresholdsByID(-1), [](auto...) { return true; }));
        return Rows(QStringLiteral("SELECT m._VT_INTPHONE_ = h._VT_INTPHONE_ FROM TABLE01 m JOIN TABLE01 h "
                                   "ON h._VT_ID_ = m._VT_DUBHEADID_ ORDER BY m._VT_ID_"));
    }
};

TEST_F(PhoneKeyRenewal, EarlierKeysAreMadeAgainOnceAndMeetAnAppendInThePhonePass) {
    OpenProject();
    ImportPeople(QStringLiteral("Altweg"), imOverride);
    // The import that makes the address table records today's rule.
    EXPECT_EQ(KeyRule(), QString::number(TDedupDatabase::cPhoneKeyRule));
    const QStringList today = Keys();
    ASSERT_EQ(today.size(), cPeople);
    EXPECT_EQ(today.filter(QStringLiteral(" 0049")).size(), cPeople);
    WriteKeysTheEarlierWay();
    // As the earlier version keyed "030" "1234560" and "0221 / 987651" at a German address or one without a
    // country.
    ASSERT_EQ(Keys(), (QStringList{"0301234560", "0221987651", "0301234562", "0221987653", "0301234564",
                                   "0221987655", "0301234566", "0221987657", "0301234568", "0221987659"}));

    OpenProject();
    EXPECT_EQ(Keys(), today);
    EXPECT_EQ(KeyRule(), QString::number(TDedupDatabase::cPhoneKeyRule));
    // Recorded as done: a key written the earlier way again stays as it is.
    CloseProject();
    RunFileScript(ProjectFile(), QStringLiteral("UPDATE TABLE01 SET _VT_INTPHONE_ = '0301234560' "
                                                "WHERE _VT_ID_ = 1"));
    OpenProject();
    EXPECT_EQ(Keys().value(0), QStringLiteral("0301234560"));
    CloseProject();
    RunFileScript(
        ProjectFile(),
        QStringLiteral("UPDATE TABLE01 SET _VT_INTPHONE_ = '%1' WHERE _VT_ID_ = 1").arg(today.value(0)));
    OpenProject();

    ImportPeople(QStringLiteral("Neuweg"), imAppend);
    EXPECT_EQ(PhonePairs(), QStringList(cPeople, QStringLiteral("1")));
}

// A renewal stopped in the wait dialog leaves the keys as they were and the
// project closed, says so in German naming the file, and runs at the next opening.
TEST_F(PhoneKeyRenewal, ACancelledRenewalIsToldAndRunsAtTheNextOpening) {
    OpenProject();
    ImportPeople(QStringLiteral("Altweg"), imOverride);
    WriteKeysTheEarlierWay();
    RunFileScript(
        ProjectFile(),
        QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                       "INSERT INTO TABLE01(_VT_IMPPHONENUMBER_, _VT_INTPHONE_) "
                       "SELECT '040 ' || (100000 + i), '040' || (100000 + i) FROM n"));
    const QStringList earlier = Keys();
    fProject.SetOnProgressCmd(
        [&](TSQLite3CustomObj *aRunning) { return aRunning != &fProject.Connection(); });
    const QString message = ThrownMessage<std::exception>([&] { fProject.OpenDatabase(ProjectFile()); });
    EXPECT_TRUE(
        message.startsWith(QStringLiteral("Die Aufbereitung der Telefonnummern in der Projektdatei \"%1\" "
                                          "wurde abgebrochen; das Projekt wurde nicht geöffnet.")
                               .arg(ProjectFile())))
        << message.toStdString();
    EXPECT_FALSE(fProject.Connected());
    EXPECT_EQ(Keys(), earlier);
    EXPECT_EQ(KeyRule(), QStringLiteral("<no row>"));

    fProject.SetOnProgressCmd({});
    OpenProject();
    EXPECT_EQ(Keys().filter(QStringLiteral(" 0049")).size(), cPeople + 20000);
    EXPECT_EQ(KeyRule(), QString::number(TDedupDatabase::cPhoneKeyRule));
}

} // namespace
