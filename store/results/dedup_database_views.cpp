// Duplicate views and result statistics: the head/member pair view, the counts
// by similarity and priority, the mark counts, removing the marks and emptying
// the results of the last search.

#include "project/dedup_database.h"

#include "connection/sqlite3_custom_obj.h"
#include "connection/sqlite3_database.h"
#include "connection/sqlite_text_function.h"
#include "datasets/sqlite_mem_dataset.h"
#include "import/address_normalisation.h"
#include "project/project_columns.h"
#include "project/small_page_cache.h"
#include "project/vt_state_manager.h"
#include "statements/bound_query.h"

#include <QHash>

#include <algorithm>
#include <array>
#include <thread>

using SQLite3Datasets::TField;

namespace {

// Only the existence checks and GetFieldnames take the table name from here; the SQL texts below
// write TABLE01 inline, so renaming the table means changing both.
const QString kTable01 = QStringLiteral("TABLE01");
// The page cache while the index on the head id is built.
constexpr int cIndexSortKiB = 8192;
// Each joined row is one head/member pair: T1 is a row whose id another row names as its head, and
// T2 is that member. Rows whose head id is NULL or matches no id drop out. The leading and
// trailing spaces let it sit between a select list and a WHERE clause.
const QString kPairJoin =
    QStringLiteral(" FROM TABLE01 AS T1 INNER JOIN TABLE01 AS T2 ON (T1.[_VT_ID_] = T2.[_VT_DUBHEADID_]) ");

// Holds UTF-16 literals so the table below can be constexpr; ViewLabel converts them with
// QString::fromUtf16 only when it compares.
struct DefaultLabel {
    const char16_t *column;
    const char16_t *label;
};

// Fallback labels for columns that FIELDS does not list, searched in order with case-insensitive
// matching; a column found neither in FIELDS nor here keeps its own name as its label.
constexpr std::array kDefaultLabels{
    DefaultLabel{u"_VT_ID_", u"Import ID"},
    DefaultLabel{u"_VT_TABLEID_", u"Tab."},
    DefaultLabel{u"_VT_PRIO_", u"Prio"},
    DefaultLabel{u"_VT_SIMVALUE_", u"Ähnlichkeit"},
    DefaultLabel{u"_VT_IMPORTKEY_", u"Fremdschlüssel"},
    DefaultLabel{u"_VT_COMPANY1_", u"Firma 1"},
    DefaultLabel{u"_VT_COMPANY2_", u"Firma 2"},
    DefaultLabel{u"_VT_COMPANY3_", u"Firma 3"},
    DefaultLabel{u"_VT_SEXCODE_", u"Anrede"},
    DefaultLabel{u"_VT_FIRSTNAME_", u"Vorname"},
    DefaultLabel{u"_VT_LASTNAME_", u"Nachname"},
    DefaultLabel{u"_VT_STREET1_", u"Strasse"},
    DefaultLabel{u"_VT_HNO_", u"Hausnr."},
    DefaultLabel{u"_VT_ZIPCODE_", u"PLZ"},
    DefaultLabel{u"_VT_LOCATION1_", u"Ort"},
    DefaultLabel{u"_VT_COUNTRY_", u"Land"},
    DefaultLabel{u"_VT_INTPHONE_", u"Telefon"},
    DefaultLabel{u"_VT_INTEMAIL_", u"EMail"},
};

// The label of a view column: the display label of its first FIELDS row
// (also when empty), else the default label, else the name. An empty FIELDS
// table labels nothing, so every column is hidden.
QString ViewLabel(const TSQLiteMemDataset &aFields, const QString &aColumn) {
    if (aFields.IsEmpty())
        return {};
    const TField &name = aFields.FieldByName(QStringLiteral("FLDNAME"));
    const TField &label = aFields.FieldByName(QStringLiteral("FLDDISPLAYLABEL"));
    // Walks the stored records by index and compares with SameText, so FLDNAME matches regardless
    // of case, and the first matching row wins if FIELDS names a column twice.
    for (int record = 0; record < aFields.StoredRecordCount(); ++record)
        if (SameText(aFields.RecordValue(record, name).toString(), aColumn))
            return aFields.RecordValue(record, label).toString();
    for (const DefaultLabel &entry : kDefaultLabels)
        if (SameText(aColumn, QString::fromUtf16(entry.column)))
            return QString::fromUtf16(entry.label);
    return aColumn;
}

// Whether the options leave a view column out of the pair view.
bool LeftOut(const QString &aColumn, TDubViewOptions aMode) {
    // Pool, priority, phone and e-mail columns appear only when their option bit is set; every
    // other column passes. GetDuplicates ORs in dvoPrio before calling, so _VT_PRIO_ is never left
    // out of the pair view.
    return (SameText(aColumn, QStringLiteral("_VT_TABLEID_")) && !aMode.testFlag(TDubViewOption::dvoTable)) ||
           (SameText(aColumn, QStringLiteral("_VT_PRIO_")) && !aMode.testFlag(TDubViewOption::dvoPrio)) ||
           (SameText(aColumn, QStringLiteral("_VT_INTPHONE_")) &&
            !aMode.testFlag(TDubViewOption::dvoPhone)) ||
           (SameText(aColumn, QStringLiteral("_VT_INTEMAIL_")) && !aMode.testFlag(TDubViewOption::dvoEMail));
}

// The conditions of a filter on the pair join (T1 head, T2 member), each
// with its value bound as a parameter.
QStringList FilterConditions(const TDubViewFilter &aFilter, QVariantList &aParams) {
    // Conditions and parameters are appended in step, so the i-th ? binds the i-th value. For
    // example, SimValue 90 and Pool "B" give the conditions on T2 similarity and T2 pool, with the
    // parameters 90 and "B". Callers may prepend only conditions that bind nothing.
    QStringList conditions;
    auto add = [&](const char *aCondition, const QVariant &aValue) {
        conditions << QString::fromLatin1(aCondition);
        aParams << aValue;
    };
    if (aFilter.SimValue)
        add("(T2.[_VT_SIMVALUE_] = ?)", *aFilter.SimValue);
    if (aFilter.HeadPrio)
        add("(T1.[_VT_PRIO_] = ?)", *aFilter.HeadPrio);
    if (aFilter.DubPrio)
        add("(T2.[_VT_PRIO_] = ?)", *aFilter.DubPrio);
    if (aFilter.ImportID)
        add("(T2.[_VT_IMPORTID_] = ?)", *aFilter.ImportID);
    if (aFilter.Pool)
        add("(T2.[_VT_TABLEID_] = ?)", *aFilter.Pool);
    return conditions;
}

// Callback of the four-argument SQL function VT_WRITTEN_PHONE. Its arguments arrive in the order
// WrittenPhoneColumn lists the columns, the user data pointer is unused (registered as nullptr),
// and it always reports success.
bool WrittenPhoneOf(void *, const QStringView *aArgs, QString &aText) {
    aText = WrittenPhone(aArgs[0].toString(), aArgs[1].toString(), aArgs[2].toString(), aArgs[3].toString());
    return true;
}

// The phone as written, of the address aAlias (a table alias or empty), in
// the function VT_WRITTEN_PHONE; a part the table lacks counts empty.
QString WrittenPhoneColumn(const QString &aAlias, const QStringList &aTableColumns) {
    // A missing column is passed as NULL rather than by name, so the SQL still compiles on a table
    // without it. For example, alias "T1." on a table with only _VT_IMPAREACODE_ and _VT_INTPHONE_
    // gives VT_WRITTEN_PHONE(NULL, T1.<area code>, NULL, T1.<phone>).
    QStringList args;
    for (const char *column :
         {"_VT_IMPCOUNTRYCODE_", "_VT_IMPAREACODE_", "_VT_IMPPHONENUMBER_", "_VT_INTPHONE_"})
        args << (aTableColumns.contains(QLatin1String(column), Qt::CaseInsensitive)
                     ? aAlias + TSQLite3CustomObj::QuoteName(QLatin1String(column))
                     : QStringLiteral("NULL"));
    return QStringLiteral("VT_WRITTEN_PHONE(%1)").arg(args.join(QStringLiteral(", ")));
}

bool IsPhoneColumn(const QString &aColumn) {
    return SameText(aColumn, QStringLiteral("_VT_INTPHONE_"));
}

// Returns an empty string for no conditions, so callers can concatenate it unconditionally between
// the join and GROUP BY or ORDER BY.
QString WhereClause(const QStringList &aConditions) {
    return aConditions.isEmpty() ? QString()
                                 : QStringLiteral("WHERE ") + aConditions.join(QStringLiteral(" AND "));
}

} // namespace

