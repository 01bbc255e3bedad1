// The database sources of page 4: connecting, choosing a table, previewing it.
#include "sources/datasource_page.h"

#include "common/ade_data_preview.h"
#include "database/ado_database.h"
#include "database/connection_string.h"
#include "database/database_prompts.h"
#include "preview/db_import_helper.h"
#include "preview/source_texts.h"
#include "shell/host.h"
#include "sources/select_tables_dlg.h"
#include "sources/sql_server_config_dlg.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QStackedWidget>

// Returns null when there is no importer or when it is a file source.
TDBImportHelper *TDatasourcePage::DBImporter() const {
    return dynamic_cast<TDBImportHelper *>(fImporter.get());
}

std::unique_ptr<TImportHelper> TDatasourcePage::NewDBImporter() const {
    return std::make_unique<TDBImportHelper>();
}

QString TDatasourcePage::DBConnectionString() const {
    return DBImporter() ? DBImporter()->ConnectionString() : QString();
}

QString TDatasourcePage::AllRowsSQL(const QString &aTable) const {
    // Without a database source there is no statement to build, so the user is asked to choose a
    // source.
    if (!DBImporter())
        throw EADEError(QStringLiteral("Bitte wählen Sie zuerst eine Datenquelle aus."));
    return DBImporter()->GetAllSQL(aTable);
}

void TDatasourcePage::OpenAccessFile(const QString &aFilename) {
    {
        // Blocked, so the toggled handler does not queue SourceKindClicked. It is called directly
        // on the next line instead.
        const QSignalBlocker quiet(rbDBImport);
        rbDBImport->setChecked(true);
    }
    SourceKindClicked();
    const QString connection = AccessConnectionString(aFilename);
    // The radio switch above already created a database importer, which this index change may
    // replace again by way of dropConnection. The importer is only dereferenced after this line
    // for that reason.
    cbDatabaseType->setCurrentIndex(0);
    // The edit shows the string without its password, while Connect below receives the full one.
    editDBConString->setText(RemovePassword(connection));
    DBImporter()->Connect(QStringLiteral("ADO:") + connection, false);
    TablePreviewClicked();
    // As after a connect: the table names the import.
    editImportname->setText(editImpTable->text());
}

void TDatasourcePage::DatabaseTypeChanged(int aType) {
    // Guards against -1, which a combo box reports when it has no current item.
    if (aType < 0 || aType >= int(fConnectionTexts.size()))
        return;
    // Example: ADO is shown with text "X" and MySQL is chosen. Slot 0 keeps "X", and the edit
    // shows slot 1.
    fConnectionTexts[size_t(fShownType)] = editDBConString->text();
    fShownType = aType;
    editDBConString->setText(fConnectionTexts[size_t(aType)]);
}

void TDatasourcePage::ConnectClicked() {
    TDBImportHelper *source = DBImporter();
    if (!source)
        return;
    // Index 0 is ADO. Any other type is edited with the SQL Server dialog.
    const bool ado = cbDatabaseType->currentIndex() == 0;
    const QString connection =
        ado ? PromptADOConnectionString(editDBConString->text())
            : EditSQLServerConnection(&Host().Window(), Host().Services(), editDBConString->text());
    // An empty answer means the dialog was cancelled, and the old connection stays untouched.
    if (connection.isEmpty())
        return;
    // Another connection is another source.
    ClearPreview();
    editImpTable->clear();
    // The type's display text prefixes the string, for example "MySQL:" followed by the
    // connection, so the helper knows the kind.
    source->Connect(cbDatabaseType->currentText() + u':' + connection, true);
    editDBConString->setText(RemovePassword(connection));
    TablePreviewClicked();
    editImportname->setText(editImpTable->text());
}

void TDatasourcePage::TablePreviewClicked() {
    TDBImportHelper *source = DBImporter();
    // There is nothing to connect or list without a database source and a connection text.
    if (!source || editDBConString->text().trimmed().isEmpty())
        return;
    // A typed connection text has not been connected yet: it is, before any table is read.
    if (!source->Database())
        source->Connect(cbDatabaseType->currentText() + u':' + editDBConString->text().trimmed(), true);
    QStringList tables;
    source->GetTables(tables);
    QString table = editImpTable->text();
    TSelectTables dialog(&Host().Window());
    if (!dialog.ShowDialog(Host().Services(), tables, table))
        return;
    // The same table again keeps its preview and the mapping made on it.
    if (HasPreview() && table.compare(editImpTable->text(), Qt::CaseInsensitive) == 0)
        return;
    ClearPreview();
    editImpTable->setText(table);
    if (source->Stream()) {
        // The preview statement asks for the first 500 rows of the chosen table.
        ShowPreview(*source->Stream(), source->GetTopSQL(500, table, QString()));
        Host().UpdatePageButtons(TWizardPageId::Datasource);
    }
}
