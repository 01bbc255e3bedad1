// The format registry by extension, the preview table and the record of an
// import stream.
#include "csv/cvs_text_stream.h"
#include "dbase/ade_dbase_stream.h"
#include "fixture_files.h"
#include "streams/import_format.h"
#include "streams/mem_table.h"

#include <gtest/gtest.h>

#include <functional>
#include <typeinfo>

namespace {

// A null expected means both the class lookup and stream creation must throw the
// unsupported-format message.
struct ClassCase {
    const char *name;
    const char16_t *file;
    TImportClass (*expected)(); // none: "Dieses Importformat wird nicht unterstützt!"
};

// Pointers to the template accessors, so the cases can hold the expected class as a constant and
// call it only when comparing.
constexpr auto kCsv = &ImportClassOf<TCVSTextStream>;
constexpr auto kDBase = &ImportClassOf<TADEDBASEStream>;

class ImportClassByName : public testing::TestWithParam<ClassCase> {};

TEST_P(ImportClassByName, ChoosesOrRefuses) {
    const ClassCase &c = GetParam();
    const QString file = QString::fromUtf16(c.file);
    // A supported name must give the same class from GetImportClass, and CreateImportStream must
    // build an object of the same dynamic type as that class's Create.
    if (c.expected) {
        EXPECT_EQ(GetImportClass(file), c.expected());
        auto stream = CreateImportStream(file);
        auto same = c.expected()->Create();
        EXPECT_EQ(typeid(*stream), typeid(*same));
        return;
    }
    // Unary + turns the capture-less lambdas into plain function pointers, so one initializer list
    // holds both calls; each must throw the same message.
    for (auto call :
         {+[](const QString &f) { GetImportClass(f); }, +[](const QString &f) { CreateImportStream(f); }}) {
        try {
            call(file);
            FAIL() << "accepted";
        } catch (const EADEError &e) {
            EXPECT_EQ(e.Message(), QStringLiteral("Dieses Importformat wird nicht unterstützt!"));
        }
    }
}

// Extensions match regardless of case, an empty name counts as .txt, and quotes are removed first.
// When no mask matches exactly, a second pass takes "liste.c" to *.csv and "x.d" to *.dbf. A '*'
// in a folder or file name does not make the text a mask, so the extension still decides.
INSTANTIATE_TEST_SUITE_P(Names, ImportClassByName,
                         testing::Values(ClassCase{"upper_case_extension", u"C:\\Daten\\Adressen.CSV", kCsv},
                                         ClassCase{"linux_path_txt", u"/home/anna/kunden.txt", kCsv},
                                         ClassCase{"empty_means_txt", u"", kCsv},
                                         ClassCase{"second_pass_finds_csv", u"liste.c", kCsv},
                                         ClassCase{"no_extension_first_format", u"/home/a.b/README", kCsv},
                                         ClassCase{"mask_itself", u"*.csv", kCsv},
                                         ClassCase{"star_in_name", u"/home/anna/Kunden*.csv", kCsv},
                                         ClassCase{"star_as_name", u"/home/anna/*.dbf", kDBase},
                                         ClassCase{"star_without_extension", u"Kunden*", kCsv},
                                         ClassCase{"star_in_folder", u"/home/a*b/liste.dbf", kDBase},
                                         ClassCase{"star_in_unsupported", u"Kunden*.xlsx", nullptr},
                                         ClassCase{"unsupported_mask", u"*.xlsx", nullptr},
                                         ClassCase{"quoted_csv", u"\"kunden.csv\"", kCsv},
                                         ClassCase{"quoted_dbase", u"\"C:\\Daten\\kunden.dbf\"", kDBase},
                                         ClassCase{"d_second_pass_dbase", u"x.d", kDBase},
                                         ClassCase{"xlsx", u"mappe.xlsx", nullptr},
                                         ClassCase{"access", u"daten.mdb", nullptr}),
                         [](const testing::TestParamInfo<ClassCase> &i) {
                             return std::string(i.param.name);
                         });

TEST(ImportFormats, FilterListsEveryFormatInOrder) {
    // Each format adds "label|mask", joined by '|' in registration order, after the all-files
    // entry.
    EXPECT_EQ(GetImportFilter(),
              QStringLiteral("Alle Dateien(*.*)|*.*|Textdateien (*.txt)|*.txt|CSV - Dateien (*.csv)|"
                             "*.csv|Excel Dateien (*.xls)|*.xls|DBase - Dateien (*.dbf)|*.dbf"));
    // The registration lasts for the rest of the process. It adds to the end of the filter, and
    // the new mask matches "a.DAT" regardless of case.
    RegisterImportFormat(QStringLiteral("DAT (*.dat)"), QStringLiteral("*.dat"),
                         ImportClassOf<TCVSTextStream>());
    EXPECT_TRUE(GetImportFilter().endsWith(QStringLiteral("|DAT (*.dat)|*.dat")));
    EXPECT_EQ(GetImportClass(QStringLiteral("a.DAT")), ImportClassOf<TCVSTextStream>());
}

// The file holds the header line, then aCount CRLF lines "Name i;Ort"; the return value is what
// FileItem makes of its path, used as part of a descriptor.
QString WriteRecords(const FixtureDir &aDir, const QString &aName, int aCount, const char *aHeader) {
    QByteArray bytes = aHeader;
    for (int i = 1; i <= aCount; ++i)
        bytes += "Name " + QByteArray::number(i) + ";Ort\r\n";
    return FileItem(aDir.Write(aName, bytes));
}

TEST(PreviewData, ReadsPreviewCountPlusOneRowsAndCloses) {
    FixtureDir dir;
    auto stream = CreateImportStream(QStringLiteral("a.csv"));
    const QString descriptor =
        WriteRecords(dir, QStringLiteral("500.csv"), 500, "Name;Ort\r\n") + "/HEADER=Y";
    // A preview count of 100 reads 101 records, so the last row (index 100) is "Name 101"; every
    // field becomes a wide string of size 4096.
    const std::unique_ptr<TMemTable> table = stream->PreviewData(descriptor, 100);
    ASSERT_EQ(table->FieldCount(), 2);
    EXPECT_EQ(table->Field(0).Name, QStringLiteral("Name"));
    EXPECT_EQ(table->Field(0).DataType, ftWideString);
    EXPECT_EQ(table->Field(0).Size, 4096);
    EXPECT_EQ(table->RecordCount(), 101);
    EXPECT_EQ(table->Value(100, 0), QStringLiteral("Name 101"));
    // Widths come from the last row read, limited to 20 for several fields.
    EXPECT_EQ(table->Field(0).DisplayWidth, 8);
    EXPECT_EQ(table->Field(1).DisplayWidth, 3);
    EXPECT_EQ(table->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Ort"));
    EXPECT_EQ(table->data(table->index(0, 0)).toString(), QStringLiteral("Name 1"));
    // The preview leaves the stream closed (Eof, RecordCount -1), but Descriptor remembers the
    // previewed descriptor, which an empty descriptor reuses.
    EXPECT_TRUE(stream->Eof()) << "the preview leaves the stream closed";
    EXPECT_EQ(stream->RecordCount(), -1);
    EXPECT_EQ(stream->Descriptor(), descriptor);

    // An empty descriptor previews the stream's own again.
    EXPECT_EQ(stream->PreviewData(QString(), 3)->RecordCount(), 4);
}

TEST(PreviewData, WidthLimitsAndEmptySource) {
    FixtureDir dir;
    auto stream = CreateImportStream(QStringLiteral("a.txt"));
    // 150 characters in the only field are capped at a width of 100; with a second field ("...;b")
    // the cap drops to 20.
    const QString longValue(150, u'x');
    const QString one = FileItem(dir.Write(QStringLiteral("one.txt"), longValue.toLatin1() + "\n"));
    auto table = stream->PreviewData(one, 10);
    ASSERT_EQ(table->FieldCount(), 1);
    EXPECT_EQ(table->Field(0).DisplayWidth, 100);
    const QString two = FileItem(dir.Write(QStringLiteral("two.txt"), longValue.toLatin1() + ";b\n"));
    EXPECT_EQ(stream->PreviewData(two, 10)->Field(0).DisplayWidth, 20);

    // A header-only file still yields the two fields from its header, with no records.
    table = stream->PreviewData(
        WriteRecords(dir, QStringLiteral("leer.csv"), 0, "Name;Ort\r\n") + "/HEADER=Y", 100);
    EXPECT_EQ(table->FieldCount(), 2);
    EXPECT_EQ(table->RecordCount(), 0);
}

TEST(PreviewData, FailureLeavesStreamClosed) {
    FixtureDir dir;
    auto stream = CreateImportStream(QStringLiteral("a.csv"));
    // No header line, so all three lines are records. The failed preview of a missing file closes
    // even the stream that was open, and Next then throws, yet Descriptor keeps the last good one.
    const QString good = WriteRecords(dir, QStringLiteral("g.csv"), 3, "");
    stream->Open(good);
    ASSERT_FALSE(stream->Eof());
    EXPECT_THROW(stream->PreviewData(FileItem(dir.Path(QStringLiteral("fehlt.csv"))), 10), EADEError);
    EXPECT_TRUE(stream->Eof());
    EXPECT_THROW(stream->Next(), EADEError) << "closed after the error";
    EXPECT_EQ(stream->Descriptor(), good);
}

TEST(ImportRecord, FieldsByNameAndNumber) {
    FixtureDir dir;
    auto stream = CreateImportStream(QStringLiteral("a.csv"));
    // HEADER may come before FILE. The record line holds only blanks, a tab and empty fields,
    // which EmptyLine counts as empty.
    stream->Open(QStringLiteral("HEADER=Y/") +
                 FileItem(dir.Write(QStringLiteral("f.csv"), "Name;Ort;Name;PLZ;Nr\r\n   ;\t; ;;\r\n")));
    EXPECT_EQ(stream->FieldCount(), 5);
    EXPECT_TRUE(stream->EmptyLine()) << "blanks only";
    // Names match regardless of case and the first of two "Name" fields wins. FieldNo and
    // FieldByFieldNo count from 1, while GetField counts from 0, so GetField(5) is past the five
    // fields and throws.
    EXPECT_EQ(stream->FieldByName(QStringLiteral("name"))->FieldNo(), 1) << "the first of equal names";
    EXPECT_TRUE(stream->FindField(QStringLiteral("PLZ")));
    EXPECT_EQ(stream->FieldByFieldNo(4)->Fieldname(), QStringLiteral("PLZ"));
    // Each failed lookup throws an EADEError whose German text names the field asked for.
    const std::pair<std::function<void()>, QString> lookups[] = {
        {[&] { stream->FieldByFieldNo(7); }, QStringLiteral("Das Feld '7' wurde nicht gefunden")},
        {[&] { stream->FieldByName(QStringLiteral("Ort2")); },
         QStringLiteral("Das Feld 'Ort2' wurde nicht gefunden")}};
    for (const auto &[lookup, message] : lookups) {
        try {
            lookup();
            FAIL() << "found a field that is not there";
        } catch (const EADEError &e) {
            EXPECT_EQ(e.Message(), message);
        }
    }
    EXPECT_THROW(stream->GetField(5), EADEError);

    TImportFields record;
    record.AddField(QStringLiteral("a"));
    record.AddField(QStringLiteral("b"));
    record.AddField(QStringLiteral("c"));
    // A record built directly numbers its fields from 1, so the fourth gets 4, and its AsString is
    // still empty despite the second argument.
    EXPECT_EQ(record.AddField(QStringLiteral("d"), QStringLiteral("ignored"))->FieldNo(), 4);
    EXPECT_EQ(record.GetImportField(3)->AsString(), QString());
    // SetAsFloat stores comma-decimal text, so 2.5 reads back as "2,5". Clear empties the values
    // but keeps all four fields.
    record.GetImportField(0)->SetAsFloat(2.5);
    EXPECT_EQ(record.GetImportField(0)->AsString(), QStringLiteral("2,5"));
    record.GetImportField(1)->SetAsInteger(-4);
    EXPECT_EQ(record.GetImportField(1)->AsInteger(), -4);
    record.Clear();
    EXPECT_EQ(record.GetImportField(0)->AsString(), QString());
    EXPECT_EQ(record.FieldCount(), 4);
}

} // namespace

namespace {

// A stream over a list in memory, made like every stream: no constructor of
// its own, defaults in InitDefaults, the source acquired in DoOpen.
class TListStream : public TImportStream {
public:
    // ImportClassOf publishes this as ClassName, which the test below checks.
    static constexpr const char *kClassName = "TListStream";
    // Close only counts and marks the stream closed, so the destructor can call it whatever state
    // the stream is in.
    ~TListStream() override { Close(); }

