// The window opens the projects database through SQLCipher, which cannot be
// loaded under AddressSanitizer or ThreadSanitizer (RTLD_DEEPBIND).
// ctest-labels: import-page no-asan no-tsan
//
// A CSV file as a spreadsheet writes it, chosen on page 4 with the options
// the window proposes, imported value for value; files it cannot read whole
// are refused before anything is imported.
#include "common/ade_data_preview.h"
#include "common/file_config_dlg.h"
#include "fake_ui_services.h"
#include "messages/ade_message_data.h"
#include "messages/ade_message_server.h"
#include "program/main_form.h"
#include "project/dedup_database.h"
#include "shell/wizard_frame.h"
#include "sources/datasource_page.h"
#include "sources/import_dlg.h"
#include "sqlite_cli.h"
#include "streams/mem_table.h"
#include "text/single_byte_code_page.h"
#include "ui_test_environment.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QStringEncoder>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

namespace {

struct Window {
    UiTestEnvironment environment;
    FakeUiServices services;
    std::unique_ptr<TMainForm> main;
    QString projectFile;
    // The options dialog as the window filled it: delimiter, qualifier, record end, charset.
    QStringList proposed;
    QString importNotes;

    Window() {
        main = std::make_unique<TMainForm>(services);
        projectFile = environment.Root() + QStringLiteral("/projekt.sdb");
        auto project = std::make_unique<TDedupDatabase>();
        project->OpenDatabase(projectFile);
        main->SetDedupDatabase(std::move(project));
        main->Wizard().SetActivePage(TWizardPageId::Datasource);
        // Every dialog is accepted as it is shown.
        services.fDialogHandler = [this](QDialog &aDialog) {
            if (auto *options = dynamic_cast<TFileConfigDlg *>(&aDialog))
                proposed =
                    QStringList{options->cbDelimiter->currentText(), options->cbTextQualifier->currentText(),
                                options->cbRecord->currentText(), options->cbCharset->currentText()};
            if (auto *import = dynamic_cast<TImportDlg *>(&aDialog))
                importNotes =
                    import->labReadingNotes->isHidden() ? QString() : import->labReadingNotes->text();
            return int(QDialog::Accepted);
        };
    }
    TDatasourcePage &Page() const { return main->DatasourcePage(); }
    QString Write(const char *aName, const QByteArray &aBytes) const {
        const QString path = environment.Root() + u'/' + QString::fromLatin1(aName);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(aBytes) != aBytes.size())
            ADD_FAILURE() << "cannot write " << path.toStdString();
        return path;
    }
    void Choose(const QString &aFile) {
        services.fFileNames.push_back(aFile);
        Page().btnFileChoose->click();
    }
    // Every column into an extra column of its own, which keeps the text as read.
    void ImportIntoExtraColumns() {
        TPreviewMapping &mapping = Page().Preview().Mapping();
        for (int c = 0; c < mapping.Count(); ++c)
            mapping.Assign(c, mapping.FindAvailable(QStringLiteral("IMPORT")));
        Page().btnImport->click();
    }
    // The rows of the address table in the order imported, each as the values
    // of the source's fields (by their names), line breaks kept.
    std::vector<QStringList> ImportedRows(const QStringList &aFields) const {
        QStringList columns;
        for (const QString &field : aFields)
            columns
                << QStringLiteral("replace(replace(ifnull(\"%1\", ''), char(13), '<CR>'), char(10), '<LF>')")
                       .arg(SqliteCli(
                           projectFile,
                           QStringLiteral("SELECT FLDNAME FROM FIELDS WHERE FLDMAPTO = '%1'").arg(field)));
        const QString out =
            SqliteCli(projectFile, QStringLiteral("SELECT %1 FROM TABLE01 ORDER BY _VT_ID_")
                                       .arg(columns.join(QStringLiteral(" || char(31) || "))));
        std::vector<QStringList> rows;
        for (const QString &line : out.split(u'\n'))
            rows.push_back(QString(line)
                               .replace(QStringLiteral("<CR>"), QStringLiteral("\r"))
                               .replace(QStringLiteral("<LF>"), QStringLiteral("\n"))
                               .split(QChar(31)));
        return rows;
    }
    QStringList LogLines() const {
        QStringList lines;
        TADEMessageServer *server = GetMessageServer();
        for (int i = 0; i < server->Count(); ++i)
            lines << server->GetItem(i)->Caption();
        return lines;
    }
};

