// Export of results: the net list, the duplicates, the groups or every
// address, streamed row by row from the address table into an export stream.

#include "project/dedup_database.h"

#include "connection/sqlite3_custom_obj.h"
#include "connection/sqlite3_exception.h"
#include "connection/sqlite_api.h"
#include "datasets/sqlite3_row.h"
#include "datasets/sqlite_mem_dataset.h"
#include "import/vt_import_fields.h"
#include "project/project_columns.h"
#include "results/export_query_rows.h"
#include "results/export_range_readers.h"
#include "results/export_writer_thread.h"
#include "statements/bound_query.h"
#include "streams/ade_base.h"
#include "streams/export_stream.h"
#include "text/german_number.h"

#include <QFileInfo>
#include <QSet>

#include <optional>
#include <thread>

using SQLite3Datasets::TField;
using EF = uDedubDatabase::TExportField;

namespace {

const QString kNoExportFields = QStringLiteral("Keine Exportfelder angegeben!");

// The statement's own columns after the chosen ones: the address id, the head
// id and the head's key, import name and priority.
const QString kHeadInfo =
    QStringLiteral(", T1.[_VT_ID_] AS ID, T1.[_VT_DUBHEADID_], T2.[_VT_IMPORTKEY_] AS KOPFDUBLETTE, "
                   "IMPORTS.[IMPIMPORTNAME] AS KOPFTABELLE, T2.[_VT_PRIO_] AS KOPFPRIO");
const QString kHeadJoin =
    QStringLiteral(" FROM TABLE01 AS T1 LEFT JOIN TABLE01 AS T2 ON (T1.[_VT_DUBHEADID_] = T2.[_VT_ID_]) "
                   "LEFT JOIN IMPORTS ON (T2.[_VT_IMPORTID_] = IMPORTS.[IMPID])");
const QString kGroup = QStringLiteral(
    "(CASE WHEN (T1.[_VT_HASDUPLICATES_] = 1) THEN T1.[_VT_ID_] ELSE T1.[_VT_DUBHEADID_] END)");

// A mapped column under its own name, with the name quoted so that no name
// from the field map can end the identifier. An address attribute is written
// as imported, from the column that keeps that text: the cleaned one lacks
// the house number the import split off, leading punctuation and texts such
// as "k.A.". Rows without that text (imported before it was kept) give the
// cleaned one, read as text: older files declare some of these columns
// INTEGER.
QString SourceColumn(const QString &aName) {
    const QString quoted = TSQLite3CustomObj::QuoteName(aName);
    const QString imported = ImportedTextColumn(aName);
    if (imported.isEmpty())
        return QStringLiteral("T1.%1 AS %1").arg(quoted);
    return QStringLiteral("COALESCE(T1.%1, CAST(T1.%2 AS TEXT)) AS %2")
        .arg(TSQLite3CustomObj::QuoteName(imported), quoted);
}

// Two source columns of one name (a header "Name;Name") would give one header
// name twice: the later ones get "_2", "_3" and on, so each column stays
// apart in the file.
void MakeHeaderNamesDistinct(TExportStream &aStream) {
    QSet<QString> used;
    for (int i = 0; i < aStream.FieldCount(); ++i) {
        TExportField *field = aStream.GetField(i);
        if (field->Ignore() || field->AliasLabel().isEmpty())
            continue;
        const QString name = field->AliasLabel();
        QString distinct = name;
        for (int n = 2; used.contains(distinct.toLower()); ++n)
            distinct = name + u'_' + QString::number(n);
        used.insert(distinct.toLower());
        if (distinct != name)
            field->SetAliasLabel(distinct);
    }
}

// Readers of id ranges on connections of their own, where they read exactly
// the rows of the one statement: the connection has no changes of its own
// pending, the id is the table's row id, and the rows are ordered by it.
std::unique_ptr<TExportRangeReaders> RangeReaders(TSQLite3Database &aConnection, const QString &aSQL,
                                                  const QVariantList &aParams, const TExportQueryRows &aRows,
                                                  std::shared_ptr<const TExportColumns> aNames) {
    const int readers = std::min(4, int(std::thread::hardware_concurrency()) - 2);
    if (aSQL.isEmpty() || readers < 2 || aConnection.InTransaction() ||
        !QFileInfo(aConnection.Filename()).isFile())
        return nullptr;
    const std::unique_ptr<TSQLiteMemDataset> key = RunBoundQuery(
        aConnection,
        QStringLiteral("SELECT (SELECT COUNT(*) FROM pragma_table_info('TABLE01') WHERE pk > 0), "
                       "(SELECT COUNT(*) FROM pragma_table_info('TABLE01') WHERE pk = 1 AND "
                       "name = '_VT_ID_' COLLATE NOCASE AND type = 'INTEGER' COLLATE NOCASE), "
                       "(SELECT MIN(_VT_ID_) FROM TABLE01), (SELECT MAX(_VT_ID_) FROM TABLE01)"),
        {});
    if (key->Fields(0).AsInteger() != 1 || key->Fields(1).AsInteger() != 1 || key->Fields(2).IsNull() ||
        key->Fields(3).IsNull())
        return nullptr;
    return std::make_unique<TExportRangeReaders>(
        aConnection.Api(),
        TExportRangeReaders::TStatement{aConnection.Filename(), aSQL, aParams, aRows.ColumnReads(),
                                        aRows.StoredAsUtf16(), std::move(aNames)},
        key->Fields(2).AsInteger(), key->Fields(3).AsInteger(), readers);
}

} // namespace

