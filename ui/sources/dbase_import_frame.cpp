/*
 * Option frame for dBase tables. It keeps the character set under the CHARSET key of a key=value
 * property list, shows it in a combo box, and builds the stream descriptor from the file name and
 * the box's current text.
 */
#include "sources/dbase_import_frame.h"

#include "streams/descriptor_parser.h"
#include "ui_dbase_import_frame.h"

namespace {

const QString kCharset = QStringLiteral("CHARSET");

} // namespace

TDBaseImportFrame::TDBaseImportFrame(QWidget *aParent)
    : TImportOptionFrame(aParent), fUi(std::make_unique<Ui::TDBaseImportFrame>()) {
    fUi->setupUi(this);
    ApplyLook();
}

TDBaseImportFrame::~TDBaseImportFrame() = default;

void TDBaseImportFrame::SetProperties(const QStringList &aList) {
    SelectValue(fUi->cbCharset, ListValue(aList, kCharset));
}

void TDBaseImportFrame::GetProperties(QStringList &aList) {
    SetListValue(aList, kCharset, fUi->cbCharset->currentText());
}

QString TDBaseImportFrame::GetDescriptor(const QString &aFilename) {
    // Only the file and the character set: a table has no delimiters.
    TDescriptorParser parser;
    parser.SetFilename(aFilename);
    // Zero characters fill both delimiter slots of the descriptor.
    parser.SetFieldDelimiter(QChar(0));
    parser.SetRecordDelimiter(QChar(0));
    parser.SetCharset(fUi->cbCharset->currentText());
    return parser.Descriptor();
}
