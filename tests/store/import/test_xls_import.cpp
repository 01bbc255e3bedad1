/*
 * Checks that a workbook imports to the same address rows as a CSV with the same content. A Python
 * script writes both files in SetUp. The CSV's import gives the reference rows, and the workbook
 * is then imported over them. The workbook's records are copied into TStreamRows, exported as a
 * new workbook through the export stream, and that file is imported once more. Each import goes
 * into the one open project and replaces what the last one left, so the rows read back belong to
 * the latest stream only.
 */
#include "child_process.h"
#include "import/vt_import_fields.h"
#include "project_test_support.h"
#include "streams/descriptor_parser.h"
#include "streams/exchange_dataset.h"
#include "streams/export_format.h"
#include "streams/import_format.h"
#include "streams/import_stream.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace {

// Name of the additional column that takes the source column "Eintritt"; the final SELECT reads it
// back by this name.
const QString kExtra = QStringLiteral("IMP202612121700000000017");

// The records of an import stream as a dataset, for exporting them again:
// postcode, phone and priority as number columns, the rest as text.
class TStreamRows : public IExchangeDataset {
public:
    // Reads the whole stream at construction, from First to Eof, and keeps every value as text.
    // The export later walks only these copies.
    explicit TStreamRows(TImportStream &aStream) {
        for (int i = 0; i < aStream.FieldCount(); ++i)
            fNames << aStream.GetField(i)->Fieldname();
        for (aStream.First(); !aStream.Eof(); aStream.Next()) {
            QStringList row;
            for (int i = 0; i < aStream.FieldCount(); ++i)
                row << aStream.GetField(i)->AsString();
            fRows.push_back(row);
        }
    }
    int FieldCount() const override { return static_cast<int>(fNames.size()); }
    QString FieldName(int aField) const override { return fNames[aField]; }
    QString FieldDisplayLabel(int aField) const override { return fNames[aField]; }
    int FieldDisplayWidth(int) const override { return 20; }
    bool FieldVisible(int) const override { return true; }
    // Indexes are zero-based, so 5, 7 and 8 are source columns 6, 8 and 9: postcode, phone number
    // and priority in the import mapping.
    TDatasetFieldKind FieldKind(int aField) const override {
        return aField == 5 || aField == 7 || aField == 8 ? TDatasetFieldKind::Integer
                                                         : TDatasetFieldKind::Text;
    }
    bool IsEmpty() const override { return fRows.empty(); }
    // fRow starts at 0 and only grows, so the rows can be walked once.
    bool Eof() const override { return fRow >= fRows.size(); }
    void Next() override { ++fRow; }
    // Text that is not a whole number gives 0 through toLongLong.
    qint64 FieldAsLargeInt(int aField) const override { return FieldAsString(aField).toLongLong(); }
    double FieldAsFloat(int aField) const override {
        // Read with the decimal comma, so "1,5" gives 1.5.
        return QLocale(QLocale::German).toDouble(FieldAsString(aField));
    }
    QString FieldAsString(int aField) const override { return fRows[fRow][aField]; }
    QString FieldDisplayText(int aField) const override { return FieldAsString(aField); }

private:
    QStringList fNames;
    std::vector<QStringList> fRows;
    size_t fRow = 0;
};