struct TDedupDatabase::TExportStatement {
    QString SQL;
    QVariantList Params;
    // The rows of a range of address ids, the first and the last id bound
    // after Params; empty when the rows are not ordered by the id.
    QString RangeSQL;

    // The statement of a mode over the column list; aImportCondition (with its
    // values in aImportParams) restricts the rows to some imports when not empty.
    TExportStatement(TExportMode aMode, const QString &aColumns, const QString &aImportCondition,
                     const QVariantList &aImportParams)
        : Params(aImportParams) {
        QStringList conditions;
        // The rows in the order of the address table, read in that order: the
        // conditions on T1 are written so that the index on the head id serves
        // only the joins to T2.
        QString order = QStringLiteral(" ORDER BY T1.[_VT_ID_]");
        switch (aMode) {
        case TExportMode::emAll:
            SQL = QStringLiteral("SELECT ") + aColumns + kHeadInfo + kHeadJoin;
            break;
        case TExportMode::emAllWithoutDublicates:
            SQL = QStringLiteral("SELECT ") + aColumns +
                  QStringLiteral(", T1.[_VT_DUBHEADID_] FROM TABLE01 AS T1 LEFT JOIN TABLE01 AS T2 ON "
                                 "((T1.[_VT_ID_] = T2.[_VT_DUBHEADID_]) AND (T1.[_VT_TABLEID_] = 'A') AND "
                                 "(T2.[_VT_TABLEID_] = 'B'))");
            conditions << QStringLiteral("(IFNULL(T1.[_VT_DUBHEADID_], 0) = 0)")
                       << QStringLiteral("(T1.[_VT_TABLEID_] = 'A')")
                       << QStringLiteral("(T2.[_VT_ID_] IS NULL)");
            break;
        case TExportMode::emDublicatesOnly:
            SQL = QStringLiteral("SELECT ") + aColumns + kHeadInfo +
                  QStringLiteral(
                      " FROM TABLE01 AS T1 INNER JOIN TABLE01 AS T2 ON (T1.[_VT_DUBHEADID_] = T2.[_VT_ID_]) "
                      "LEFT JOIN IMPORTS ON (T2.[_VT_IMPORTID_] = IMPORTS.[IMPID])");
            conditions << QStringLiteral("(T1.[_VT_DUBHEADID_] > 0)");
            break;
        case TExportMode::emDubAndHeadOnly:
            SQL = QStringLiteral("SELECT ") + aColumns + kHeadInfo + QStringLiteral(", ") + kGroup +
                  QStringLiteral(" AS GRUPPE") + kHeadJoin;
            conditions << QStringLiteral("(((T1.[_VT_DUBHEADID_] > 0) AND (T2.[_VT_ID_] IS NOT NULL)) OR "
                                         "(T1.[_VT_HASDUPLICATES_] = 1))");
            // The id last makes the order of rows of equal priority fixed.
            order = QStringLiteral(" ORDER BY ") + kGroup + QStringLiteral(", T1.[_VT_PRIO_], T1.[_VT_ID_]");
            break;
        default:
            throw EADEError(QStringLiteral("Unbekannte Exportart %1").arg(int(aMode)));
        }
        if (!aImportCondition.isEmpty())
            conditions << aImportCondition;
        const QString select = SQL;
        if (!conditions.isEmpty())
            SQL += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));
        SQL += order;
        if (aMode != TExportMode::emDubAndHeadOnly)
            RangeSQL = select + QStringLiteral(" WHERE ") +
                       (conditions + QStringList{QStringLiteral("(T1.[_VT_ID_] BETWEEN ? AND ?)")})
                           .join(QStringLiteral(" AND ")) +
                       order;
    }
};

