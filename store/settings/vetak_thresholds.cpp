#include "settings/vetak_thresholds.h"

#include "connection/sqlite3_database.h"
#include "connection/sqlite_transaction.h"
#include "statements/sqlite3_command.h"
#include "statements/sqlite3_resultset.h"

#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <functional>

namespace {

struct TBuiltIn {
    int id;
    int values[TThresholdColumn::tvCount];
};

// Highest, middle and lowest precision.
constexpr TBuiltIn kBuiltIns[] = {
    {-1, {75, 80, 85, 85, 80, 50, 75, 80, 55, 90}},
    {-2, {65, 80, 80, 85, 75, 30, 70, 75, 80, 86}},
    {-3, {55, 80, 75, 85, 75, 25, 55, 55, 55, 84}},
};

// Runs one statement with its parameters bound in order (texts as texts, all
// else as integers); rows changed.
int Run(TSQLite3Database &aDatabase, const QString &aSQL, const QVariantList &aValues) {
    TSQLite3Command command(aDatabase);
    command.Prepare(aSQL);
    for (int i = 0; i < aValues.size(); ++i) {
        const QVariant &value = aValues[i];
        if (value.typeId() == QMetaType::QString)
            command.Params(i).SetAsString(value.toString());
        else
            command.Params(i).SetAsInteger(value.toLongLong());
    }
    return command.Execute();
}

QString DetailColumnList() {
    QStringList columns;
    for (int v = 0; v < TThresholdColumn::tvCount; ++v)
        columns << QLatin1String(TThresholdColumn::DetailColumn(TThresholdColumn::TValue(v)));
    return columns.join(QStringLiteral(", "));
}

QVariantList DetailValues(const TThresholdColumn &aColumn) {
    QVariantList values;
    for (int v = 0; v < TThresholdColumn::tvCount; ++v)
        values << aColumn.Value(TThresholdColumn::TValue(v));
    return values;
}

} // namespace

TvetakThresholds::TvetakThresholds() {
    for (const TBuiltIn &builtIn : kBuiltIns) {
        TThresholdMatrix *matrix = AddThreshold(false, builtIn.id, QString());
        TThresholdColumn *column = matrix->AddColumn();
        for (int v = 0; v < TThresholdColumn::tvCount; ++v)
            column->fValues[v] = builtIn.values[v];
        column->fModified = false;
    }
}

void TvetakThresholds::Clear() {
    // Every own matrix goes, also one marked deleted (and so invisible) but not
    // yet saved: a load would otherwise list its stored row a second time.
    std::erase_if(fThresholds, [](const auto &m) { return m->ID() >= 0; });
}

TThresholdMatrix *TvetakThresholds::AddThreshold(bool aVisible, int aID, const QString &aLabel) {
    fThresholds.push_back(std::make_unique<TThresholdMatrix>(aVisible, aID, aLabel));
    return fThresholds.back().get();
}

TThresholdMatrix *TvetakThresholds::ThresholdsByID(int aID) const {
    const auto it =
        std::find_if(fThresholds.begin(), fThresholds.end(), [aID](const auto &m) { return m->ID() == aID; });
    return it == fThresholds.end() ? nullptr : it->get();
}

bool TvetakThresholds::Modified() const {
    return std::any_of(fThresholds.begin(), fThresholds.end(),
                       [](const auto &m) { return m->ID() >= 0 && (m->Modified() || m->Deleted()); });
}

bool TvetakThresholds::LoadFromDatabase(TSQLite3Database &aDatabase) {
    Clear();
    bool found = false;
    // In id order, so matrices and their columns come back in the order they
    // were saved in (column 0 gives the minimum similarity).
    std::unique_ptr<TSQLite3Resultset> headers =
        aDatabase.RunQuery(QStringLiteral("SELECT SMHID, SMHLABEL FROM SIMMATRIXHEADER ORDER BY SMHID"));
    for (; headers && !headers->Eof(); headers->Next()) {
        found = true;
        AddThreshold(true, int(headers->Fields(0).AsInteger()), headers->Fields(1).AsString());
    }
    headers.reset();
    std::unique_ptr<TSQLite3Resultset> details =
        aDatabase.RunQuery(QStringLiteral("SELECT SMDID, SMDHEADERID, %1 FROM SIMMATRIXDETAIL ORDER BY SMDID")
                               .arg(DetailColumnList()));
    for (; details && !details->Eof(); details->Next()) {
        // Rows of a header that no longer exists are left out.
        TThresholdMatrix *matrix = ThresholdsByID(int(details->Fields(1).AsInteger()));
        if (!matrix || matrix->ID() <= 0)
            continue;
        matrix->AddColumn()->LoadFromDataset(*details);
    }
    return found;
}