class XLSImportTest : public ProjectFileTest {
protected:
    void SetUp() override {
        ProjectFileTest::SetUp();
        OpenProject();
        const ChildRun python =
            RunChild(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(VETAK_TEST_SOURCE_DIR "/import/make_address_workbook.py"),
                      Path("adressen.xls"), Path("adressen.csv")},
                     60000);
        ASSERT_TRUE(python.Succeeded()) << python.errors.toStdString();
    }

    QString Path(const char *aName) const { return fDir.filePath(QString::fromUtf8(aName)); }

    std::unique_ptr<TImportStream> Open(const QString &aPath, const QString &aOptions = QString()) {
        auto stream = CreateImportStream(aPath);
        // aOptions are appended after HEADER=Y and must start with "/". The CSV needs
        // "/FIELDCHAR=#59/CHARSET=UTF8", while the workbooks need none.
        stream->Open(QStringLiteral("FILE=%1/HEADER=Y").arg(TDescriptorParser::EscapeValue(aPath)) +
                     aOptions);
        return stream;
    }

    // Imports the stream, replacing what was there, and gives the address rows.
    QStringList ImportRows(TImportStream &aStream) {
        TvtImportFields fields;
        // Source column numbers paired with targets; column 10 goes to kExtra, with its caption.
        const std::pair<int, const char *> map[] = {
            {1, "_VT_IMPORTKEY_"}, {2, "_VT_COMPANY1_"},       {3, "_VT_FIRSTNAME_"},
            {4, "_VT_LASTNAME_"},  {5, "_VT_STREET1_"},        {6, "_VT_ZIPCODE_"},
            {7, "_VT_LOCATION1_"}, {8, "_VT_IMPPHONENUMBER_"}, {9, "_vt_prio_"},
        };
        for (const auto &[no, target] : map)
            fields.AddField(no, QLatin1String(target), QString(), QString());
        fields.AddField(10, kExtra, QStringLiteral("Eintritt"), QStringLiteral("Eintritt"));
        int importID = 0;
        int counter = 0;
        fProject.StartTransaction();
        EXPECT_TRUE(fProject.ImportData(QStringLiteral("Kunden"), QStringLiteral("FILE: adressen"), importID,
                                        fields, aStream, imOverride, 5, QStringLiteral("A"), counter, {},
                                        617));
        // Committed before the rows are read back, inside ImportRows.
        fProject.Commit();
        // The columns read are partly ones the import fills itself. The expected first row has
        // _VT_HNO_ "12a" apart from the street and the phone key "0301234567 0049", although
        // neither _VT_HNO_ nor _VT_INTPHONE_ is mapped.
        return Rows(QStringLiteral("SELECT _VT_IMPORTKEY_, _VT_COMPANY_, _VT_FIRSTNAME_, _VT_LASTNAME_, "
                                   "_VT_STREET1_, _VT_HNO_, _VT_ZIPCODE_, _VT_LOCATION1_, _VT_INTPHONE_, "
                                   "_VT_PRIO_, %1 FROM TABLE01 ORDER BY _VT_ID_")
                        .arg(kExtra));
    }
};

TEST_F(XLSImportTest, WorkbookAndItsExportGiveTheRowsOfTheCsv) {
    auto csv = Open(Path("adressen.csv"), QStringLiteral("/FIELDCHAR=#59/CHARSET=UTF8"));
    const QStringList expected = ImportRows(*csv);
    ASSERT_EQ(expected.size(), 4);
    EXPECT_EQ(expected[0], QStringLiteral("K-001|Müller GmbH|Hans|Müller|Hauptstraße|12a|10115|Berlin|"
                                          "0301234567 0049|3|01.01.2020"));

    auto xls = Open(Path("adressen.xls"));
    EXPECT_EQ(ImportRows(*xls), expected);

    // Exported as a workbook and read again.
    TStreamRows data(*xls);
    const QString exported = Path("export.xls");
    {
        // The exporter gets the dataset's layout through Prepare, then one record per row until
        // Eof, then Close. The block ends its life before the file is opened for reading.
        auto exporter = CreateExportStream(exported);
        exporter->Open(QStringLiteral("FILE=%1").arg(TDescriptorParser::EscapeValue(exported)));
        exporter->Prepare(&data);
        for (; !data.Eof(); data.Next())
            exporter->WriteRecord(&data);
        exporter->Close();
    }
    // Equal rows show that the postcode, phone and priority written as number columns read back as
    // the same texts the CSV gave.
    auto again = Open(exported);
    EXPECT_EQ(ImportRows(*again), expected);
}

} // namespace