void TDedupDatabase::EnsureDubHeadIndex() {
    if (!Connected() || !HasTable(kTable01))
        return;
    // Any index that leads with the head id serves the joins, whoever made it.
    auto indexes =
        RunQuery(QStringLiteral("SELECT il.name FROM pragma_index_list('TABLE01') AS il "
                                "JOIN pragma_index_info(il.name) AS ii "
                                "WHERE ii.seqno = 0 AND ii.name = '_VT_DUBHEADID_' COLLATE NOCASE"));
    if (!indexes->IsEmpty())
        return;
    // The engine sorts the keys in pieces the size of a small page cache on
    // helper threads and merges them: far sooner than one sort of them all.
    const TSmallPageCache cache(Connection(), cIndexSortKiB);
    // The current thread setting is read first so that both the normal path and the exception path
    // can put it back.
    const QString threads = RunQuery(QStringLiteral("PRAGMA threads"))->Fields(0).AsString();
    // hardware_concurrency may report 0; clamping to 1..5 before subtracting keeps the helpers
    // between 0 and 4 with no unsigned wrap. For example, 8 cores give 5 and then 4 helpers, while
    // a reported 0 gives 1 and then 0.
    const unsigned helpers = std::clamp(std::thread::hardware_concurrency(), 1u, 5u) - 1;
    RunQuery(QStringLiteral("PRAGMA threads = %1").arg(helpers));
    try {
        // With the pool beside the head id the net list learns whether a group
        // holds a member of pool B from the index alone, without reading the rows.
        Execute(QStringLiteral(
            "CREATE INDEX IF NOT EXISTS IDX_TABLE01_DUBHEADID ON TABLE01([_VT_DUBHEADID_], [_VT_TABLEID_])"));
    } catch (...) {
        // Restores the setting before rethrowing, so a failed build does not leave the connection
        // running with helper threads.
        RunQuery(QStringLiteral("PRAGMA threads = ") + threads);
        throw;
    }
    RunQuery(QStringLiteral("PRAGMA threads = ") + threads);
}