void TDedupDatabase::ResetExportFigures() {
    fStartTime = QDateTime::currentDateTime();
    fEndTime = QDateTime();
    fRecordsPerSecond = fRecordsImported = fRecordCount = 0;
    fCanceled = false;
}

std::unique_ptr<TSQLiteMemDataset> TDedupDatabase::LoadExportFieldMap(int aExportImport) {
    // Rows without an import id (none, empty or 0) come from older versions
    // and belong to every import, as in the preview.
    QString sql = QStringLiteral(
        "SELECT DISTINCT FIELDS.* FROM FIELDS INNER JOIN IMPORTS ON ((FIELDS.FLDIMPORTID = IMPORTS.IMPID) OR "
        "(IFNULL(FIELDS.FLDIMPORTID, '') IN ('', 0))) ");
    QVariantList params;
    if (aExportImport > 0) {
        sql += QStringLiteral("WHERE ([IMPORTS].[IMPID] = ?) ");
        params << aExportImport;
    }
    return RunBoundQuery(Connection(), sql + QStringLiteral("ORDER BY FLDID"), params);
}

bool TDedupDatabase::HasExportFields(int aExportImport) {
    if (!Connected())
        return false;
    return !LoadExportFieldMap(aExportImport)->IsEmpty();
}

bool TDedupDatabase::WriteExportRows(TExportStream &aExportTo, const TExportStatement &aStatement,
                                     int &aCounter, const std::function<void(TExportStream &)> &aNameColumns,
                                     const TADEIdleNotify &aIdle, int aIdleCounter) {
    // The index only speeds the export up: a project that cannot take it
    // now (write-protected, full, held by another program) is read without it.
    try {
        EnsureDubHeadIndex();
    } catch (const ESQLite3Error &e) {
        switch (e.ErrorCode() & 0xFF) {
        case SQLITE_READONLY:
        case SQLITE_CANTOPEN:
        case SQLITE_FULL:
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
        case SQLITE_PERM:
            break;
        default:
            throw;
        }
    }
    LogMessage(QStringLiteral("Ermittle zu exportierende Adressen"));
    // Texts stored in UTF-16 as this machine orders it are copied as they are.
    const bool utf16 =
        QSysInfo::ByteOrder == QSysInfo::LittleEndian &&
        RunBoundQuery(Connection(), QStringLiteral("PRAGMA encoding"), {})->Fields(0).AsString() ==
            QLatin1String("UTF-16le");
    TSQLite3Row rows(nullptr, Connection(), aStatement.SQL, aStatement.Params);
    TExportQueryRows data(rows, utf16);
    if (data.Eof()) {
        fEndTime = QDateTime::currentDateTime();
        return true;
    }
    aExportTo.Prepare(&data);
    aNameColumns(aExportTo);

    const int every = std::max(1, aIdleCounter);
    auto progress = [&]() {
        const qint64 seconds = fStartTime.secsTo(QDateTime::currentDateTime());
        if (seconds >= 5)
            fRecordsPerSecond = int(aCounter / seconds);
        return aIdle(this, aCounter, -1, nullptr);
    };
    // What the file could not take as given is never left unsaid.
    auto logWarnings = [&]() {
        for (const QString &warning : aExportTo.Warnings())
            LogMessage(warning);
    };
    // A cancel keeps the whole rows written so far and says how many they are.
    auto cancelled = [&]() {
        logWarnings();
        LogMessage(QStringLiteral("Export abgebrochen, %1 Adressen geschrieben")
                       .arg(FormatGroupedInteger(aCounter)));
        return false;
    };
    aCounter = 0;
    // A stream that can write on a thread of its own does so while this one
    // reads the rows; a row counts once handed over, and a cancel still
    // waits until each row handed over is written.
    std::optional<TExportWriterThread> writer;
    if (aExportTo.WritesOnAnyThread())
        writer.emplace(aExportTo, data);
    std::unique_ptr<TExportRangeReaders> ranges;
    if (writer)
        ranges = RangeReaders(Connection(), aStatement.RangeSQL, aStatement.Params, data, writer->Columns());
    // Between two progress calls the rows are read under the connection's
    // lock, so that each value read only re-enters it.
    std::optional<TSQLiteConnectionLock> lock;
    auto stopped = [&]() {
        lock.reset();
        if (writer)
            writer->Finish();
        return cancelled();
    };
    // Every row handed over is written; the last progress call may still cancel.
    auto finished = [&]() {
        lock.reset();
        if (writer)
            writer->Finish();
        if (aIdle && !progress())
            return cancelled();
        logWarnings();
        fEndTime = QDateTime::currentDateTime();
        return true;
    };
    // The rows of the ranges count as the rows of the query would: a progress
    // call after each aIdleCounter rows but the last, a cancel keeping the
    // rows before it.
    bool progressDue = false;
    while (ranges) {
        std::unique_ptr<TExportRowBatch> batch = ranges->Take();
        if (!batch) {
            ranges.reset();
            return finished();
        }
        const int count = batch->RowCount();
        int handed = 0;
        bool stop = false;
        while (handed < count) {
            if (progressDue) {
                progressDue = false;
                stop = !progress();
            }
            if (stop || fCanceled) {
                stop = true;
                break;
            }
            const int take = aIdle ? std::min(count - handed, every - aCounter % every) : count - handed;
            handed += take;
            aCounter += take;
            progressDue = aIdle && aCounter % every == 0;
        }
        batch->Truncate(handed);
        if (handed > 0)
            writer->Add(std::move(batch));
        if (stop) {
            ranges.reset();
            writer->Finish();
            return cancelled();
        }
    }
    for (;;) {
        if (fCanceled)
            return stopped();
        if (writer) {
            if (!lock)
                lock.emplace(Connection().Api(), Connection().Handle());
            writer->Add();
        } else {
            aExportTo.WriteRecord(&data);
        }
        ++aCounter;
        data.Next();
        if (data.Eof())
            break;
        if (aIdle && aCounter % every == 0) {
            lock.reset();
            if (!progress())
                return stopped();
        }
    }
    return finished();
}