    bool defaultsSet = false;
    int closes = 0;
    std::vector<QString> rows;

    // -1 while closed, as the preview tests expect of a closed stream.
    int RecordPos() override { return fOpen ? fPos : -1; }
    void InitDefaults() override { defaultsSet = true; }
    // "kaputt" throws before any state changes, to test a failed Open. Any other descriptor gives
    // the same four rows and a rebuilt one-field list, then moves to the first row.
    void DoOpen(const QString &aDescriptor, bool, int) override {
        if (aDescriptor == QLatin1String("kaputt"))
            throw EADEError(QStringLiteral("kaputt"));
        rows = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d")};
        ClearFieldlist();
        AddField(QStringLiteral("Wert"));
        fOpen = true;
        First();
    }
    void Close() override {
        ++closes;
        fOpen = false;
    }
    void First() override {
        fPos = 0;
        Load();
    }
    void Prev() override {}
    void Next() override {
        ++fPos;
        Load();
    }
    void Last() override {}
    bool Bof() override { return fPos == 0; }
    // Closed counts as Eof as well, so a failed Open ends at Eof.
    bool Eof() override { return !fOpen || fPos >= int(rows.size()); }

private:
    // Values are cleared before each load, so past the last row the field is empty rather than
    // stale.
    void Load() {
        ClearValues();
        if (fPos < int(rows.size()))
            GetField(0)->SetAsString(rows[size_t(fPos)]);
    }
    bool fOpen = false;
    int fPos = 0;
};

TEST(ImportStreamBase, CommonConstructionCountingAndFailedOpen) {
    // Creating through the class runs InitDefaults, although TListStream has no constructor of its
    // own.
    std::unique_ptr<TImportStream> stream = ImportClassOf<TListStream>()->Create();
    auto &list = dynamic_cast<TListStream &>(*stream);
    EXPECT_TRUE(list.defaultsSet);
    EXPECT_STREQ(ImportClassOf<TListStream>()->ClassName, "TListStream");

    stream->Open(QStringLiteral("gut"));
    // After Next the stream is on "b". RecordCount walks to the end to count 4 but returns to "b",
    // and Percent is 1 of 4 = 25.
    stream->Next();
    EXPECT_EQ(stream->RecordCount(), 4);
    EXPECT_EQ(stream->GetField(0)->AsString(), QStringLiteral("b")) << "counting by walking walks back";
    EXPECT_EQ(stream->Percent(), 25);

    const int closes = list.closes;
    // Open closes once before DoOpen and once more when DoOpen throws, giving two more closes.
    // Descriptor keeps "gut" and the stream ends at Eof.
    EXPECT_THROW(stream->Open(QStringLiteral("kaputt")), EADEError);
    EXPECT_EQ(list.closes, closes + 2) << "closed before the open and after its failure";
    EXPECT_EQ(stream->Descriptor(), QStringLiteral("gut"));
    EXPECT_TRUE(stream->Eof());
}

} // namespace
