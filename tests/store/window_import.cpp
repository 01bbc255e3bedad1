/*
 * Runs an import through a fresh stream inside one project transaction. ImportData fills in the
 * import id, and then one FIELDS row per field that takes part records the mapping under that id.
 * Any exception, including a refused import, rolls back both and is rethrown.
 */
#include "window_import.h"

#include "import/vt_import_fields.h"
#include "project/dedup_database.h"
#include "statements/bound_query.h"
#include "streams/import_format.h"
#include "streams/import_stream.h"

#include <QFileInfo>

#include <stdexcept>

int ImportAsTheWindowDoes(TDedupDatabase &aProject, const QString &aFile, const QString &aDescriptor,
                          const TvtImportFields &aFields, TImportMode aMode) {
    std::unique_ptr<TImportStream> stream = CreateImportStream(aFile);
    // The stream is opened before the transaction starts, so a failing Open leaves no transaction
    // open.
    stream->Open(aDescriptor);
    int importID = 0, counter = 0;
    aProject.StartTransaction();
    try {
        // A false return becomes an exception, so a refused import takes the same rollback path as
        // an error.
        if (!aProject.ImportData(QFileInfo(aFile).fileName(), QStringLiteral("FILE: ") + aFile, importID,
                                 aFields, *stream, aMode, 2, QStringLiteral("A"), counter, {}, 617))
            throw std::runtime_error("Der Import wurde abgebrochen!");
        for (int i = 0; i < aFields.Count(); ++i) {
            const TvtImportField &field = *aFields.Items(i);
            if (field.TakesPart())
                ExecuteBound(
                    aProject.Connection(),
                    QStringLiteral("INSERT INTO FIELDS(FLDPROJECTID, FLDIMPORTID, FLDTABLENAME, FLDNAME, "
                                   "FLDMAPTO, FLDDISPLAYLABEL) VALUES (-1, ?, 'TABLE01', ?, ?, ?)"),
                    {importID, field.TableField(), field.ImportField(), field.DisplayLabel()});
        }
        aProject.Commit();
    } catch (...) {
        aProject.Rollback();
        throw;
    }
    return importID;
}