bool TDedupDatabase::ExportData(TExportStream *aExportTo, int aImportID, int &aCounter, TExportMode aMode,
                                uDedubDatabase::TExportFields aExportFields, int aExportImport,
                                const TADEIdleNotify &aIdle, int aIdleCounter) {
    ResetExportFigures();
    TWaitDialogScope wait(*this);
    const std::unique_ptr<TSQLiteMemDataset> fieldMap = LoadExportFieldMap(aExportImport);
    const TField &fldName = fieldMap->FieldByName(QStringLiteral("FLDNAME"));
    const TField &fldImport = fieldMap->FieldByName(QStringLiteral("FLDIMPORTID"));
    const TField &fldMapTo = fieldMap->FieldByName(QStringLiteral("FLDMAPTO"));
    const TField &fldLabel = fieldMap->FieldByName(QStringLiteral("FLDDISPLAYLABEL"));

    QStringList names;
    for (fieldMap->First(); !fieldMap->Eof(); fieldMap->Next())
        if (!std::any_of(names.cbegin(), names.cend(),
                         [&](const QString &aName) { return SameText(aName, fldName.AsString()); }))
            names << fldName.AsString();
    // Without mapped columns the rows would carry only ids: refused before
    // anything reaches the stream.
    if (names.isEmpty())
        throw EADEError(kNoExportFields);

    QString columns = aExportFields.testFlag(EF::efInternalID) ? QStringLiteral("T1._VT_ID_") : QString();
    for (const QString &name : std::as_const(names))
        columns = JoinWithComma(columns, SourceColumn(name));
    if (aExportFields.testFlag(EF::efGEO))
        columns += QStringLiteral(", T1._VT_GEOLONGTITUDE_, T1._VT_GEOLATITUDE_");
    if (aExportFields.testFlag(EF::efHasDub))
        columns += QStringLiteral(", T1._VT_HASDUPLICATES_");
    if (aExportFields.testFlag(EF::efAge))
        columns += QStringLiteral(", T1._VT_INTAVGBYear_");
    // A text, also where an older file declares the column INTEGER.
    if (aExportFields.testFlag(EF::efEthno))
        columns += QStringLiteral(", CAST(T1._VT_INTETHNO_ AS TEXT) AS _VT_INTETHNO_");

    QString condition;
    QVariantList params;
    if (aExportImport > 0) {
        condition = QStringLiteral("([T1].[_VT_IMPORTID_] = ?)");
        params << aExportImport;
    }
    const TExportStatement statement(aMode, columns, condition, params);

    auto nameColumns = [&](TExportStream &aStream) {
        if (aStream.FindField(QStringLiteral("_VT_DUBHEADID_")))
            aStream.FieldByName(QStringLiteral("_VT_DUBHEADID_"))->SetIgnore(true);
        for (int i = 0; i < aStream.FieldCount(); ++i) {
            TExportField *field = aStream.GetField(i);
            for (fieldMap->First(); !fieldMap->Eof(); fieldMap->Next()) {
                const qint64 rowImport = fldImport.AsInteger(); // 0 for every import
                if (aImportID >= 1 && rowImport != 0 && rowImport != aImportID)
                    continue;
                if (!SameText(fldName.AsString(), field->Fieldname()))
                    continue;
                field->SetAliasLabel(fldMapTo.AsString().isEmpty() ? fldLabel.AsString()
                                                                   : fldMapTo.AsString());
                break;
            }
        }
        auto show = [&](const char *aColumn, const char *aAlias) {
            TExportField *field = aStream.FieldByName(QLatin1String(aColumn));
            field->SetAliasLabel(QLatin1String(aAlias));
            field->SetIgnore(false);
            return field;
        };
        if (aExportFields.testFlag(EF::efInternalID)) {
            show("_VT_ID_", "Interne_ID");
            if (aMode != TExportMode::emAllWithoutDublicates)
                show("_VT_DUBHEADID_", "Interne_Kopf_ID")->SetExportZeroAsNull(true);
        }
        if (aExportFields.testFlag(EF::efGEO)) {
            show("_VT_GEOLONGTITUDE_", "Longtitude");
            show("_VT_GEOLATITUDE_", "Latitude");
        }
        if (aExportFields.testFlag(EF::efHasDub))
            show("_VT_HASDUPLICATES_", "IstKopfdublette");
        if (aExportFields.testFlag(EF::efAge))
            show("_VT_INTAVGBYear_", "Geburtsjahr");
        if (aExportFields.testFlag(EF::efEthno))
            show("_VT_INTETHNO_", "Ethno");
        if (aMode == TExportMode::emDubAndHeadOnly && aStream.FindField(QStringLiteral("GRUPPE")))
            aStream.FieldByName(QStringLiteral("GRUPPE"))->SetIgnore(false);
        MakeHeaderNamesDistinct(aStream);
    };
    return WriteExportRows(*aExportTo, statement, aCounter, nameColumns, aIdle, aIdleCounter);
}

