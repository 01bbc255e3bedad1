// The option frames of the CSV and dBase streams: what they show, the
// descriptor they build, who owns them, and how they look.
#include "csv/cvs_text_stream.h"
#include "program/import_frames_registration.h"
#include "sources/csv_import_frame.h"
#include "sources/dbase_import_frame.h"
#include "streams/descriptor_parser.h"
#include "streams/import_format.h"
#include "streams/import_frame.h"
#include "ui_test_environment.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The program's frames, registered once for the whole test program (the
// QApplication comes from the shared test main).
class WidgetEnvironment : public testing::Environment {
public:
    // The environment lives from SetUp to TearDown, so its temporary folders and variables cover
    // every test in this program, and the frames are registered before any test asks for one.
    void SetUp() override {
        fEnvironment = std::make_unique<UiTestEnvironment>();
        RegisterImportFrames();
    }
    void TearDown() override { fEnvironment.reset(); }

private:
    std::unique_ptr<UiTestEnvironment> fEnvironment;
};

// gtest takes ownership of the environment; the pointer is kept only so that the registration runs
// during static initialization.
const auto *const kEnvironment = testing::AddGlobalTestEnvironment(new WidgetEnvironment);

// The blank in the path checks that a descriptor keeps the file name whole.
const QString kPath = QStringLiteral("/tmp/a b/x.dbf");

// The file name picks the stream and its frame kind: the tests get a CSV frame for "x.csv" and a
// dBase frame for "x.dbf". aOwner serves as both owner and parent; FrameOwnership tests the two
// separately.
std::shared_ptr<IImportFrame> FrameOf(const char *aFile, QWidget &aOwner) {
    return CreateImportStream(QString::fromLatin1(aFile))->GetOptionFrame(&aOwner, &aOwner);
}

// The properties a frame is given, and the values the parsed descriptor must then show.
struct CsvFrameCase {
    const char *name;
    QStringList properties;
    QChar delimiter;
    QChar qualifier;
    QChar record;
    const char *charset;
    bool header;
};

class CsvFrameDescriptor : public testing::TestWithParam<CsvFrameCase> {};

TEST_P(CsvFrameDescriptor, ParsesBackToTheOptions) {
    const CsvFrameCase &c = GetParam();
    QWidget owner;
    auto frame = FrameOf("x.csv", owner);
    ASSERT_NE(frame, nullptr);
    frame->SetProperties(c.properties);
    const TDescriptorParser parsed(frame->GetDescriptor(kPath));
    EXPECT_EQ(parsed.Filename(), kPath);
    EXPECT_EQ(parsed.FieldDelimiter(), c.delimiter);
    EXPECT_EQ(parsed.TextQualifier(), c.qualifier);
    EXPECT_EQ(parsed.RecordDelimiter(), c.record);
    EXPECT_EQ(parsed.Charset(), QString::fromLatin1(c.charset));
    EXPECT_EQ(parsed.HasHeader(), c.header);
}

// Named values map to character codes: Tabulator gives 9, CR 13 and LF 10, and "#124" gives '|' by
// its code. Keys and values may be lower case. QChar(0) means no text qualifier. With nothing set,
// the descriptor gives ';', no qualifier, CR, an empty charset and no header.
INSTANTIATE_TEST_SUITE_P(
    Options, CsvFrameDescriptor,
    testing::Values(
        CsvFrameCase{"tab_no_qualifier_header",
                     {"FIELDCHAR=Tabulator", "RECORDCHAR=CR", "CHARSET=Windows", "HEADER=Y"},
                     QChar(9),
                     QChar(0),
                     QChar(13),
                     "Windows",
                     true},
        CsvFrameCase{"slash_delimiter",
                     {"FIELDCHAR=/", "TEXTQUALIFIER=\"", "RECORDCHAR=LF", "CHARSET=MS-DOS", "HEADER=N"},
                     u'/',
                     u'"',
                     QChar(10),
                     "MS-DOS",
                     false},
        CsvFrameCase{"hash_delimiter_apostrophe",
                     {"FIELDCHAR=#", "TEXTQUALIFIER='", "RECORDCHAR=Tabulator", "CHARSET=Windows"},
                     u'#',
                     u'\'',
                     QChar(9),
                     "Windows",
                     false},
        CsvFrameCase{"delimiter_by_code_new_charset",
                     {"fieldchar=#124", "RECORDCHAR=lf", "CHARSET=UTF8", "header=y"},
                     u'|',
                     QChar(0),
                     QChar(10),
                     "UTF8",
                     true},
        CsvFrameCase{"nothing_set", {}, u';', QChar(0), QChar(13), "", false}),
    [](const testing::TestParamInfo<CsvFrameCase> &i) { return std::string(i.param.name); });

