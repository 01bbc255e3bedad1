/*
 * Maps the options of a text or CSV source between a stored property list, the frame's controls
 * and a descriptor string. SetProperties fills the controls from HEADER, FIELDCHAR, TEXTQUALIFIER,
 * RECORDCHAR and CHARSET. GetProperties writes the controls back under the same keys.
 * GetDescriptor turns each delimiter control's text into a character through CharOf, then hands
 * the result to a TDescriptorParser.
 */
#include "sources/csv_import_frame.h"

#include "streams/descriptor_parser.h"
#include "ui_csv_import_frame.h"

namespace {

const QString kHeader = QStringLiteral("HEADER");
const QString kFieldChar = QStringLiteral("FIELDCHAR");
const QString kTextQualifier = QStringLiteral("TEXTQUALIFIER");
const QString kRecordChar = QStringLiteral("RECORDCHAR");
const QString kCharset = QStringLiteral("CHARSET");

// The character a control's text stands for: a single character as it is
// (also "#" and "/"), else the descriptor's rule ("#124", "Tabulator", "CR").
QChar CharOf(const QString &aText) {
    // Any one-character text is taken literally, even a character the parser's naming rule would
    // treat as a prefix.
    if (aText.size() == 1)
        return aText.front();
    // The parser's FIELDCHAR rule decodes longer names for every control: the field, qualifier and
    // record delimiters all share it.
    TDescriptorParser parser;
    parser.SetParamByName(kFieldChar, aText);
    return parser.FieldDelimiter();
}

} // namespace

TCSVImportFrame::TCSVImportFrame(QWidget *aParent)
    : TImportOptionFrame(aParent), fUi(std::make_unique<Ui::TCSVImportFrame>()) {
    fUi->setupUi(this);
    ApplyLook();
}

TCSVImportFrame::~TCSVImportFrame() = default;

void TCSVImportFrame::SetProperties(const QStringList &aList) {
    // A missing HEADER key gives an empty value, so the box comes out unchecked. "y" and "Y" both
    // check it.
    fUi->cbHasHeader->setChecked(
        ListValue(aList, kHeader).compare(QStringLiteral("Y"), Qt::CaseInsensitive) == 0);
    SelectValue(fUi->cbDelimiter, ListValue(aList, kFieldChar));
    SelectValue(fUi->cbTextQualifier, ListValue(aList, kTextQualifier));
    SelectValue(fUi->cbRecord, ListValue(aList, kRecordChar), true);
    SelectValue(fUi->cbCharset, ListValue(aList, kCharset));
}

void TCSVImportFrame::GetProperties(QStringList &aList) {
    SetListValue(aList, kFieldChar, fUi->cbDelimiter->currentText());
    SetListValue(aList, kTextQualifier, fUi->cbTextQualifier->currentText());
    SetListValue(aList, kRecordChar, fUi->cbRecord->currentText());
    SetListValue(aList, kCharset, fUi->cbCharset->currentText());
    // The header is stored as "Y" or "N", which is the form SetProperties reads back.
    SetListValue(aList, kHeader, fUi->cbHasHeader->isChecked() ? QStringLiteral("Y") : QStringLiteral("N"));
}

QString TCSVImportFrame::GetDescriptor(const QString &aFilename) {
    TDescriptorParser parser;
    parser.SetFilename(aFilename);
    parser.SetFieldDelimiter(CharOf(fUi->cbDelimiter->currentText()));
    parser.SetTextQualifier(CharOf(fUi->cbTextQualifier->currentText()));
    parser.SetRecordDelimiter(CharOf(fUi->cbRecord->currentText()));
    parser.SetCharset(fUi->cbCharset->currentText());
    parser.SetHasHeader(fUi->cbHasHeader->isChecked());
    return parser.Descriptor();
}
