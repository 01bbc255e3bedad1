/*
 * Checks that TFileConfigDlg writes its controls back into a descriptor parser. Each case starts
 * from the same descriptor, checks that SetOptions filled the controls from it, types new texts
 * into the controls, and lets GetOptions update the parser. The result is compared field by field
 * with a parser built from the case's expected descriptor.
 */
#include "common/file_config_dlg.h"
#include "streams/descriptor_parser.h"

#include <QCheckBox>
#include <QComboBox>

#include <gtest/gtest.h>

namespace {

TEST(FileConfigDlg, OptionsBackFromTheControls) {
    struct Case {
        const char *name;
        const char *delimiter, *qualifier, *record, *charset;
        const char *descriptor; // the options the parser holds afterwards
    };
    // The parser starts from "FIELDCHAR=,/TEXTQUALIFIER=#34/RECORDCHAR=LF".
    const Case cases[] = {
        {"known_words", "Tabulator", "'", "CR", "UTF8",
         "FIELDCHAR=#9/TEXTQUALIFIER=#39/RECORDCHAR=#13/CHARSET=UTF8"},
        {"number_sign_keeps_delimiter", "#", "\"", "LF", "Windows",
         "FIELDCHAR=#44/TEXTQUALIFIER=#34/RECORDCHAR=#10/CHARSET=Windows"},
        {"empty_qualifier_is_none", "|", " ", "tab", "MS-DOS", "FIELDCHAR=#124/RECORDCHAR=#9/CHARSET=MS-DOS"},
    };
    for (const Case &c : cases) {
        // A fresh parser and dialog for each case, so no earlier case's choices carry over.
        TDescriptorParser options(QStringLiteral("FIELDCHAR=,/TEXTQUALIFIER=#34/RECORDCHAR=LF"));
        TFileConfigDlg dialog;
        dialog.SetOptions(options);
        EXPECT_EQ(dialog.cbDelimiter->currentText(), QStringLiteral(",")) << c.name;
        EXPECT_EQ(dialog.cbRecord->currentText(), QStringLiteral("LF")) << c.name;
        // The starting descriptor names no charset, so nothing is selected.
        EXPECT_EQ(dialog.cbCharset->currentIndex(), -1) << c.name;
        dialog.cbDelimiter->setCurrentText(QString::fromUtf8(c.delimiter));
        dialog.cbTextQualifier->setCurrentText(QString::fromUtf8(c.qualifier));
        // A combo box that is not editable only selects an existing entry from setCurrentText;
        // made editable, it takes texts such as "CR" or "tab" as typed.
        dialog.cbRecord->setEditable(true);
        dialog.cbRecord->setCurrentText(QString::fromUtf8(c.record));
        dialog.cbCharset->setCurrentText(QString::fromUtf8(c.charset));
        dialog.GetOptions(options);
        TDescriptorParser expected(QString::fromUtf8(c.descriptor));
        // Compared through the parsed accessors rather than as text, so the spelling and order of
        // the descriptor do not matter.
        EXPECT_EQ(options.FieldDelimiter(), expected.FieldDelimiter()) << c.name;
        EXPECT_EQ(options.TextQualifier(), expected.TextQualifier()) << c.name;
        EXPECT_EQ(options.RecordDelimiter(), expected.RecordDelimiter()) << c.name;
        EXPECT_EQ(options.Charset(), expected.Charset()) << c.name;
    }
}

} // namespace