// Goes from frame to descriptor to an opened stream, using a folder with a blank in its name and a
// header line.
TEST(CsvFrame, DescriptorOpensAPathWithBlanksAndSlashDelimiter) {
    QTemporaryDir dir;
    ASSERT_TRUE(QDir(dir.path()).mkpath(QStringLiteral("a b")));
    const QString path = dir.filePath(QStringLiteral("a b/x.csv"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Name/Ort\nMeier/K\xC3\xB6ln\n");
    file.close();

    QWidget owner;
    auto stream = CreateImportStream(path);
    auto frame = stream->GetOptionFrame(&owner, &owner);
    frame->SetProperties({"FIELDCHAR=/", "RECORDCHAR=LF", "CHARSET=UTF8", "HEADER=Y"});
    stream->Open(frame->GetDescriptor(path));
    ASSERT_EQ(stream->FieldCount(), 2);
    // Field indexes start at 0, so index 1 is the second column, "Ort".
    EXPECT_EQ(stream->GetField(1)->Fieldname(), QStringLiteral("Ort"));
    EXPECT_EQ(stream->GetField(1)->AsString(), QStringLiteral("Köln"));
}

TEST(CsvFrame, PropertiesInAndOut) {
    QWidget owner;
    auto frame = FrameOf("x.csv", owner);
    auto *widget = qobject_cast<TCSVImportFrame *>(frame->AsFrame());
    ASSERT_NE(widget, nullptr);
    // The lower-case "windows" and "y" must come back in their canonical spelling, and the empty
    // TEXTQUALIFIER must leave no qualifier.
    frame->SetProperties({"FIELDCHAR=|", "TEXTQUALIFIER=", "RECORDCHAR=ETX", "CHARSET=windows", "HEADER=y"});
    auto *delimiter = widget->findChild<QComboBox *>(QStringLiteral("cbDelimiter"));
    auto *record = widget->findChild<QComboBox *>(QStringLiteral("cbRecord"));
    auto *charset = widget->findChild<QComboBox *>(QStringLiteral("cbCharset"));
    EXPECT_EQ(delimiter->currentText(), QStringLiteral("|"));
    EXPECT_EQ(delimiter->count(), 4);
    // The record list is sorted; a known value is not added twice.
    QStringList records;
    for (int i = 0; i < record->count(); ++i)
        records << record->itemText(i);
    EXPECT_EQ(records, (QStringList{"CR", "ETX", "LF", "Tabulator"}));
    // "windows" selects the existing "Windows" entry instead of adding a third one.
    EXPECT_EQ(charset->count(), 2);
    EXPECT_EQ(charset->currentText(), QStringLiteral("Windows"));
    EXPECT_TRUE(widget->findChild<QCheckBox *>(QStringLiteral("cbHasHeader"))->isChecked());

    // An empty value removes its key; other lines stay.
    QStringList list{"TEXTQUALIFIER=\"", "NAME=Kunden"};
    // GetProperties merges into the list it is given. The empty qualifier removes the existing
    // TEXTQUALIFIER line, NAME stays first, and the frame's own keys follow it.
    frame->GetProperties(list);
    EXPECT_EQ(list,
              (QStringList{"NAME=Kunden", "FIELDCHAR=|", "RECORDCHAR=ETX", "CHARSET=Windows", "HEADER=Y"}));
}

TEST(DBaseFrame, CharsetInAndOut) {
    QWidget owner;
    auto frame = FrameOf("x.dbf", owner);
    ASSERT_NE(qobject_cast<TDBaseImportFrame *>(frame->AsFrame()), nullptr);
    // A dBase frame carries only the charset; "ms-dos" comes back as "MS-DOS" both in the
    // descriptor and in the properties.
    frame->SetProperties({"CHARSET=ms-dos"});
    const TDescriptorParser parsed(frame->GetDescriptor(kPath));
    EXPECT_EQ(parsed.Filename(), kPath);
    EXPECT_EQ(parsed.Charset(), QStringLiteral("MS-DOS"));
    QStringList list;
    frame->GetProperties(list);
    EXPECT_EQ(list, QStringList{"CHARSET=MS-DOS"});
}

TEST(FrameOwnership, OwnerFreedBeforeStreamAndHandle) {
    for (const char *file : {"x.csv", "x.dbf"}) {
        SCOPED_TRACE(file);
        auto stream = CreateImportStream(QString::fromLatin1(file));
        auto owner = std::make_unique<QWidget>();
        auto frame = stream->GetOptionFrame(owner.get(), owner.get());
        ASSERT_NE(frame->AsFrame(), nullptr);
        // Deleting the owner also deletes the frame widget, because Qt deletes child objects with
        // their parent.
        owner.reset();
        EXPECT_EQ(frame->AsFrame(), nullptr);
        // Once its widget is gone, the handle throws EADEError. The stream and the handle are then
        // freed, after the owner, in the order this test sets out.
        EXPECT_THROW(frame->GetDescriptor(kPath), EADEError);
        stream.reset();
        frame.reset();
    }
}

TEST(FrameOwnership, HandleNeverDeletesTheFrame) {
    QWidget owner;
    QWidget parent(&owner);
    // The parent argument, not the owner, becomes the widget's Qt parent.
    auto frame = CreateImportStream(QStringLiteral("x.dbf"))->GetOptionFrame(&owner, &parent);
    QObject *widget = frame->AsFrame();
    EXPECT_EQ(widget->parent(), &parent);
    frame.reset();
    // Dropping the handle leaves the widget alive under its parent.
    EXPECT_EQ(parent.findChild<TDBaseImportFrame *>(), widget);
    // Without a window to lie in there is no frame.
    QObject plain;
    // A plain QObject owner with no parent widget gives the frame no window to lie in, so
    // GetOptionFrame throws.
    EXPECT_THROW(CreateImportStream(QStringLiteral("x.csv"))->GetOptionFrame(&plain, nullptr), EADEError);
}

// Screenshots for a person to look at, and a check that no label is cut.
TEST(ImportFrameLook, ScreenshotsAndWholeLabels) {
    const QString folder =
        QDir::cleanPath(QStringLiteral(VETAK_TEST_BINARY_DIR "/../../artefacts/screenshots"));
    ASSERT_TRUE(QDir().mkpath(folder));
    for (const char *file : {"x.csv", "x.dbf"}) {
        SCOPED_TRACE(file);
        QWidget host;
        auto frame = FrameOf(file, host);
        frame->SetProperties(
            {"FIELDCHAR=Tabulator", "TEXTQUALIFIER=\"", "RECORDCHAR=CR", "CHARSET=Windows", "HEADER=Y"});
        // A fixed host size makes the label check and the screenshots comparable from one run to
        // the next.
        host.resize(307, 164);
        host.show();
        // Processing events lets the layout give the children their sizes before they are
        // measured.
        QApplication::processEvents();
        auto *widget = static_cast<QWidget *>(frame->AsFrame());
        // A label narrower than its size hint would show cut-off text.
        for (QLabel *label : widget->findChildren<QLabel *>())
            EXPECT_GE(label->width(), label->sizeHint().width()) << label->text().toStdString();
        for (QCheckBox *box : widget->findChildren<QCheckBox *>())
            EXPECT_GE(box->width(), box->sizeHint().width());
        // For example, "x.csv" under the offscreen platform gives "x_csv-offscreen.png".
        const QString name = QString::fromLatin1(file).replace(u'.', u'_') + u'-' +
                             QGuiApplication::platformName() + QStringLiteral(".png");
        EXPECT_TRUE(host.grab().save(QDir(folder).filePath(name)));
    }
}

} // namespace