std::unique_ptr<TSQLiteMemDataset>
TDedupDatabase::GetDuplicates(bool aShowAllDublicates, const TDubViewFilter &aWhere, TDubViewOptions aMode) {
    // Returns nullptr without a connection or table, so callers must check the result before using
    // it.
    if (!Connected() || !HasTable(kTable01))
        return nullptr;
    TWaitDialogScope wait(*this);
    EnsureDubHeadIndex();

    QVariantList params;
    // The filter is built once and shared by both branches; params must stay aligned with the ?
    // marks in conditions.
    QStringList conditions = FilterConditions(aWhere, params);

    // Counts pairs, not groups: each member with a matching head adds one to ANZAHL.
    // aShowAllDublicates has no effect here, so pairs at similarity 100 are counted too. With
    // dvoPrio, two members of priority 2 and similarity 95 under priority-1 heads give the row 1,
    // 2, 95, 2.
    if (aMode.testFlag(TDubViewOption::dvoReportBySimilarity)) {
        const QString where = WhereClause(conditions);
        const QString sql =
            aMode.testFlag(TDubViewOption::dvoPrio)
                ? QStringLiteral(
                      "SELECT T1._VT_PRIO_ AS KOPFPRIO, T2._VT_PRIO_ AS DUBPRIO, T2._VT_SIMVALUE_, "
                      "COUNT(*) AS ANZAHL") +
                      kPairJoin + where +
                      QStringLiteral(" GROUP BY T1._VT_PRIO_, T2._VT_PRIO_, T2._VT_SIMVALUE_ "
                                     "ORDER BY T1._VT_PRIO_, T2._VT_PRIO_, T2._VT_SIMVALUE_ DESC")
                : QStringLiteral("SELECT T2._VT_SIMVALUE_, COUNT(*) AS ANZAHL") + kPairJoin + where +
                      QStringLiteral(" GROUP BY T2._VT_SIMVALUE_ ORDER BY T2._VT_SIMVALUE_ DESC");
        return RunBoundQuery(Connection(), sql, params);
    }

    // The pair view always carries the priority columns; only the statistics branch reads dvoPrio
    // as a choice.
    aMode |= TDubViewOption::dvoPrio;
    QStringList columns;
    // The view is built from the columns the table actually has, so a column absent from TABLE01
    // never reaches the SQL.
    Connection().GetFieldnames(kTable01, columns);
    auto fieldMap = RunQuery(QStringLiteral("SELECT FLDNAME, FLDDISPLAYLABEL FROM FIELDS ORDER BY FLDID"));
    QString heads;
    QString members;
    // The phone shows as written; its key, which the phone pass compared,
    // follows unlabelled (so hidden) as K_PHONEKEY and D_PHONEKEY.
    QString phoneKeys;
    QHash<QString, QString> labels;
    // Each kept column yields a K_ item from T1 and a D_ item from T2. All head items come first,
    // then all member items, each group in table order.
    for (const QString &column : std::as_const(columns)) {
        if (!IsDuplicateViewColumn(column) || LeftOut(column, aMode))
            continue;
        const QString label = ViewLabel(*fieldMap, column);
        const QString quoted = TSQLite3CustomObj::QuoteName(column);
        const QString head = QStringLiteral("K_") + column;
        const QString member = QStringLiteral("D_") + column;
        const bool phone = IsPhoneColumn(column);
        // The phone column selects the VT_WRITTEN_PHONE call; any other column selects alias plus
        // quoted name. For example, _VT_LASTNAME_ becomes T1.<quoted> AS <quoted K__VT_LASTNAME_>,
        // with a double underscore.
        const auto value = [&](const QString &aAlias) {
            return phone ? WrittenPhoneColumn(aAlias, columns) : aAlias + quoted;
        };
        heads = JoinWithComma(
            heads,
            QStringLiteral("%1 AS %2").arg(value(QStringLiteral("T1.")), TSQLite3CustomObj::QuoteName(head)));
        members = JoinWithComma(members,
                                QStringLiteral("%1 AS %2")
                                    .arg(value(QStringLiteral("T2.")), TSQLite3CustomObj::QuoteName(member)));
        if (phone)
            phoneKeys = QStringLiteral(", T1.%1 AS K_PHONEKEY, T2.%1 AS D_PHONEKEY").arg(quoted);
        // Keys are upper-cased because the loop below looks up each result field by its
        // upper-cased name, which makes the match independent of case.
        labels.insert(head.toUpper(), label);
        labels.insert(member.toUpper(), label);
    }
    // Unless all are shown, pairs of similarity 100 and above are hidden and NULL similarity is
    // kept. This condition binds nothing, so prepending it leaves the parameter order intact.
    if (!aShowAllDublicates)
        conditions.prepend(QStringLiteral("((T2._VT_SIMVALUE_ < 100) OR (T2._VT_SIMVALUE_ IS NULL))"));
    // The three trailing T2 columns and the phone keys have no label and therefore come out
    // hidden. Ordering by head id keeps each group's members together, sorted by priority.
    const QString sql = QStringLiteral("SELECT ") + JoinWithComma(heads, members) +
                        QStringLiteral(", T2._VT_ADDRESSMODE_, T2._VT_USEDMATRIX_, T2._VT_DUBBYINDEX_") +
                        phoneKeys + kPairJoin + WhereClause(conditions) +
                        QStringLiteral(" ORDER BY T2.[_VT_DUBHEADID_], T2.[_VT_PRIO_]");
    // VT_WRITTEN_PHONE is registered for as long as written is in scope, which includes running
    // the query below.
    const TSQLiteTextFunction written(Connection(), "VT_WRITTEN_PHONE", 4, &WrittenPhoneOf, nullptr);
    std::unique_ptr<TSQLiteMemDataset> view = RunBoundQuery(Connection(), sql, params);
    // A field without a label is hidden: the mode and key columns, and any column whose FIELDS
    // label is empty. Every non-integer field gets PlainGetText as its text handler.
    for (int i = 0; i < view->FieldCount(); ++i) {
        TField &field = view->Fields(i);
        const QString label = labels.value(field.FieldName().toUpper());
        field.SetVisible(!label.isEmpty());
        if (!label.isEmpty())
            field.SetDisplayLabel(label);
        if (!field.IsIntegerField())
            field.SetOnGetText(&PlainGetText);
    }
    return view;
}