// A value as a spreadsheet writes it: quoted only when it holds the
// delimiter, a quote or a line break, with its quotes doubled.
QString SpreadsheetValue(const QString &aValue) {
    if (!aValue.contains(u';') && !aValue.contains(u'"') && !aValue.contains(u'\r') &&
        !aValue.contains(u'\n'))
        return aValue;
    return u'"' + QString(aValue).replace(QStringLiteral("\""), QStringLiteral("\"\"")) + u'"';
}

const QStringList kFields = {"Kundennr", "Firma", "Straße", "PLZ", "Ort", "E-Mail"};

// A list of 400 addresses in which some companies and streets hold ";",
// line breaks and quotes, as most lists exported from a spreadsheet.
std::vector<QStringList> SpreadsheetRows() {
    const QStringList cities = {"Köln", "München", "Görlitz", "Düsseldorf", "Weißenfels"};
    std::vector<QStringList> rows;
    for (int i = 1; i <= 400; ++i) {
        QString company = QStringLiteral("Firma Nr. %1").arg(i);
        if (i % 15 == 0)
            company = QStringLiteral("Müller; Söhne GmbH");
        else if (i % 20 == 0)
            company = QStringLiteral("Bäckerei \"Brot & Mehr\"\r\nFiliale 2");
        else if (i % 25 == 0)
            company = QStringLiteral("Gasthof \"Zur Post\"; Inh. Maier");
        else if (i % 33 == 0)
            company = QStringLiteral("\"Zur Linde\" Gasthaus");
        const QString street = i % 40 == 0 ? QStringLiteral("Am Markt %1\r\nHinterhaus").arg(i)
                                           : QStringLiteral("Hauptstraße %1").arg(i);
        rows.push_back({QString::number(10000 + i), company, street,
                        QStringLiteral("%1").arg(1067 + i * 97, 5, 10, QChar(u'0')),
                        cities[i % cities.size()],
                        i % 7 == 0 ? QString() : QStringLiteral("info@firma%1.de").arg(i)});
    }
    return rows;
}

// A text of the test with the file put in for "%1".
QString WithFile(const char16_t *aText, const QString &aFile) {
    return aText ? QString::fromUtf16(aText).replace(QStringLiteral("%1"), aFile) : QString();
}

QByteArray SpreadsheetCsv(const std::vector<QStringList> &aRows) {
    QString text = kFields.join(u';') + QStringLiteral("\r\n");
    for (const QStringList &row : aRows) {
        QStringList values;
        for (const QString &value : row)
            values << SpreadsheetValue(value);
        text += values.join(u';') + QStringLiteral("\r\n");
    }
    return text.toUtf8(); // UTF-8 without a byte-order mark
}

