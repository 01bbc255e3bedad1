// Imports list, field map, emptying a project, preview, address search and
// the display helpers of the project's grids.

#include "project/dedup_database.h"

#include "connection/sqlite3_custom_obj.h"
#include "datasets/sqlite_mem_dataset.h"
#include "import/vetap_import_info.h"
#include "messages/ade_message_server.h"
#include "preview/source_texts.h"
#include "project/project_columns.h"
#include "project/vt_state_manager.h"
#include "statements/bound_query.h"
#include "statements/sqlite3_resultset.h"
#include "text/german_format.h"
#include "text/german_number.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <array>

using SQLite3Datasets::TField;

namespace {

// Upper bound on rows that GetPreviewTable loads, applied through LIMIT.
constexpr int kPreviewRows = 500;
// Maximum number of characters ImportNameFromDescription keeps after its prefix.
constexpr int kImportNameLength = 512;

// Columns that IsDuplicateViewColumn accepts. They are matched ignoring case through InList.
constexpr std::array<const char16_t *, 18> kViewColumns{
    u"_VT_ID_",       u"_VT_SIMVALUE_", u"_VT_IMPORTKEY_", u"_VT_PRIO_",    u"_VT_TABLEID_",
    u"_VT_COMPANY1_", u"_VT_COMPANY2_", u"_VT_COMPANY3_",  u"_VT_SEXCODE_", u"_VT_FIRSTNAME_",
    u"_VT_LASTNAME_", u"_VT_STREET1_",  u"_VT_HNO_",       u"_VT_ZIPCODE_", u"_VT_LOCATION1_",
    u"_VT_COUNTRY_",  u"_VT_INTPHONE_", u"_VT_INTEMAIL_"};

// Columns that GetPreviewTable always hides, whatever the field map says.
constexpr std::array<const char16_t *, 21> kHiddenPreviewColumns{
    u"_VT_ID_",          u"_VT_TABLEID_",       u"_VT_IMPORTID_",
    u"_VT_SIMVALUE_",    u"_VT_PRIO_",          u"_VT_SCORE_",
    u"_VT_DUBHEADID_",   u"_VT_HASDUPLICATES_", u"_VT_INTEMAIL_",
    u"_VT_INTPHONE_",    u"_VT_INTSEXCODE_",    u"_VT_INTAVGBYear_",
    u"_VT_INTETHNO_",    u"_VT_INTADDRSTATUS_", u"_VT_INTGEOSTATUS_",
    u"_VT_GEOLATITUDE_", u"_VT_GEOLONGTITUDE_", u"_VT_ADDRESSMODE_",
    u"_VT_USEDMATRIX_",  u"_VT_DUBBYINDEX_",    u"_VT_INTKTSTATUS_"};

// Linear, case-insensitive search. An empty array gives false.
template <std::size_t N>
bool InList(const std::array<const char16_t *, N> &aList, const QString &aName) {
    for (const char16_t *entry : aList)
        if (SameText(aName, QString::fromUtf16(entry)))
            return true;
    return false;
}

// The part of a path after its last separator: "\" and ":" of Windows paths,
// "/" of Linux paths.
QString FileNamePart(const QString &aPath) {
    // Starts at -1 so a path without any separator is returned whole by mid(0). Example:
    // "C:\data\a.csv" has its last "\" at index 7, giving "a.csv"; "C:a.csv" cuts at ":" and also
    // gives "a.csv".
    qsizetype cut = -1;
    for (QChar separator : {QChar(u'\\'), QChar(u':'), QChar(u'/')})
        cut = std::max(cut, aPath.lastIndexOf(separator));
    return aPath.mid(cut + 1);
}

// The source of an import as the protocol names it: a table with its
// source, or the file name of a file source. Only a file path can have a
// drive letter; a database source keeps its port ("127.0.0.1:3306").
QString ImportSourceName(const QString &aDescription) {
    const QString database = DatabaseSourceName(aDescription);
    // A null result marks the description as not a database source.
    if (!database.isNull())
        return database;
    if (!aDescription.startsWith(QLatin1String("FILE:"), Qt::CaseInsensitive))
        return FileNamePart(aDescription);
    // mid(5) drops the "FILE:" prefix, and trimming removes blanks around the path.
    const QString path = aDescription.mid(5).trimmed();
    const qsizetype cut = std::max(path.lastIndexOf(u'/'), path.lastIndexOf(u'\\'));
    if (cut >= 0)
        return path.mid(cut + 1);
    // Example: "FILE: C:a.csv" trims to "C:a.csv". It has no slash, so cut is -1, and the drive
    // test strips "C:" to leave "a.csv".
    const bool drive = path.size() >= 2 && path[1] == u':' && path[0].isLetter();
    return drive ? path.mid(2) : path;
}

// "[name]" with a closing bracket doubled, for column names from the field map.
QString BracketName(const QString &aName) {
    // Example: "a]b" becomes "[a]]b]", so a bracket inside a mapped column name cannot end the
    // quoted name early.
    QString name = aName;
    name.replace(u']', QStringLiteral("]]"));
    return u'[' + name + u']';
}

QString JsonValueText(const QJsonValue &aValue) {
    switch (aValue.type()) {
    case QJsonValue::String:
        return aValue.toString();
    case QJsonValue::Double: {
        const double number = aValue.toDouble();
        // Whole numbers print without a fraction: 3.0 gives "3". Others use up to 15 significant
        // digits: 2.5 gives "2.5".
        return number == double(qint64(number)) ? QString::number(qint64(number))
                                                : QString::number(number, 'g', 15);
    }
    case QJsonValue::Bool:
        return aValue.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
        return QStringLiteral("null");
    case QJsonValue::Array:
        // Arrays and objects are rendered as compact JSON text.
        return QString::fromUtf8(QJsonDocument(aValue.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(aValue.toObject()).toJson(QJsonDocument::Compact));
    case QJsonValue::Undefined:
        break;
    }
    // Reached only for Undefined, which yields an empty string.
    return {};
}

// The names of a JSON object's top-level pairs in the order of the text
// (QJsonObject keeps its keys sorted). The text is known to be a valid object.
QStringList TopLevelKeys(const QString &aJSON) {
    // Scans the raw text, counting depth over braces and brackets alike. A key is expected right
    // after the opening brace and after each comma at depth 1. Example: {"a":1,"b":[2,3]} gives a,
    // b. The comma inside the array sits at depth 2 and is ignored.
    QStringList keys;
    int depth = 0;
    bool expectKey = false;
    for (qsizetype i = 0; i < aJSON.size(); ++i) {
        const QChar c = aJSON[i];
        if (c == u'"') {
            const qsizetype start = i;
            // The inner loop skips the string literal, stepping over escaped characters, so
            // quotes, braces or commas inside strings never change depth or key state.
            for (++i; i < aJSON.size() && aJSON[i] != u'"'; ++i)
                if (aJSON[i] == u'\\')
                    ++i;
            if (depth == 1 && expectKey) {
                const QString literal = aJSON.mid(start, i - start + 1);
                keys << QJsonDocument::fromJson(("[" + literal + "]").toUtf8()).array().at(0).toString();
                expectKey = false;
            }
        } else if (c == u'{' || c == u'[') {
            ++depth;
            if (depth == 1)
                expectKey = true;
        } else if (c == u'}' || c == u']') {
            --depth;
        } else if (c == u',' && depth == 1) {
            expectKey = true;
        }
    }
    return keys;
}

} // namespace

// Loads the list lazily on first use. When disconnected it returns whatever list is already held,
// or null.
TSQLiteMemDataset *TDedupDatabase::Imports() {
    if (Connected() && !fImports)
        LoadImports();
    return fImports.get();
}

bool TDedupDatabase::LoadImports(std::unique_ptr<TSQLiteMemDataset> &aDataset) {
    // Cleared first so every false return leaves aDataset empty.
    aDataset.reset();
    if (!Connected())
        return false;
    auto imports = std::make_unique<TSQLiteMemDataset>(nullptr, Connection(), QStringLiteral("IMPORTS"),
                                                       QStringLiteral("IMPID"));
    // FindField returning null lets a missing column be skipped instead of failing.
    for (const char *hidden : {"IMPID", "IMPPROJECTID", "IMPCANCELED", "IMPTABLENAME", "IMPFILENAME"})
        if (TField *field = imports->FindField(QLatin1String(hidden)))
            field->SetVisible(false);
    if (TField *pool = imports->FindField(QStringLiteral("IMPTABLEID"))) {
        // Moves the pool column to the front of the grid.
        pool->SetIndex(0);
        pool->SetDisplayLabel(QStringLiteral("Speicherort"));
        pool->SetDisplayWidth(10);
    }
    const std::pair<const char *, const char *> labels[] = {{"IMPIMPORTNAME", "Importbezeichnung"},
                                                            {"IMPIMPORTDATE", "Import am"},
                                                            {"IMPPRIO", "Prio"},
                                                            {"IMPRECORDCOUNT", "Anzahl"}};
    for (const auto &[name, label] : labels)
        if (TField *field = imports->FindField(QLatin1String(name)))
            field->SetDisplayLabel(QString::fromUtf8(label));
    // Plain values; the window's grids put their own text handlers on top.
    for (int i = 0; i < imports->FieldCount(); ++i)
        imports->Fields(i).SetOnGetText(&PlainGetText);
    aDataset = std::move(imports);
    return true;
}

bool TDedupDatabase::HasBothPools() {
    if (!Connected())
        return false;
    // Each EXISTS yields 0 or 1, so the AND is 1 only when pool A and pool B both have at least
    // one import.
    const auto both =
        Connection().RunQuery(QStringLiteral("SELECT EXISTS(SELECT 1 FROM IMPORTS WHERE IMPTABLEID = 'A') "
                                             "AND EXISTS(SELECT 1 FROM IMPORTS WHERE IMPTABLEID = 'B')"));
    return both && !both->Eof() && both->Fields(0).AsInteger() == 1;
}

bool TDedupDatabase::LoadImports() {
    if (!Connected())
        return false;
    // The old list is dropped before reloading, so a failed load leaves no stale list behind.
    fImports.reset();
    return LoadImports(fImports);
}

void TDedupDatabase::DeleteImports() {
    // When HasImport is false the method returns before touching FIELDS, PROJECTSTATE or
    // WORKINGSTEPSDONE.
    if (!Connected() || !HasImport())
        return;
    TWaitDialogScope wait(*this);
    StartTransaction();
    try {
        // All five tables are emptied in one transaction, so either every table is emptied or,
        // after a rollback, none is.
        for (const char *table : {"TABLE01", "IMPORTS", "FIELDS", "PROJECTSTATE", "WORKINGSTEPSDONE"})
            Execute(QStringLiteral("DELETE FROM %1").arg(QLatin1String(table)));
        Commit();
    } catch (...) {
        Rollback();
        throw;
    }
    // Only now does memory follow the file: a rollback above left both as they were.
    fImports.reset();
    if (fMappedFields)
        fMappedFields->EmptyTable();
    if (fState)
        fState->ForgetLoadedRows();
}

// Loads up to kPreviewRows rows of one import and shows only the columns the field map assigns to
// this import or to all imports, labelled from that map. Any std::exception while setting up the
// fields returns nullptr.
std::unique_ptr<TSQLiteMemDataset> TDedupDatabase::GetPreviewTable(const QString &aImportID) {
    if (!Connected())
        return nullptr;
    std::unique_ptr<TSQLiteMemDataset> preview;
    {
        TWaitDialogScope wait(*this);
        preview = RunBoundQuery(
            Connection(),
            QStringLiteral("SELECT * FROM TABLE01 WHERE ([_VT_IMPORTID_] = ?) LIMIT %1").arg(kPreviewRows),
            {aImportID});
    }
    try {
        // One mark per field, by position. A field stays visible only if a map row or the street
        // rule sets its mark.
        std::vector<bool> shown(std::size_t(preview->FieldCount()), false);
        TField *houseNumber = preview->FindField(QStringLiteral("_VT_HNO_"));
        for (int i = 0; i < preview->FieldCount(); ++i) {
            TField &field = preview->Fields(i);
            field.SetOnGetText(&PlainGetText);
            if (InList(kHiddenPreviewColumns, field.FieldName())) {
                field.SetVisible(false);
                continue;
            }
            if (!fMappedFields)
                continue;
            // The first FIELDS row of this import (or of every import) for the column.
            for (fMappedFields->First(); !fMappedFields->Eof(); fMappedFields->Next()) {
                const QString importID = fMappedFields->FieldByName(QStringLiteral("FLDIMPORTID")).AsString();
                // A map row applies when its FLDIMPORTID is NULL, meaning every import, or equals
                // aImportID compared as text.
                if (!(fMappedFields->FieldByName(QStringLiteral("FLDIMPORTID")).IsNull() ||
                      importID == aImportID))
                    continue;
                if (!SameText(fMappedFields->FieldByName(QStringLiteral("FLDNAME")).AsString(),
                              field.FieldName()))
                    continue;
                QString label =
                    fMappedFields->FieldByName(QStringLiteral("FLDDISPLAYLABEL")).AsString().trimmed();
                // A blank display label falls back to the FLDMAPTO name.
                if (label.isEmpty())
                    label = fMappedFields->FieldByName(QStringLiteral("FLDMAPTO")).AsString();
                field.SetDisplayLabel(label);
                shown[std::size_t(i)] = true;
                // A street is shown with its house number, mapped or not.
                if (houseNumber != nullptr && SameText(field.FieldName(), QStringLiteral("_VT_STREET1_")))
                    shown[std::size_t(houseNumber->Index())] = true;
                break;
            }
        }
        ApplyColumnWidths(preview.get());
        // The house number gets a label from GetColumnLabel only when nothing has labelled it yet,
        // which is when its label still equals the raw field name.
        if (houseNumber != nullptr && houseNumber->DisplayLabel() == houseNumber->FieldName())
            houseNumber->SetDisplayLabel(GetColumnLabel(houseNumber->FieldName()));
        // Field order is unchanged above, so the marks still match by position.
        for (int i = 0; i < preview->FieldCount(); ++i)
            if (!shown[std::size_t(i)])
                preview->Fields(i).SetVisible(false);
    } catch (const std::exception &) {
        return nullptr;
    }
    return preview;
}

// Fills aFields with "FLDNAME=FLDMAPTO" lines in dataset order, or leaves it empty when no field
// map is loaded. The walk leaves the map's cursor at its end.
void TDedupDatabase::LoadFieldMap(QStringList &aFields) const {
    aFields.clear();
    if (!fMappedFields)
        return;
    for (fMappedFields->First(); !fMappedFields->Eof(); fMappedFields->Next())
        aFields << fMappedFields->FieldByName(QStringLiteral("FLDNAME")).AsString() + u'=' +
                       fMappedFields->FieldByName(QStringLiteral("FLDMAPTO")).AsString();
}

// Replaces the held field map with a fresh one read from FIELDS. When disconnected the old map
// stays in place.
void TDedupDatabase::ReloadFieldMap() {
    if (!Connected())
        return;
    auto fields = std::make_unique<TSQLiteMemDataset>(nullptr, Connection(), QStringLiteral("FIELDS"),
                                                      QStringLiteral("FLDID"));
    fields->SetUsePrepared(false);
    fMappedFields = std::move(fields);
}

// Selects each distinct mapped column, comparing names ignoring case, from TABLE01. The pairs in
// aWhere become equality conditions joined by AND. No pairs selects the whole table. An empty
// result, an empty map, or a missing connection gives nullptr.
std::unique_ptr<TSQLiteMemDataset>
TDedupDatabase::SearchRecord(const QList<QPair<QString, QString>> &aWhere) {
    if (!fMappedFields || !Connected())
        return nullptr;
    // A column mapped by two imports is selected once.
    QStringList names;
    for (fMappedFields->First(); !fMappedFields->Eof(); fMappedFields->Next()) {
        const QString name = fMappedFields->FieldByName(QStringLiteral("FLDNAME")).AsString();
        bool seen = false;
        for (const QString &known : names)
            seen = seen || SameText(known, name);
        if (!seen)
            names << name;
    }
    if (names.isEmpty())
        return nullptr;
    QString columns;
    for (const QString &name : names)
        columns = JoinWithComma(columns, BracketName(name));
    QString sql = QStringLiteral("SELECT ") + columns + QStringLiteral(" FROM TABLE01");
    QStringList conditions;
    QVariantList values;
    for (const auto &[column, value] : aWhere) {
        // Column names are bracket-quoted and values bound, in the same order as the placeholders.
        conditions << QStringLiteral("(%1 = ?)").arg(BracketName(column));
        values << value;
    }
    if (!conditions.isEmpty())
        sql += QStringLiteral(" WHERE ") + conditions.join(QStringLiteral(" AND "));

    std::unique_ptr<TSQLiteMemDataset> result;
    {
        TWaitDialogScope wait(*this);
        result = RunBoundQuery(Connection(), sql, values);
    }
    if (result->IsEmpty())
        return nullptr;
    ApplyColumnWidths(result.get());
    ApplyColumnLabels(result.get());
    return result;
}

bool TDedupDatabase::ImportFromProject(const QString &) {
    // Always reports failure; the project argument is ignored.
    return false;
}

// Without aMessage it starts a new message in state msStarting. With aMessage it only changes that
// message's caption. Either way the message is returned, so the result can be passed back in to
// update the same entry.
TADEMessageData *TDedupDatabase::LogMessage(const QString &aText, TADEMessageData *aMessage) {
    if (aMessage == nullptr)
        return AddMessage(aText, 0, TADEMessageState::msStarting);
    aMessage->SetCaption(aText);
    return aMessage;
}

// Shows the stored value as text with no formatting.
QString TDedupDatabase::PlainGetText(const TField &aSender, bool) {
    return aSender.AsString();
}

// Formats a field by its name, compared ignoring case. Names not listed fall through to the plain
// text value.
QString TDedupDatabase::DisplayGetText(const TField &aSender, bool) {
    const QString name = aSender.FieldName();
    auto is = [&](const char *aName) { return SameText(name, QLatin1String(aName)); };
    if (is("PRJNAME"))
        return aSender.AsString();
    if (is("IMPRECORDCOUNT"))
        return FormatGroupedInteger(aSender.AsInteger());
    if (is("PRJCREATED") || is("IMPIMPORTDATE")) {
        const double days = aSender.AsFloat();
        // The value is read as a day count. Values of 1 or less show as empty instead of a date.
        return days > 1 ? DateTimeFromDays(days).toString(QStringLiteral("dd.MM.yyyy HH:mm:ss")) : QString();
    }
    if (is("IMPTABLEID") || is("TABLEA") || is("TABLEB")) {
        const QString pool = aSender.AsString();
        if (pool == u"A")
            return QStringLiteral("Abgleichpool");
        if (pool == u"B")
            return QStringLiteral("Negativpool");
        return QStringLiteral("unbekannt");
    }
    if (is("IMPFILENAME")) {
        QString text = ImportSourceName(aSender.AsString());
        // The step details are added on a second line only when the field's dataset also has a
        // WSDSTEPSDETAILS column.
        if (TField *details = aSender.DataSet().FindField(QStringLiteral("WSDSTEPSDETAILS")))
            text += QStringLiteral("\r\n") + StepDetailsAsText(details->AsString());
        return text;
    }
    if (is("IMPIMPORTNAME")) {
        const QString value = aSender.AsString();
        if (!value.isEmpty())
            return value;
        // An empty import name falls back to a name taken from the IMPFILENAME description.
        TField *description = aSender.DataSet().FindField(QStringLiteral("IMPFILENAME"));
        return description != nullptr ? ImportNameFromDescription(description->AsString()) : QString();
    }
    if (is("IMPPRIO"))
        return aSender.AsInteger() < 0 ? QStringLiteral("importiert") : aSender.AsString();
    return aSender.AsString();
}

// Turns a JSON object into lines of "label: \tvalue" in the key order of the text, separated by
// "\r". Empty, invalid or non-object text gives an empty result.
QString TDedupDatabase::StepDetailsAsText(const QString &aJSON) {
    if (aJSON.isEmpty())
        return {};
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(aJSON.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return {};
    const QJsonObject object = document.object();
    QString result;
    for (const QString &key : TopLevelKeys(aJSON)) {
        if (!result.isEmpty())
            result += u'\r';
        // The import's counters read as in the import dialog.
        const QString label = TVetapImportInfo::CounterLabel(key);
        QString value = JsonValueText(object.value(key));
        bool number = false;
        const qint64 count = value.toLongLong(&number);
        // Numbers get digit grouping only when CounterLabel supplied a label different from the
        // key itself; other values keep their raw text.
        if (number && label != key)
            value = FormatGroupedInteger(count);
        result += label + QStringLiteral(": \t") + value;
    }
    return result;
}

// A "DB:" prefix gives up to kImportNameLength characters after it. Otherwise the first four
// characters are dropped and the file name part is kept. Example: "FILE:C:\data\x.csv" becomes
// ":C:\data\x.csv" and then "x.csv".
QString TDedupDatabase::ImportNameFromDescription(const QString &aText) {
    if (SameText(aText.left(3), QStringLiteral("DB:")))
        return aText.mid(3, kImportNameLength);
    return FileNamePart(aText.mid(4, kImportNameLength));
}

bool TDedupDatabase::IsDuplicateViewColumn(const QString &aName) {
    return InList(kViewColumns, aName);
}

// A null or inactive dataset is ignored. Only fields for which DuplicateViewDatasetWidth returns a
// value get a new width; the others keep theirs.
void TDedupDatabase::ApplyWidth(SQLite3Datasets::TMemDataset *aDataSet) {
    if (aDataSet == nullptr || !aDataSet->Active())
        return;
    for (int i = 0; i < aDataSet->FieldCount(); ++i) {
        TField &field = aDataSet->Fields(i);
        if (const auto width = DuplicateViewDatasetWidth(field.FieldName()))
            field.SetDisplayWidth(*width);
    }
}