// Returns one text per requested column, in the order requested. Without a connection or table, or
// when no row has aID, every text stays empty.
QStringList TDedupDatabase::AddressTexts(qint64 aID, const QStringList &aColumns) {
    QStringList texts(aColumns.size());
    if (!Connected() || !HasTable(kTable01))
        return texts;
    QStringList existing;
    Connection().GetFieldnames(kTable01, existing);
    QStringList selected;
    // A column that is not a view column, or that TABLE01 lacks, is selected as '' so the
    // positions stay aligned. For example, [_VT_LASTNAME_, FOO] selects the quoted name and ''.
    for (const QString &column : aColumns)
        selected << (!IsDuplicateViewColumn(column) || !existing.contains(column, Qt::CaseInsensitive)
                         ? QStringLiteral("''")
                     : IsPhoneColumn(column) ? WrittenPhoneColumn(QString(), existing)
                                             : TSQLite3CustomObj::QuoteName(column));
    TWaitDialogScope wait(*this);
    const TSQLiteTextFunction written(Connection(), "VT_WRITTEN_PHONE", 4, &WrittenPhoneOf, nullptr);
    const std::unique_ptr<TSQLiteMemDataset> row = RunBoundQuery(
        Connection(), QStringLiteral("SELECT %1 FROM TABLE01 WHERE [_VT_ID_] = ?").arg(selected.join(u',')),
        {aID});
    if (row && !row->IsEmpty())
        for (int i = 0; i < row->FieldCount() && i < texts.size(); ++i)
            texts[i] = row->Fields(i).AsString();
    return texts;
}

