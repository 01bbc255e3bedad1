// The dBase stream over tables written by python-dbf (and one dBase IV table
// written by hand): every value against python-dbf's own reading, the column
// types the import sees, and the cursor.
#include "child_process.h"
#include "dbase/ade_dbase_stream.h"
#include "fixture_files.h"
#include "stream_reading.h"
#include "streams/import_format.h"
#include "streams/mem_table.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Runs the Python fixture script once for the whole suite. The script gets the temporary directory
// and must leave the tables and expected.json there, and every test reads from that directory.
class PythonTables : public testing::Test {
protected:
    static void SetUpTestSuite() {
        fDir = new QTemporaryDir;
        const ChildRun python =
            RunChild(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral(VETAK_TEST_SOURCE_DIR "/dbase/dbf_fixtures.py"), fDir->path()}, 60000);
        ASSERT_TRUE(python.Succeeded()) << python.errors.toStdString();
        QFile json(fDir->filePath(QStringLiteral("expected.json")));
        ASSERT_TRUE(json.open(QIODevice::ReadOnly));
        // Text that is not JSON gives an empty object here, and the size check for seven tables in
        // the first test then fails. If an earlier ASSERT stops the setup, fExpected stays null.
        fExpected = new QJsonObject(QJsonDocument::fromJson(json.readAll()).object());
    }
    // Deleting a null pointer does nothing, so this also runs cleanly after a failed setup.
    static void TearDownTestSuite() {
        delete fExpected;
        delete fDir;
    }

    static QString Path(const char *aName) { return fDir->filePath(QString::fromLatin1(aName)); }
    // Options go after a slash behind the file item, for example FileItem(path) +
    // "/CHARSET=MS-DOS". An empty options string adds nothing.
    static std::unique_ptr<TImportStream> Open(const QString &aPath, const QString &aOptions = QString()) {
        auto stream = CreateImportStream(aPath);
        stream->Open(FileItem(aPath) + (aOptions.isEmpty() ? QString() : u'/' + aOptions));
        return stream;
    }

    // Shared by every test in the suite: created in SetUpTestSuite and deleted in
    // TearDownTestSuite.
    static inline QTemporaryDir *fDir = nullptr;
    static inline QJsonObject *fExpected = nullptr;
};

// An entry that is not a string becomes an empty string, and a value that is not an array gives an
// empty list.
QStringList Strings(const QJsonValue &aArray) {
    QStringList list;
    for (const QJsonValue &v : aArray.toArray())
        list << v.toString();
    return list;
}

// Each entry of expected.json names a table file, an optional charset, the field names and every
// record as strings. A charset becomes the CHARSET= option of the open.
TEST_F(PythonTables, EveryValueAsPythonDbfReadsIt) {
    ASSERT_EQ(fExpected->size(), 7);
    for (auto it = fExpected->begin(); it != fExpected->end(); ++it) {
        SCOPED_TRACE(it.key().toStdString());
        const QJsonObject table = it.value().toObject();
        const QString charset = table[QStringLiteral("charset")].toString();
        auto stream = Open(table[QStringLiteral("file")].toString(),
                           charset.isEmpty() ? QString() : QStringLiteral("CHARSET=") + charset);
        const StreamContent content = ReadContent(*stream);
        EXPECT_EQ(content.fields, Strings(table[QStringLiteral("fields")]));
        std::vector<QStringList> records;
        for (const QJsonValue &row : table[QStringLiteral("records")].toArray())
            records.push_back(Strings(row));
        // The counts are asserted first, so the row loop below never indexes past content.records.
        ASSERT_EQ(content.records.size(), records.size());
        for (std::size_t i = 0; i < records.size(); ++i)
            EXPECT_EQ(content.records[i], records[i]) << "row " << i;
    }
}

