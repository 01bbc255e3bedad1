// The database sources of page 4.
#include "pages/datasource_page.h"

#include "preview/import_helper.h"
#include "streams/ade_base.h"

namespace {

// Each database entry point that has no empty value to return ends here. It throws EADEError with
// a German message saying that databases are not supported at present.
[[noreturn]] void NotSupported() {
    throw EADEError(QStringLiteral("Datenbank wird zur Zeit nicht unterstützt!"));
}

} // namespace

// No database importer exists here. DBImporter and NewDBImporter give null, and DBConnectionString
// gives an empty string.
TDBImportHelper *TDatasourcePage::DBImporter() const {
    return nullptr;
}

std::unique_ptr<TImportHelper> TDatasourcePage::NewDBImporter() const {
    return nullptr;
}

QString TDatasourcePage::DBConnectionString() const {
    return QString();
}

// This never returns normally, because NotSupported is [[noreturn]], so the function needs no
// return statement.
QString TDatasourcePage::QuotedTable(const QString &) const {
    NotSupported();
}

void TDatasourcePage::OpenAccessFile(const QString &) {
    NotSupported();
}

void TDatasourcePage::ConnectClicked() {
    NotSupported();
}

void TDatasourcePage::TablePreviewClicked() {
    NotSupported();
}