namespace {

// The value of ANZAHL of a one-row count query; 0 without a row.
int CountValue(TSQLiteMemDataset &aResult) {
    return aResult.IsEmpty() ? 0 : int(aResult.FieldByName(QStringLiteral("ANZAHL")).AsInteger());
}

} // namespace

// One query with three scalar subqueries. HEADS counts distinct positive head ids. MEMBERS counts
// rows with a positive head id whose _VT_HASDUPLICATES_ is 0 or NULL, so a row carrying both is
// left out. For example, 10 rows where rows 2 and 3 name 1 as head, and no other row has a head
// id, give 10, 1, 2.
TDedupDatabase::TProjectFigures TDedupDatabase::CountProjectFigures() {
    if (!Connected() || !HasTable(kTable01))
        return {};
    TWaitDialogScope wait(*this);
    // The marks are counted as the match protocol counts them.
    const std::unique_ptr<TSQLiteMemDataset> figures = RunQuery(QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM TABLE01) AS ADDRESSES, "
        "(SELECT COUNT(DISTINCT _VT_DUBHEADID_) FROM TABLE01 WHERE (_VT_DUBHEADID_ > 0)) AS HEADS, "
        "(SELECT COUNT(*) FROM TABLE01 WHERE (_VT_DUBHEADID_ > 0) AND (IFNULL(_VT_HASDUPLICATES_, 0) = 0)) "
        "AS MEMBERS"));
    // Without a row, a default-constructed TProjectFigures is returned.
    if (!figures || figures->IsEmpty())
        return {};
    figures->First();
    return {figures->FieldByName(QStringLiteral("ADDRESSES")).AsInteger(),
            figures->FieldByName(QStringLiteral("HEADS")).AsInteger(),
            figures->FieldByName(QStringLiteral("MEMBERS")).AsInteger()};
}