// Each case looks up one column by name for its type and size.
TEST_F(PythonTables, ColumnTypesAsTheImportSeesThem) {
    struct TypeCase {
        const char *table;
        const char *field;
        TFieldType type;
        int size;
    };
    // Memo and logical columns arrive as text: a BLOB column would never
    // reach an export, and a logical value in an integer column reads back as 0.
    const TypeCase cases[] = {
        {"kunden3.dbf", "NAME", ftString, 20},   {"kunden3.dbf", "nr", ftInteger, 5},
        {"kunden3.dbf", "BETRAG", ftFloat, 8},   {"kunden3.dbf", "GEB", ftDate, 8},
        {"kunden3.dbf", "AKTIV", ftString, 4},   {"kunden3.dbf", "NOTIZ", ftString, 4096},
        {"fox.dbf", "WERT", ftFloat, 10},        {"fox.dbf", "MENGE", ftLargeint, 12},
        {"visual.dbf", "ANZAHL", ftInteger, 4},  {"visual.dbf", "PREIS", ftCurrency, 8},
        {"visual.dbf", "ZEIT", ftDateTime, 8},   {"visual.dbf", "FAKTOR", ftFloat, 8},
        {"visual.dbf", "NOTIZ", ftString, 4096}, {"visual.dbf", "FEHLT", ftString, 4096},
    };
    for (const TypeCase &c : cases) {
        SCOPED_TRACE(std::string(c.table) + " " + c.field);
        auto stream = Open(Path(c.table));
        EXPECT_EQ(stream->GetFieldType(QString::fromLatin1(c.field)), c.type);
        EXPECT_EQ(stream->GetFieldSize(QString::fromLatin1(c.field)), c.size);
        // The index overload reports ftWideString for field 1 in every table here, even where the
        // name overload gives another type for that column.
        EXPECT_EQ(stream->GetFieldType(1), ftWideString);
    }
    // A stream that was never opened still answers for NAME, with ftString and size 4096.
    auto closed = CreateImportStream(QStringLiteral("x.dbf"));
    EXPECT_EQ(closed->GetFieldType(QStringLiteral("NAME")), ftString);
    EXPECT_EQ(closed->GetFieldSize(QStringLiteral("NAME")), 4096);
}

TEST_F(PythonTables, CursorSkipsDeletedRowsBothWays) {
    auto stream = Open(Path("kunden3.dbf"));
    auto name = [&] { return stream->FieldByName(QStringLiteral("NAME"))->AsString(); };
    // The first row is there before any First.
    EXPECT_EQ(name(), QStringLiteral("Müller"));
    EXPECT_TRUE(stream->Bof());
    EXPECT_EQ(stream->RecordCount(), -1);
    stream->Next();
    EXPECT_EQ(name(), QStringLiteral("Schulz"));
    EXPECT_EQ(stream->RecordPos(), 1);
    stream->Next();
    // This Next runs past the last row: Eof turns true, but the fields and RecordPos stay on the
    // last row, Weiß at position 2.
    stream->Next();
    EXPECT_TRUE(stream->Eof());
    EXPECT_EQ(name(), QStringLiteral("Weiß"));
    EXPECT_EQ(stream->RecordPos(), 2);
    stream->Prev();
    EXPECT_EQ(name(), QStringLiteral("Schulz"));
    EXPECT_FALSE(stream->Eof());
    stream->Prev();
    // The first Prev reaches Müller, and the second sets Bof while staying there at position 0.
    stream->Prev();
    EXPECT_TRUE(stream->Bof());
    EXPECT_EQ(name(), QStringLiteral("Müller"));
    EXPECT_EQ(stream->RecordPos(), 0);
    // Last also sets Eof while showing the last row.
    stream->Last();
    EXPECT_EQ(name(), QStringLiteral("Weiß"));
    EXPECT_TRUE(stream->Eof());

    // A second open starts counting again.
    stream->First();
    stream->Next();
    // Opening again on a moved stream resets RecordPos to 0. name() looks up NAME on each call, so
    // it now reads the NAME column of fox.dbf.
    stream->Open(FileItem(Path("fox.dbf")));
    EXPECT_EQ(stream->RecordPos(), 0);
    EXPECT_EQ(name(), QStringLiteral("Jörg"));
}

TEST_F(PythonTables, PreviewAndClosedStream) {
    auto stream = CreateImportStream(Path("kunden3.dbf"));
    // PreviewData reads from the file item into a separate TMemTable. The stream itself is never
    // opened.
    const std::unique_ptr<TMemTable> preview = stream->PreviewData(FileItem(Path("kunden3.dbf")), 100);
    EXPECT_EQ(preview->RecordCount(), 3);
    EXPECT_EQ(preview->Value(2, 1), QStringLiteral("Düsseldorf"));
    // The preview leaves the stream closed.
    EXPECT_TRUE(stream->Eof());
    // Next on the closed stream must throw EADEError, and its message asks for OPEN to be called
    // first.
    try {
        stream->Next();
        FAIL() << "moved a closed stream";
    } catch (const EADEError &e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("Fehlender Aufruf der Methode OPEN")));
    }
}

} // namespace
