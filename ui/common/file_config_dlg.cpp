/*
 * A dialog for the format options of a file being imported or exported. SetOptions fills it from a
 * TDescriptorParser, and GetOptions writes it back. Some control characters appear in the combos
 * as words, such as "Tabulator", "CR" and "LF", and are turned back into characters when read. The
 * delimiter and qualifier combos are editable, so GetOptions accepts only texts it recognises and
 * leaves the option untouched for anything else. The expected order is SetOptions before exec and
 * GetOptions after the dialog was accepted.
 */
#include "common/file_config_dlg.h"

#include "common/ok_abbrechen_buttons.h"
#include "streams/descriptor_parser.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The comparison ignores case, so "tab" or "TAB" typed into an editable combo map like
// "Tabulator".
bool Same(const QString &aText, const char *aWord) {
    return aText.compare(QLatin1String(aWord), Qt::CaseInsensitive) == 0;
}

} // namespace

TFileConfigDlg::TFileConfigDlg(QWidget *aParent, TFileUse aUse) : QDialog(aParent) {
    setWindowTitle(aUse == TFileUse::Export ? QStringLiteral("Exporteinstellungen auswählen")
                                            : QStringLiteral("Importeinstellungen auswählen"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);
    cbHasHeader = new QCheckBox(QStringLiteral("Kopfzeile vorhanden"), this);
    cbDelimiter = new QComboBox(this);
    cbDelimiter->setEditable(true);
    cbDelimiter->addItems(
        {QStringLiteral(";"), QStringLiteral(","), QStringLiteral("Tabulator"), QStringLiteral("|")});
    cbTextQualifier = new QComboBox(this);
    cbTextQualifier->setEditable(true);
    cbTextQualifier->addItems({QStringLiteral("\""), QStringLiteral("'")});
    cbTextQualifier->lineEdit()->setPlaceholderText(QStringLiteral("keines"));
    cbRecord = new QComboBox(this);
    cbRecord->addItems({QStringLiteral("CR"), QStringLiteral("LF"), QStringLiteral("Tabulator")});
    // The placeholder shows while no entry is current (index -1), which is the state until
    // SetOptions picks one.
    cbRecord->setPlaceholderText(QStringLiteral("CR"));
    cbCharset = new QComboBox(this);
    cbCharset->addItems({QStringLiteral("MS-DOS"), QStringLiteral("Windows"), QStringLiteral("UTF8"),
                         QStringLiteral("UTF16")});
    cbCharset->setPlaceholderText(QStringLiteral("(Bitte auswählen)"));

    auto *form = new QFormLayout;
    form->addRow(cbHasHeader);
    form->addRow(QStringLiteral("Feldtrennzeichen"), cbDelimiter);
    form->addRow(QStringLiteral("Texterkennungszeichen"), cbTextQualifier);
    form->addRow(QStringLiteral("Satztrennzeichen"), cbRecord);
    form->addRow(QStringLiteral("Zeichensatz"), cbCharset);
    QDialogButtonBox *buttons = OkAbbrechenButtons(*this);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
    setMinimumSize(303, 182);
}

// Control characters are turned into their display words first, so a tab selects the existing
// "Tabulator" entry rather than adding a raw tab. Any other value is searched as written; for
// example, a charset "Latin1" is appended when absent. The list can therefore grow over repeated
// calls.
void TFileConfigDlg::SelectComboItem(QComboBox &aCombo, const QString &aValue) {
    QString text = aValue;
    if (aValue == QStringLiteral("\t"))
        text = QStringLiteral("Tabulator");
    else if (aValue == QStringLiteral("\r"))
        text = QStringLiteral("CR");
    else if (aValue == QStringLiteral("\n"))
        text = QStringLiteral("LF");
    int index = aCombo.findText(text);
    if (index < 0) {
        aCombo.addItem(text);
        index = aCombo.count() - 1;
    }
    aCombo.setCurrentIndex(index);
}

void TFileConfigDlg::SetOptions(const TDescriptorParser &aOptions) {
    cbHasHeader->setChecked(aOptions.HasHeader());
    SelectComboItem(*cbDelimiter, QString(aOptions.FieldDelimiter()));
    // No qualifier is an entry of its own that reads back as empty.
    if (aOptions.TextQualifier().unicode() == 0) {
        cbTextQualifier->setCurrentIndex(-1);
        cbTextQualifier->setEditText(QString());
    } else {
        SelectComboItem(*cbTextQualifier, QString(aOptions.TextQualifier()));
    }
    SelectComboItem(*cbRecord, QString(aOptions.RecordDelimiter()));
    // An empty charset leaves nothing selected, so the placeholder asks for a choice.
    if (aOptions.Charset().isEmpty())
        cbCharset->setCurrentIndex(-1);
    else
        SelectComboItem(*cbCharset, aOptions.Charset());
}

void TFileConfigDlg::GetOptions(TDescriptorParser &aOptions) const {
    aOptions.SetHasHeader(cbHasHeader->isChecked());
    const QString delimiter = cbDelimiter->currentText();
    // Only the listed single characters are taken. A typed "x" or ";;" matches no branch and keeps
    // the parser's previous delimiter.
    if (delimiter == QStringLiteral("|") || delimiter == QStringLiteral(",") ||
        delimiter == QStringLiteral(";"))
        aOptions.SetFieldDelimiter(delimiter.at(0));
    else if (Same(delimiter, "TAB") || Same(delimiter, "Tabulator"))
        aOptions.SetFieldDelimiter(u'\t');
    const QString qualifier = cbTextQualifier->currentText();
    // The text is trimmed, so a qualifier made of blanks also counts as none.
    if (qualifier.trimmed().isEmpty())
        aOptions.SetTextQualifier(QChar(0));
    else if (qualifier == QStringLiteral("\"") || qualifier == QStringLiteral("'"))
        aOptions.SetTextQualifier(qualifier.at(0));
    const QString record = cbRecord->currentText();
    // cbRecord is not editable, so its text is one of its three entries, or empty when none is
    // chosen; empty text matches no branch and keeps the delimiter.
    if (Same(record, "CR"))
        aOptions.SetRecordDelimiter(u'\r');
    else if (Same(record, "LF"))
        aOptions.SetRecordDelimiter(u'\n');
    else if (Same(record, "Tab") || Same(record, "Tabulator"))
        aOptions.SetRecordDelimiter(u'\t');
    // With no charset chosen, the parser keeps its own value.
    if (!cbCharset->currentText().isEmpty())
        aOptions.SetCharset(cbCharset->currentText());
}