int TDedupDatabase::CountHeadRecords() {
    if (!Connected() || !HasTable(kTable01))
        return 0;
    TWaitDialogScope wait(*this);
    return CountValue(*RunQuery(QStringLiteral(
        "SELECT COUNT(DISTINCT _VT_DUBHEADID_) AS ANZAHL FROM TABLE01 WHERE ([_VT_DUBHEADID_] > 0)")));
}

// Ignores _VT_HASDUPLICATES_, so it counts every row with a positive head id and can exceed the
// MEMBERS figure of CountProjectFigures.
int TDedupDatabase::CountDublicates() {
    if (!Connected() || !HasTable(kTable01))
        return 0;
    TWaitDialogScope wait(*this);
    return CountValue(
        *RunQuery(QStringLiteral("SELECT COUNT(ROWID) AS ANZAHL FROM TABLE01 WHERE ([_VT_DUBHEADID_] > 0)")));
}

// Runs the full count query, with its wait scope, on every call.
bool TDedupDatabase::HasDublicates() {
    return CountDublicates() > 0;
}

// Touches only rows with a non-zero mark or head id, where IFNULL treats NULL as 0. Afterwards no
// row keeps a positive head id, so CountDublicates and CountHeadRecords return 0.
void TDedupDatabase::RemoveDublicatReference() {
    if (!Connected() || !HasTable(kTable01))
        return;
    TWaitDialogScope wait(*this);
    Execute(QStringLiteral(
        "UPDATE TABLE01 SET [_VT_HASDUPLICATES_] = 0, [_VT_DUBHEADID_] = NULL, [_VT_SIMVALUE_] = NULL, "
        "[_VT_ADDRESSMODE_] = NULL, [_VT_USEDMATRIX_] = NULL, [_VT_DUBBYINDEX_] = NULL "
        "WHERE (IFNULL([_VT_HASDUPLICATES_], 0) <> 0) OR (IFNULL([_VT_DUBHEADID_], 0) <> 0)"));
}

// Blanks each listed state value, but only when a state manager exists, then reports daReset with
// zero figures if an idle event is set. TABLE01 is not changed here.
void TDedupDatabase::ResetStatis(const TDedupIdleEvent &aIdleEvent) {
    if (TvtStateManager *state = State())
        for (TvtStateID id : {sidAddressCount, sidDupsIndex1, sidDupsIndex2, sidDupsIndex3, sidDupsEMail,
                              sidDupsPhone, sidDupCount, sidHeadCount, sidDuration, sidStartedAt, sidEndedAt,
                              sidSearchStatus, sidExportCount})
            state->SetValueAsString(id, QString());
    if (aIdleEvent)
        aIdleEvent(TDedupAction::daReset, 0, 0, 0, nullptr);
}