TEST(SpreadsheetCsv, ImportedValueForValueWithTheProposedOptions) {
    Window window;
    const std::vector<QStringList> rows = SpreadsheetRows();
    window.Choose(window.Write("kunden.csv", SpreadsheetCsv(rows)));
    ASSERT_TRUE(window.Page().HasPreview()) << window.services.MessageTexts().join(u'\n').toStdString();
    EXPECT_EQ(window.proposed, (QStringList{";", "\"", "CR", "UTF8"}));
    EXPECT_TRUE(window.Page().labPreviewNotes->isHidden());

    window.ImportIntoExtraColumns();
    ASSERT_EQ(window.main->Wizard().ActivePage(), TWizardPageId::ImportFiles)
        << window.services.MessageTexts().join(u'\n').toStdString();
    EXPECT_TRUE(window.importNotes.isEmpty()) << window.importNotes.toStdString();
    const std::vector<QStringList> imported = window.ImportedRows(kFields);
    ASSERT_EQ(imported.size(), rows.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        EXPECT_EQ(imported[r], rows[r]) << "row " << r + 1;
}

TEST(SpreadsheetCsv, WhatCannotBeReadWholeIsToldBeforeTheImport) {
    struct Case {
        const char *name;
        QByteArray bytes;
        const char16_t *note;    // below the preview (%1: the file); none when it stays hidden
        bool preview;            // a preview is shown and can be imported
        const char16_t *message; // the error shown (%1: the file); none
    };
    const char16_t *irregular =
        u"2 Datensätze haben eine andere Anzahl von Werten als die 3 Felder (Zeilen 3, 4): "
        u"überzählige Werte werden nicht übernommen, fehlende Felder bleiben leer.";
    const char16_t *openQuote =
        u"Die Datei \"%1\" kann nicht gelesen werden: der Wert in Texterkennungszeichen, der in Zeile 3 "
        u"beginnt, wird bis zum Ende der Datei nicht geschlossen. Bitte prüfen Sie das "
        u"Texterkennungszeichen.";
    const char16_t *strayQualifier =
        u"1 Texterkennungszeichen innerhalb eines Werts in Texterkennungszeichen steht weder vor einem "
        u"Trennzeichen noch am Zeilenende (Zeilen 2–3): Es wurde als Teil des Werts gelesen, der dadurch "
        u"weitere Werte "
        u"oder Datensätze enthalten kann. Bitte prüfen Sie die Texterkennungszeichen.";
    const char16_t *binary =
        u"Die Datei \"%1\" ist keine Textdatei (sie enthält Nullbytes) und kann nicht importiert werden.";
    const char16_t *empty = u"Die Datei \"%1\" ist leer und kann nicht importiert werden.";
    const Case cases[] = {
        {"extra_and_missing_values", "Nr;Name;Ort\r\n1;Meier;Bonn\r\n2;Schulz;Köln;x\r\n3;Weiß\r\n",
         irregular, true, nullptr},
        {"stray_quote", "Nr;Name;Ort\r\n1;Meier;Bonn\r\n2;\"Zur Linde\" Gasthaus;Berlin\r\n", openQuote,
         false, openQuote},
        {"stray_opening_quote",
         "Nr;Name;Ort\r\n\"1;Meier;Bonn\r\n\"2\";\"Schulz\";\"Köln\"\r\n\"3\";\"Wagner\";\"Jena\"\r\n"
         "\"4\";\"Kurz\";\"Ulm\"\r\n",
         strayQualifier, true, nullptr},
        {"binary_file", QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR", 16), nullptr, false, binary},
        {"empty_file", "", nullptr, false, empty},
    };
    for (const Case &c : cases) {
        Window window;
        const QString file = window.Write("liste.csv", c.bytes);
        window.Choose(file);
        EXPECT_EQ(window.Page().HasPreview(), c.preview) << c.name;
        EXPECT_EQ(window.Page().btnImport->isEnabled(), c.preview) << c.name;
        EXPECT_EQ(window.Page().labPreviewNotes->isHidden() ? QString()
                                                            : window.Page().labPreviewNotes->text(),
                  WithFile(c.note, file))
            << c.name;
        EXPECT_EQ(window.services.MessageTexts(),
                  c.message ? QStringList{WithFile(c.message, file)} : QStringList())
            << c.name;
        if (!c.preview)
            continue;
        window.ImportIntoExtraColumns();
        EXPECT_EQ(SqliteCli(window.projectFile, QStringLiteral("SELECT COUNT(*) FROM TABLE01")),
                  QStringLiteral("3"))
            << c.name;
        EXPECT_EQ(window.importNotes, WithFile(c.note, file)) << c.name;
        if (c.note) {
            EXPECT_TRUE(window.LogLines().contains(WithFile(c.note, file))) << c.name;
        }
    }
}

// Mostly not Latin, so with few zero bytes, and without byte-order mark:
// recognised as UTF-16 in either byte order and imported value for value.
TEST(SpreadsheetCsv, Utf16WithoutMarkImportedValueForValue) {
    const QString text = QStringLiteral("Nr;Name;Ort\r\n1;Иванов;Москва\r\n2;Љубица Његош;Нови Сад\r\n"
                                        "3;王一郎 😀;北京\r\n");
    const std::vector<QStringList> rows = {
        {"1", "Иванов", "Москва"}, {"2", "Љубица Његош", "Нови Сад"}, {"3", "王一郎 😀", "北京"}};
    for (const auto encoding : {QStringEncoder::Utf16LE, QStringEncoder::Utf16BE}) {
        Window window;
        window.Choose(window.Write("utf16.csv", QStringEncoder(encoding)(text)));
        ASSERT_TRUE(window.Page().HasPreview()) << window.services.MessageTexts().join(u'\n').toStdString();
        EXPECT_EQ(window.proposed.value(3), QStringLiteral("UTF16"));
        window.ImportIntoExtraColumns();
        EXPECT_EQ(window.ImportedRows({"Nr", "Name", "Ort"}), rows);
    }
}

// A UTF-8 list whose second half another program appended in Windows-1252:
// proposed as UTF-8, every umlaut right in the preview and in the project,
// and the lines in Windows-1252 told below the preview, in the import dialog
// and in the message log.
TEST(SpreadsheetCsv, MixedEncodingsReadAsWrittenAndTold) {
    const QStringList names = {"Müller", "Schäfer", "Weiß", "Lüdinghausen", "Jürgen Größ"};
    std::vector<QStringList> rows;
    QByteArray bytes = "Nr;Name;Ort\r\n";
    for (int i = 1; i <= 60; ++i) {
        rows.push_back({QString::number(i), names[i % names.size()], names[(i + 3) % names.size()]});
        const QByteArray line = rows.back().join(u';').toUtf8() + "\r\n";
        bytes += i <= 30 ? line : TSingleByteCodePage::Find(1252)->Encode(QString::fromUtf8(line));
    }
    Window window;
    window.Choose(window.Write("gemischt.csv", bytes));
    ASSERT_TRUE(window.Page().HasPreview()) << window.services.MessageTexts().join(u'\n').toStdString();
    EXPECT_EQ(window.proposed.value(3), QStringLiteral("UTF8"));
    const QString note = QStringLiteral(
        "30 Zeilen enthalten Bytes, die kein UTF-8 sind (Zeilen 32, 33, 34, 35, 36, …): sie wurden als "
        "Zeichen in Windows-1252 gelesen. Bitte prüfen Sie dort die Umlaute und Sonderzeichen.");
    EXPECT_EQ(window.Page().labPreviewNotes->isHidden() ? QString() : window.Page().labPreviewNotes->text(),
              note);
    const TMemTable *preview = window.Page().PreviewData();
    ASSERT_EQ(preview->RecordCount(), int(rows.size()));
    for (int r = 0; r < preview->RecordCount(); ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(preview->Value(r, c), rows[size_t(r)][c]) << "preview row " << r + 1;

    window.ImportIntoExtraColumns();
    EXPECT_EQ(window.ImportedRows({"Nr", "Name", "Ort"}), rows);
    EXPECT_EQ(window.importNotes, note);
    EXPECT_TRUE(window.LogLines().contains(note)) << window.LogLines().join(u'\n').toStdString();
}

// The proposal read the stray quote as a qualifier; without one, the file reads.
TEST(SpreadsheetCsv, StrayQuoteMendedInTheOptionsDialog) {
    Window window;
    window.Choose(
        window.Write("linde.csv", "Nr;Name;Ort\r\n1;\"Zur Linde\" Gasthaus;Berlin\r\n2;Meier;Bonn\r\n"));
    ASSERT_FALSE(window.Page().HasPreview());
    ASSERT_FALSE(window.Page().btnFileConfig->isHidden());
    window.services.fDialogHandler = [](QDialog &aDialog) {
        if (auto *options = dynamic_cast<TFileConfigDlg *>(&aDialog))
            options->cbTextQualifier->setEditText(QString());
        return int(QDialog::Accepted);
    };
    window.Page().btnFileConfig->click();
    ASSERT_TRUE(window.Page().HasPreview());
    EXPECT_EQ(window.Page().PreviewData()->RecordCount(), 2);
    EXPECT_EQ(window.Page().PreviewData()->Value(0, 1), QStringLiteral("\"Zur Linde\" Gasthaus"));
    EXPECT_TRUE(window.Page().labPreviewNotes->isHidden());
}

} // namespace