void TvetakThresholds::SaveToDatabase(TSQLite3Database &aDatabase) {
    // First to last, so that new matrices and columns get ids in list order.
    for (std::size_t i = 0; i < fThresholds.size();) {
        TThresholdMatrix &matrix = *fThresholds[i];
        if (matrix.ID() >= 0 && (matrix.Modified() || matrix.Deleted()) && SaveMatrix(aDatabase, matrix))
            fThresholds.erase(fThresholds.begin() + std::ptrdiff_t(i));
        else
            ++i;
    }
}

bool TvetakThresholds::SaveMatrix(TSQLite3Database &aDatabase, TThresholdMatrix &aMatrix) {
    // Ids and marks change in memory only once the transaction is committed,
    // so a failed save leaves the matrix as it was and can be repeated.
    std::vector<std::function<void()>> afterCommit;
    bool removed = false;
    TSQLiteTransaction transaction(aDatabase);
    {
        qint64 id = aMatrix.ID();
        const QString label = aMatrix.DisplayLabel();
        bool write = true;
        if (aMatrix.Deleted()) {
            if (id > 0) {
                Run(aDatabase, QStringLiteral("DELETE FROM SIMMATRIXDETAIL WHERE SMDHEADERID = :ID"), {id});
                Run(aDatabase, QStringLiteral("DELETE FROM SIMMATRIXHEADER WHERE SMHID = :ID"), {id});
            }
            removed = true;
            write = false;
        } else if (id != 0) {
            // A header deleted elsewhere: nothing is written, the matrix stays modified.
            write =
                Run(aDatabase,
                    QStringLiteral(
                        "UPDATE SIMMATRIXHEADER SET SMHNAME = :NAME, SMHLABEL = :LABEL WHERE SMHID = :ID"),
                    {label, label, id}) == 1;
        } else {
            Run(aDatabase,
                QStringLiteral("INSERT INTO SIMMATRIXHEADER(SMHNAME, SMHLABEL) VALUES (:NAME, :LABEL)"),
                {label, label});
            id = aDatabase.LastInsertRowID();
        }
        if (write) {
            const bool isNew = aMatrix.ID() == 0;
            afterCommit.push_back([&aMatrix, id] {
                aMatrix.fID = int(id);
                aMatrix.fModified = false;
            });
            const QString insert =
                QStringLiteral("INSERT INTO SIMMATRIXDETAIL(SMDHEADERID, %1) VALUES (?%2)")
                    .arg(DetailColumnList(), QStringLiteral(", ?").repeated(TThresholdColumn::tvCount));
            QStringList assignments;
            for (int v = 0; v < TThresholdColumn::tvCount; ++v)
                assignments << QLatin1String(TThresholdColumn::DetailColumn(TThresholdColumn::TValue(v))) +
                                   QStringLiteral(" = ?");
            const QString update =
                QStringLiteral("UPDATE SIMMATRIXDETAIL SET %1 WHERE SMDID = ? AND SMDHEADERID = ?")
                    .arg(assignments.join(QStringLiteral(", ")));
            for (const auto &column : aMatrix.fColumns) {
                TThresholdColumn *c = column.get();
                if (!isNew && !c->Modified())
                    continue;
                if (c->ID() > 0 && !isNew) {
                    // Only a row of this matrix: never another matrix's.
                    if (c->Deleted()) {
                        // The column keeps its modified mark until the next load.
                        Run(aDatabase,
                            QStringLiteral("DELETE FROM SIMMATRIXDETAIL WHERE SMDID = ? AND SMDHEADERID = ?"),
                            {c->ID(), id});
                    } else if (Run(aDatabase, update, DetailValues(*c) << c->ID() << id) == 1) {
                        afterCommit.push_back([c] { c->fModified = false; });
                    }
                } else if (!c->Deleted()) {
                    Run(aDatabase, insert, QVariantList{id} + DetailValues(*c));
                    const qint64 columnId = aDatabase.LastInsertRowID();
                    afterCommit.push_back([c, columnId] {
                        c->fID = int(columnId);
                        c->fModified = false;
                    });
                }
            }
        }
        transaction.Commit();
    }
    for (const auto &apply : afterCommit)
        apply();
    return removed;
}