bool TDedupDatabase::ExportData(const TvtImportFields &aImportFields, TExportStream *aExportTo, int &aCounter,
                                const QList<int> &aImportIDs, TExportMode aMode, const TADEIdleNotify &aIdle,
                                int aIdleCounter) {
    ResetExportFigures();
    // A mapping without a column of the address table (the ignore target) has
    // nothing to export.
    QList<const TvtImportField *> mappings;
    for (int i = 0; i < aImportFields.Count(); ++i)
        if (aImportFields.Items(i)->TakesPart())
            mappings << aImportFields.Items(i);
    if (mappings.isEmpty()) {
        LogMessage(kNoExportFields);
        return false;
    }
    QString columns;
    for (const TvtImportField *mapping : std::as_const(mappings))
        columns = JoinWithComma(columns, SourceColumn(mapping->TableField()));
    QString condition;
    QVariantList params;
    if (!aImportIDs.isEmpty()) {
        QStringList marks;
        for (int id : aImportIDs) {
            marks << QStringLiteral("?");
            params << id;
        }
        condition = QStringLiteral("([T1].[_VT_IMPORTID_] IN (%1))").arg(marks.join(QStringLiteral(", ")));
    }
    const TExportStatement statement(aMode, columns, condition, params);
    auto nameColumns = [&](TExportStream &aStream) {
        for (const TvtImportField *mapping : std::as_const(mappings))
            aStream.FieldByName(mapping->TableField())
                ->SetAliasLabel(mapping->DisplayLabel().isEmpty() ? mapping->ImportField()
                                                                  : mapping->DisplayLabel());
        MakeHeaderNamesDistinct(aStream);
    };
    return WriteExportRows(*aExportTo, statement, aCounter, nameColumns, aIdle, aIdleCounter);
}
