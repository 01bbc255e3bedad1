// Import of an address source into TABLE01: the table's creation or
// extension, the IMPORTS row, the prepared insert, the preparation of every
// record, progress and cancel, and the import's working step.

#include "project/dedup_database.h"
#include "project/early_writeback.h"
#include "project/small_page_cache.h"
#include "project/vt_state_manager.h"

#include "connection/sqlite3_database.h"
#include "datasets/sqlite_mem_dataset.h"
#include "import/address_normalisation.h"
#include "import/import_idle_interval.h"
#include "import/import_row_batch.h"
#include "import/import_row_values.h"
#include "import/number_affinity.h"
#include "import/vt_import_fields.h"
#include "messages/ade_message_server.h"
#include "project/ascii_text.h"
#include "search/batch_thread.h"
#include "statements/bound_query.h"
#include "statements/sqlite3_command.h"
#include "statements/sqlite3_resultset.h"
#include "statements/sqlite_static_rows.h"
#include "streams/ade_base.h"
#include "streams/import_stream.h"
#include "text/german_format.h"
#include "text/german_number.h"

#include <QElapsedTimer>

#include <algorithm>
#include <array>
#include <bit>
#include <exception>
#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace {

const QString cTable01 = QStringLiteral("TABLE01");
const QString cImportsRemoved = QStringLiteral("Vorherige Importe wurden entfernt");
// Records per batch when a thread of its own reads them: large enough that
// handing a batch over costs nothing against its rows, small enough that the
// writer never waits long for the first one.
constexpr int cImportBatchRows = 1024;
// Records written by one execution of the insert: each execution also reads
// and writes the table's sequence and opens its cursors, which a statement for
// several records does once for all of them. The parameters of such a
// statement stay within what every SQLite version allows.
constexpr int cMultiRows = 32;
constexpr int cMaxParams = 999;
// Where the library offers it, the records of a chunk are handed over as the
// rows of this table and written by one execution without binding a value.
const QString cImportRows = QStringLiteral("vetak_import_rows");
// Records (some megabytes of pages) between two starts of the write-out.
constexpr qint64 cWritebackRecords = 16384;
const QString cPrio = QStringLiteral("_VT_PRIO_");
const QString cStreet = QStringLiteral("_VT_STREET1_");
const QString cHNo = QStringLiteral("_VT_HNO_");
const QString cCountry = QStringLiteral("_VT_COUNTRY_");
const QString cPhoneNumber = QStringLiteral("_VT_IMPPHONENUMBER_");
const QString cAreaCode = QStringLiteral("_VT_IMPAREACODE_");
const QString cCountryCode = QStringLiteral("_VT_IMPCOUNTRYCODE_");
const QString cEMail = QStringLiteral("_VT_IMPEMAIL_");

enum class TTargetRole : quint8 { Other, Company1, Company2, Company3, Address };

// The address attributes: each keeps its raw text in a twin column and some
// count their empty values (the code of TVetapImportInfo::IncEmptyField).
struct AddressTarget {
    const char16_t *name;
    const char16_t *twin;
    int emptyCounter;
    TTargetRole role;
};
constexpr std::array kAddressTargets{
    AddressTarget{u"_VT_COMPANY1_", u"_VT_IMPCOMPANY1_", 1, TTargetRole::Company1},
    AddressTarget{u"_VT_COMPANY2_", u"_VT_IMPCOMPANY2_", 0, TTargetRole::Company2},
    AddressTarget{u"_VT_COMPANY3_", u"_VT_IMPCOMPANY3_", 0, TTargetRole::Company3},
    AddressTarget{u"_VT_SEXCODE_", u"_VT_IMPSEXCODE_", 2, TTargetRole::Address},
    AddressTarget{u"_VT_TITLE_", u"_VT_IMPTITLE_", 0, TTargetRole::Address},
    AddressTarget{u"_VT_FIRSTNAME_", u"_VT_IMPFIRSTNAME_", 3, TTargetRole::Address},
    AddressTarget{u"_VT_LASTNAME_", u"_VT_IMPLASTNAME_", 4, TTargetRole::Address},
    AddressTarget{u"_VT_STREET1_", u"_VT_IMPSTREET1_", 5, TTargetRole::Address},
    AddressTarget{u"_VT_HNO_", u"_VT_IMPHNO_", 6, TTargetRole::Address},
    AddressTarget{u"_VT_ZIPCODE_", u"_VT_IMPZIPCODE_", 7, TTargetRole::Address},
    AddressTarget{u"_VT_LOCATION1_", u"_VT_IMPLOCATION1_", 8, TTargetRole::Address},
    AddressTarget{u"_VT_COUNTRY_", u"_VT_IMPCOUNTRY_", 9, TTargetRole::Address},
};

// Internal columns a user may map besides the address attributes. The phone
// and e-mail parts keep the text as imported (they have no twin) and feed
// the comparison columns cleaned; the import key and the priority are kept
// as read.
constexpr std::array<const char16_t *, 4> kContactTargets{u"_VT_IMPCOUNTRYCODE_", u"_VT_IMPAREACODE_",
                                                          u"_VT_IMPPHONENUMBER_", u"_VT_IMPEMAIL_"};
constexpr std::array<const char16_t *, 2> kKeyTargets{u"_VT_IMPORTKEY_", u"_VT_PRIO_"};

// Never added as an additional column when TABLE01 is created.
constexpr std::array<const char16_t *, 32> kReservedColumns{
    u"_VT_IMPORTKEY_",    u"_VT_PRIO_",           u"_VT_COMPANY_",     u"_VT_COMPANY1_",
    u"_VT_COMPANY2_",     u"_VT_COMPANY3_",       u"_VT_SEXCODE_",     u"_VT_TITLE_",
    u"_VT_FIRSTNAME_",    u"_VT_LASTNAME_",       u"_VT_STREET1_",     u"_VT_HNO_",
    u"_VT_ZIPCODE_",      u"_VT_LOCATION1_",      u"_VT_COUNTRY_",     u"_VT_IMPCOUNTRYCODE_",
    u"_VT_IMPAREACODE_",  u"_VT_IMPPHONENUMBER_", u"_VT_IMPEMAIL_",    u"_VT_INTPHONE_",
    u"_VT_INTSEXCODE_",   u"_VT_INTAVGBYear_",    u"_VT_INTETHNO_",    u"_VT_INTADDRSTATUS_",
    u"_VT_INTGEOSTATUS_", u"_VT_GEOLONGTITUDE_",  u"_VT_GEOLATITUDE_", u"_VT_ADDRESSMODE_",
    u"_VT_USEDMATRIX_",   u"_VT_DUBBYINDEX_",     u"_VT_INTKTSTATUS_", u"_VT_INTCOUNTRY_",
};

// Columns every insert fills besides the mapped ones, after _VT_HNO_ and
// _VT_COUNTRY_, in this order.
constexpr std::array<const char16_t *, 19> kComputedColumns{
    u"_VT_IMPORTID_",   u"_VT_PRIO_",       u"_VT_TABLEID_",      u"_VT_INTEMAIL_",    u"_VT_INTPHONE_",
    u"_VT_COMPANY_",    u"_VT_INTCOUNTRY_", u"_VT_IMPCOMPANY1_",  u"_VT_IMPCOMPANY2_", u"_VT_IMPCOMPANY3_",
    u"_VT_IMPSEXCODE_", u"_VT_IMPTITLE_",   u"_VT_IMPFIRSTNAME_", u"_VT_IMPLASTNAME_", u"_VT_IMPSTREET1_",
    u"_VT_IMPHNO_",     u"_VT_IMPZIPCODE_", u"_VT_IMPLOCATION1_", u"_VT_IMPCOUNTRY_",
};

QString Name(const char16_t *aName) {
    return QString::fromUtf16(aName);
}

template <std::size_t N>
const char16_t *FindName(const std::array<const char16_t *, N> &aList, const QString &aName) {
    for (const char16_t *name : aList)
        if (SameTextAscii(aName, name))
            return name;
    return nullptr;
}

const AddressTarget *FindAddressTarget(const QString &aName) {
    for (const AddressTarget &target : kAddressTargets)
        if (SameTextAscii(aName, target.name))
            return &target;
    return nullptr;
}

// The spelling of a column the program knows, so that a target written in
// small letters still meets its fixed parameters; other names as given.
QString CanonicalTarget(const QString &aName) {
    if (const AddressTarget *target = FindAddressTarget(aName))
        return Name(target->name);
    if (const char16_t *name = FindName(kContactTargets, aName))
        return Name(name);
    if (const char16_t *name = FindName(kKeyTargets, aName))
        return Name(name);
    return aName;
}

bool IsUserMappable(const QString &aName) {
    return FindAddressTarget(aName) || FindName(kContactTargets, aName) || FindName(kKeyTargets, aName);
}

bool IsInternalName(const QString &aName) {
    return aName.size() > 4 && aName.left(4).compare(QLatin1String("_VT_"), Qt::CaseInsensitive) == 0 &&
           aName.endsWith(u'_');
}

// Letters A-Z, digits and underscores, not starting with a digit: such a name
// is safe as a column and as a parameter name.
bool IsPlainIdentifier(const QString &aName) {
    if (aName.isEmpty() || aName.size() > 128)
        return false;
    for (qsizetype i = 0; i < aName.size(); ++i) {
        const char16_t c = aName[i].unicode();
        const bool letter = (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
        if (!letter && !(i > 0 && c >= u'0' && c <= u'9'))
            return false;
    }
    return true;
}

// Names are checked to be plain identifiers before they reach SQL; quoting
// them as well keeps a keyword such as ORDER usable as a column.
QString QuoteName(const QString &aName) {
    QString quoted = aName;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// The kinds of source values, by the stream's field type.
enum class TValueKind { Text, Whole, LargeWhole, Float, Other };

TValueKind ValueKind(TFieldType aType) {
    switch (aType) {
    case ftString:
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftFixedChar:
    case ftWideString:
    case ftFixedWideChar:
    // Memo texts (an Access memo, a MySQL TEXT or JSON) are texts of any
    // length, which a text column keeps whole.
    case ftMemo:
    case ftWideMemo:
        return TValueKind::Text;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftBoolean:
    case ftShortint:
    case ftByte:
        return TValueKind::Whole;
    case ftAutoInc:
    case ftLargeint:
        return TValueKind::LargeWhole;
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftTimeStamp:
    case ftFMTBcd:
    case ftExtended:
    case ftSingle:
        return TValueKind::Float;
    default:
        return TValueKind::Other;
    }
}

QString ColumnTypeFor(TFieldType aType) {
    switch (ValueKind(aType)) {
    case TValueKind::Text:
        return QStringLiteral("NVARCHAR(255) NULL");
    case TValueKind::Whole:
    case TValueKind::LargeWhole:
        return QStringLiteral("INTEGER NULL");
    case TValueKind::Float:
        return QStringLiteral("REAL NULL");
    default:
        return QStringLiteral("BLOB NULL");
    }
}

TDedupDatabase::TFieldAssignFunc ChooseAssigner(const QString &aTarget, TFieldType aType) {
    if (SameTextAscii(aTarget, cPrio))
        return &TDedupDatabase::AssignInt64Field;
    switch (ValueKind(aType)) {
    case TValueKind::Text:
        if (FindAddressTarget(aTarget))
            return &TDedupDatabase::AssignStringField;
        return FindName(kContactTargets, aTarget) ? &TDedupDatabase::AssignTrimmedStringField
                                                  : &TDedupDatabase::AssignPlainStringField;
    case TValueKind::Whole:
        return &TDedupDatabase::AssignInt64Field;
    case TValueKind::LargeWhole:
        return &TDedupDatabase::AssignIntegerField;
    case TValueKind::Float:
        return &TDedupDatabase::AssignFloatField;
    default:
        return nullptr;
    }
}

// The mappings that reach the table, in their order.
std::vector<const TvtImportField *> TakingPart(const TvtImportFields &aImportFields) {
    std::vector<const TvtImportField *> fields;
    for (int i = 0; i < aImportFields.Count(); ++i)
        if (aImportFields.Items(i)->TakesPart())
            fields.push_back(aImportFields.Items(i));
    return fields;
}

// What the user learns of texts a number column could keep only as numbers.
QString StoredAsNumberNote(const QString &aColumn, int aCount, const QString &aExample) {
    const QString counted =
        aCount == 1 ? QStringLiteral("wurde 1 Wert als Zahl gespeichert, der anders geschrieben war")
                    : QStringLiteral("wurden %1 Werte als Zahl gespeichert, die anders geschrieben waren")
                          .arg(FormatGroupedInteger(aCount));
    return QStringLiteral("In der Spalte \"%1\" %2 (zuerst \"%3\"): Die Spalte ist eine Zahlenspalte und "
                          "nimmt einen Text, der als Zahl lesbar ist, nur als Zahl auf.")
        .arg(aColumn, counted, aExample);
}

int ParamIndex(const TSQLite3Command &aCommand, const QString &aName) {
    const TSQLite3Value *param = aCommand.ParamByName(aName);
    return param ? param->Index() - 1 : -1;
}

// The value's text cleaned as an address attribute is (trimmed, leading junk
// and missing-value markers removed): the stored text is as imported.
QString CleanedParam(const TImportRowValues &aValues, int aIndex) {
    return aIndex < 0 ? QString() : CleanFieldText(aValues.AsString(aIndex));
}

void SetText(TImportRowValues &aValues, int aIndex, const QString &aFull, QStringView aPart) {
    // The whole text is shared, not copied; only a trimmed part needs its own.
    if (aPart.size() == aFull.size())
        aValues.SetAsString(aIndex, aFull);
    else
        aValues.SetAsString(aIndex, aPart.toString());
}

// One mapping with an assigner, resolved to its parameters once per import.
struct TMappedColumn {
    TDedupDatabase::TFieldAssignFunc assign = nullptr;
    int fieldNo = 0;
    int param = -1;
    TTargetRole role = TTargetRole::Other;
    int twinParam = -1;
    int emptyCounter = 0;
};

// A computed column that no record fills when only aColumns are mapped: the
// raw text of an address attribute not mapped, and the country's code
// without a street to split.
bool NeverFilled(const QString &aColumn, const QStringList &aColumns) {
    for (const AddressTarget &target : kAddressTargets)
        if (aColumn == Name(target.twin))
            return !aColumns.contains(Name(target.name));
    return aColumn == u"_VT_INTCOUNTRY_" && !aColumns.contains(cStreet);
}

// A line whose mapped values are all blank or control characters is read but
// never stored.
bool IsEmptyLine(const std::vector<TMappedColumn> &aColumns, TImportStream &aStream) {
    for (const TMappedColumn &column : aColumns)
        if (!TrimControlsView(aStream.FieldByFieldNo(column.fieldNo)->Data()).isEmpty())
            return false;
    return true;
}

} // namespace

struct TDedupDatabase::TImportPlan {
    std::unique_ptr<TSQLite3Command> command;
    std::vector<TMappedColumn> columns;
    // The statement for cMultiRows records at once; none when a record has
    // too many values for it.
    std::unique_ptr<TSQLite3Command> multiCommand;
    int multiRows = 0;
    // The table of handed-over rows and the statement reading it; then
    // multiRows only ends a chunk at the end of a batch.
    std::unique_ptr<TSQLiteStaticRows> rowsTable;
    std::unique_ptr<TSQLite3Command> rowsCommand;
    int street = -1, hno = -1, country = -1, prio = -1, importId = -1, tableId = -1;
    int intEMail = -1, intPhone = -1, company = -1, intCountry = -1;
    // -1 when the column is not mapped.
    int phoneNumber = -1, areaCode = -1, countryCode = -1, eMail = -1;
    // What every record of the import carries.
    int recordImportID = 0;
    QString recordTableID;
    // Mapped texts into a column that turns a text reading as a number into
    // that number (a number column an earlier import made): the values that
    // would not come back as read are counted, and the first is kept.
    struct TNumberColumn {
        int param;
        QString name;
        TColumnAffinity affinity;
        int changed = 0;
        QString example;
    };
    std::vector<TNumberColumn> numberColumns;
};

// The mapped values of a batch of records as the source gave them, all in
// one buffer kept from batch to batch.
struct TDedupDatabase::TRawImportRows {
    // The source fields kept, by number; fixed for the import.
    std::vector<int> fieldNos;
    std::vector<char16_t> texts;
    // Per row, where each kept value starts in texts, and where the last ends.
    std::vector<std::size_t> starts;
    std::vector<char> emptyLine;
    TImportRowBatch::TEnd end = TImportRowBatch::TEnd::More;
    std::exception_ptr error;

    int Count() const { return static_cast<int>(emptyLine.size()); }
    std::size_t Stride() const { return fieldNos.size() + 1; }
    void Reset() {
        texts.clear();
        starts.clear();
        emptyLine.clear();
        end = TImportRowBatch::TEnd::More;
        error = nullptr;
    }
};

namespace {

// Threads that prepare read records side by side; reading stays one thread.
constexpr int cPrepareThreads = 2;

// Stands in for the source's current record when a record read before is
// prepared on another thread: fields numbered 1 to the highest one kept.
class TRawRecordStream : public TImportStream {
public:
    explicit TRawRecordStream(int aFieldCount) {
        for (int i = 1; i <= aFieldCount; ++i)
            AddField(QString::number(i));
    }
    void Assign(int aFieldNo, const char16_t *aChars, std::size_t aLength) {
        GetField(aFieldNo - 1)->AssignData(reinterpret_cast<const QChar *>(aChars), qsizetype(aLength));
    }
    void DoOpen(const QString &, bool, int) override {}
    void Close() override {}
    void First() override {}
    void Prev() override {}
    void Next() override {}
    void Last() override {}
    bool Bof() override { return false; }
    bool Eof() override { return false; }
};

} // namespace

// ---------------------------------------------------------------------------
// Field assigners

void TDedupDatabase::AssignStringField(TImportStream &aSrc, int aSrcField, TImportRowValues &aDest,
                                       int aDestField, int) {
    QString text = CleanFieldText(aSrc.FieldByFieldNo(aSrcField)->Data());
    if (!text.isEmpty())
        aDest.SetAsString(aDestField, std::move(text));
}

void TDedupDatabase::AssignPlainStringField(TImportStream &aSrc, int aSrcField, TImportRowValues &aDest,
                                            int aDestField, int) {
    const QString &text = aSrc.FieldByFieldNo(aSrcField)->Data();
    if (!text.isEmpty())
        aDest.SetAsString(aDestField, text);
}

void TDedupDatabase::AssignTrimmedStringField(TImportStream &aSrc, int aSrcField, TImportRowValues &aDest,
                                              int aDestField, int) {
    QString text = TrimControls(aSrc.FieldByFieldNo(aSrcField)->Data());
    if (!text.isEmpty())
        aDest.SetAsString(aDestField, std::move(text));
}

void TDedupDatabase::AssignInt64Field(TImportStream &aSrc, int aSrcField, TImportRowValues &aDest,
                                      int aDestField, int) {
    bool ok = false;
    const qint64 value = TrimControlsView(aSrc.FieldByFieldNo(aSrcField)->Data()).toLongLong(&ok);
    if (ok)
        aDest.SetAsInteger(aDestField, value);
    else if (SameTextAscii(aDest.Name(aDestField), cPrio))
        aDest.SetAsInteger(aDestField, fDefaultPrio);
    // Any other column stays empty: 0 would read as a real value.
}

void TDedupDatabase::AssignIntegerField(TImportStream &aSrc, int aSrcField, TImportRowValues &aDest,
                                        int aDestField, int) {
    aDest.SetAsInteger(aDestField, aSrc.FieldByFieldNo(aSrcField)->AsInteger());
}

void TDedupDatabase::AssignFloatField(TImportStream &aSrc, int aSrcField, TImportRowValues &aDest,
                                      int aDestField, int) {
    aDest.SetAsDouble(aDestField, aSrc.FieldByFieldNo(aSrcField)->AsFloat());
}

// ---------------------------------------------------------------------------
// Table, statement and mapping

void TDedupDatabase::CheckImportFields(const TvtImportFields &aImportFields) const {
    const std::vector<const TvtImportField *> fields = TakingPart(aImportFields);
    if (fields.empty())
        throw EADEError(QStringLiteral("Es wurde kein Feld für den Import zugeordnet!"));
    for (std::size_t i = 0; i < fields.size(); ++i) {
        const QString &target = fields[i]->TableField();
        if (!IsPlainIdentifier(target))
            throw EADEError(QStringLiteral("Das Zielfeld \"%1\" ist kein gültiger Spaltenname!").arg(target));
        if (IsInternalName(target) && !IsUserMappable(target))
            throw EADEError(
                QStringLiteral("Das Zielfeld \"%1\" ist ein internes Feld und kann nicht importiert werden!")
                    .arg(target));
        for (std::size_t j = 0; j < i; ++j)
            if (SameTextAscii(fields[j]->TableField(), target))
                throw EADEError(QStringLiteral("Das Zielfeld \"%1\" ist mehrfach zugeordnet!").arg(target));
    }
}

bool TDedupDatabase::IsFieldMapped(const TvtImportFields &aImportFields, const QString &aFieldname) const {
    // Only mappings that reach the statement count: one without a source field
    // has no parameter to read from.
    for (int i = 0; i < aImportFields.Count(); ++i) {
        const TvtImportField *field = aImportFields.Items(i);
        if (field->TakesPart() && SameTextAscii(field->TableField(), aFieldname))
            return true;
    }
    return false;
}

void TDedupDatabase::CreateAddressTable(const TvtImportFields &aImportFields, TImportStream &aImportStream) {
    TADEMessageData *message = LogMessage(QStringLiteral("Vorherige Importe werden entfernt"));
    Execute(QStringLiteral("DROP TABLE IF EXISTS ") + cTable01);
    if (Connection().InTransaction())
        fRemovalNote = message;
    else
        LogMessage(cImportsRemoved, message);

    // The mapping was checked: no target occurs twice, and every internal
    // target the user may map is a fixed column already.
    QStringList columns = Table01FixedColumns();
    for (const TvtImportField *field : TakingPart(aImportFields)) {
        const QString &target = field->TableField();
        if (FindName(kReservedColumns, target))
            continue;
        columns << QuoteName(target) + u' ' + ColumnTypeFor(aImportStream.GetFieldType(field->ImportField()));
    }
    Execute(QStringLiteral("CREATE TABLE ") + cTable01 + u'(' + columns.join(QStringLiteral(", ")) + u')');
    // Its keys are made by today's rules: no later opening makes them again.
    if (fState) {
        fState->SetValueAsInteger(sidPhoneKeyRule, cPhoneKeyRule);
        fState->SetValueAsInteger(sidComposedKeyRule, cComposedKeyRule);
    }
}

void TDedupDatabase::TransactionEnded(bool aCommitted) noexcept {
    TADEMessageData *note = std::exchange(fRemovalNote, nullptr);
    // A rolled back import leaves the earlier ones in place: the log must not
    // say they were removed.
    if (!note || !GetMessageServer())
        return;
    try {
        LogMessage(aCommitted ? cImportsRemoved : QStringLiteral("Vorherige Importe bleiben erhalten"), note);
    } catch (...) {
        // The log line is a courtesy: the transaction's end stands.
    }
}

void TDedupDatabase::AddMissingColumns(const TvtImportFields &aImportFields, TImportStream &aImportStream) {
    QStringList names;
    Connection().GetFieldnames(cTable01, names);
    for (const TvtImportField *field : TakingPart(aImportFields)) {
        const QString target = CanonicalTarget(field->TableField());
        bool known = false;
        for (const QString &name : names)
            known = known || SameTextAscii(name, target);
        if (known)
            continue;
        names << target;
        Execute(QStringLiteral("ALTER TABLE ") + cTable01 + QStringLiteral(" ADD ") + QuoteName(target) +
                u' ' + ColumnTypeFor(aImportStream.GetFieldType(field->ImportField())));
    }
}

std::unique_ptr<TSQLite3Command> TDedupDatabase::PrepareInsertCommand(const TvtImportFields &aImportFields,
                                                                      int aRows) {
    QStringList names;
    for (const TvtImportField *field : TakingPart(aImportFields))
        names << CanonicalTarget(field->TableField());
    for (const QString &fixed : {cHNo, cCountry})
        if (!names.contains(fixed))
            names << fixed;
    // A mapped priority is already listed: its one parameter also takes the
    // import's priority when the record brings none. A column no record of
    // this mapping fills stays out when it has no default: it is NULL all the
    // same, and each column costs the writer work per row.
    QStringList withDefault;
    for (auto rows = Connection().RunQuery(
             QStringLiteral("SELECT name FROM pragma_table_info('TABLE01') WHERE dflt_value IS NOT NULL"));
         !rows->Eof(); rows->Next())
        withDefault << rows->Fields(0).AsString();
    for (const char16_t *name : kComputedColumns)
        if (!names.contains(Name(name)) &&
            (!NeverFilled(Name(name), names) || withDefault.contains(Name(name), Qt::CaseInsensitive)))
            names << Name(name);

    // Each name is listed once, so the parameters follow the columns; the
    // rows of a statement for several take them one row after the other.
    QStringList columns;
    QStringList values;
    for (const QString &name : names) {
        columns << QuoteName(name);
        values << (aRows == 1 ? u':' + name : QStringLiteral("?"));
    }
    const QString insert =
        QStringLiteral("INSERT INTO ") + cTable01 + u'(' + columns.join(QStringLiteral(", ")) + u')';
    auto command = std::make_unique<TSQLite3Command>(Connection());
    if (aRows == 0) {
        // The table of handed-over rows has a column per parameter, in their order.
        QStringList read;
        for (qsizetype i = 0; i < names.size(); ++i)
            read << u'c' + QString::number(i);
        command->Prepare(insert + QStringLiteral(" SELECT ") + read.join(QStringLiteral(", ")) +
                         QStringLiteral(" FROM ") + cImportRows);
        return command;
    }
    const QString row = u'(' + values.join(QStringLiteral(", ")) + u')';
    command->Prepare(insert + QStringLiteral(" VALUES ") +
                     QStringList(aRows, row).join(QStringLiteral(", ")));
    return command;
}

// ---------------------------------------------------------------------------
// One record

void TDedupDatabase::PrepareRecord(const TImportPlan &aPlan, TImportStream &aStream, int aPrio,
                                   TImportRowValues &aValues) {
    const QString empty;
    if (aPlan.street >= 0)
        aValues.SetAsString(aPlan.street, empty);
    aValues.SetAsString(aPlan.hno, empty);
    aValues.SetAsString(aPlan.country, empty);

    QString company;
    for (const TMappedColumn &column : aPlan.columns) {
        (this->*column.assign)(aStream, column.fieldNo, aValues, column.param, 0);
        if (column.role == TTargetRole::Other)
            continue;
        const QString &source = aStream.FieldByFieldNo(column.fieldNo)->Data();
        const QStringView raw = TrimControlsView(source);
        if (column.role == TTargetRole::Company1 ||
            ((column.role == TTargetRole::Company2 || column.role == TTargetRole::Company3) &&
             !raw.isEmpty())) {
            // The raw text, markers included: the joined company shows what was delivered.
            if (company.isEmpty())
                company = raw.size() == source.size() ? source : raw.toString();
            else if (!raw.isEmpty())
                company.append(u' ').append(raw);
        }
        SetText(aValues, column.twinParam, source, raw);
        if (raw.isEmpty())
            aValues.AddEmptyField(column.emptyCounter);
    }

    aValues.SetAsString(aPlan.intEMail, empty);
    aValues.SetAsString(aPlan.intPhone, empty);
    aValues.SetAsString(aPlan.company, std::move(company));

    // Without a country the address is taken as German.
    const QString country = CleanedParam(aValues, aPlan.country);
    if (aPlan.phoneNumber >= 0) {
        const QString number = CleanedParam(aValues, aPlan.phoneNumber);
        if (!number.isEmpty())
            aValues.SetAsString(aPlan.intPhone,
                                AddressPhoneKey(country, CleanedParam(aValues, aPlan.countryCode),
                                                CleanedParam(aValues, aPlan.areaCode), number));
    }

    if (aPlan.eMail >= 0) {
        const QString eMail = CleanedParam(aValues, aPlan.eMail);
        if (eMail.size() >= 6)
            aValues.SetAsString(aPlan.intEMail, NormalizeEMail(eMail));
    }

    if (aPlan.street >= 0) {
        const QString code = country.isEmpty() ? QString() : CountryToCode(country);
        aValues.SetAsString(aPlan.intCountry, code);
        const int countryClass = country.isEmpty() ? 1 : CountryClass(code);
        if (countryClass != 0)
            SplitStreetNumber(aValues, aPlan.street, aPlan.hno, countryClass);
    }

    if (aValues.AsInteger(aPlan.prio) < 1)
        aValues.SetAsInteger(aPlan.prio, aPrio);
    aValues.SetAsInteger(aPlan.importId, aPlan.recordImportID);
    aValues.SetAsString(aPlan.tableId, aPlan.recordTableID);
}

void TDedupDatabase::ReadImportBatch(const TImportPlan &aPlan, TImportStream &aStream, int aPrio,
                                     TImportRowValues &aValues, TImportRowBatch &aBatch, int aMaxRows) {
    aBatch.Reset();
    while (aBatch.Count() < aMaxRows && aBatch.End() == TImportRowBatch::TEnd::More) {
        try {
            if (aStream.Eof()) {
                aBatch.SetEnd(TImportRowBatch::TEnd::SourceEnd);
                break;
            }
            const bool empty = IsEmptyLine(aPlan.columns, aStream);
            if (empty) {
                aBatch.AddEmptyLine();
            } else {
                PrepareRecord(aPlan, aStream, aPrio, aValues);
                aBatch.AddRecord(aValues);
                // No text of the stream's buffers stays shared while it moves on.
                aValues.Clear();
            }
        } catch (...) {
            aValues.Clear();
            aBatch.SetError(TImportRowBatch::TEnd::ErrorBeforeRow, std::current_exception());
            break;
        }
        try {
            aStream.Next();
        } catch (...) {
            aBatch.SetError(TImportRowBatch::TEnd::ErrorAfterRow, std::current_exception());
        }
    }
    aBatch.Seal();
}

void TDedupDatabase::ReadRawImportRows(const TImportPlan &aPlan, TImportStream &aStream,
                                       TRawImportRows &aRows, int aMaxRows) {
    aRows.Reset();
    while (aRows.Count() < aMaxRows && aRows.end == TImportRowBatch::TEnd::More) {
        try {
            if (aStream.Eof()) {
                aRows.end = TImportRowBatch::TEnd::SourceEnd;
                break;
            }
            const bool empty = IsEmptyLine(aPlan.columns, aStream);
            for (int fieldNo : aRows.fieldNos) {
                aRows.starts.push_back(aRows.texts.size());
                if (!empty) {
                    const QString &data = aStream.FieldByFieldNo(fieldNo)->Data();
                    const auto *chars = reinterpret_cast<const char16_t *>(data.constData());
                    aRows.texts.insert(aRows.texts.end(), chars, chars + data.size());
                }
            }
            aRows.starts.push_back(aRows.texts.size());
            aRows.emptyLine.push_back(empty ? 1 : 0);
        } catch (...) {
            // Only whole rows count.
            aRows.starts.resize(std::size_t(aRows.Count()) * aRows.Stride());
            aRows.end = TImportRowBatch::TEnd::ErrorBeforeRow;
            aRows.error = std::current_exception();
            break;
        }
        try {
            aStream.Next();
        } catch (...) {
            aRows.end = TImportRowBatch::TEnd::ErrorAfterRow;
            aRows.error = std::current_exception();
        }
    }
}

void TDedupDatabase::PrepareImportRows(const TImportPlan &aPlan, const TRawImportRows &aRows, int aFirst,
                                       int aEnd, TImportStream &aRecord, int aPrio, TImportRowValues &aValues,
                                       TImportRowBatch &aBatch) {
    auto &record = static_cast<TRawRecordStream &>(aRecord);
    aBatch.Reset();
    for (int row = aFirst; row < aEnd; ++row) {
        if (aRows.emptyLine[std::size_t(row)]) {
            aBatch.AddEmptyLine();
            continue;
        }
        try {
            const std::size_t *starts = aRows.starts.data() + std::size_t(row) * aRows.Stride();
            for (std::size_t k = 0; k < aRows.fieldNos.size(); ++k)
                record.Assign(aRows.fieldNos[k], aRows.texts.data() + starts[k], starts[k + 1] - starts[k]);
            PrepareRecord(aPlan, record, aPrio, aValues);
            aBatch.AddRecord(aValues);
            aValues.Clear();
        } catch (...) {
            aValues.Clear();
            aBatch.SetError(TImportRowBatch::TEnd::ErrorBeforeRow, std::current_exception());
            break;
        }
    }
    // The last part ends as the reading did, unless it failed itself.
    if (aEnd == aRows.Count() && aBatch.End() == TImportRowBatch::TEnd::More &&
        aRows.end != TImportRowBatch::TEnd::More) {
        if (aRows.error)
            aBatch.SetError(aRows.end, aRows.error);
        else
            aBatch.SetEnd(aRows.end);
    }
    aBatch.Seal();
}

void TDedupDatabase::PlanImport(TImportPlan &aPlan, const TvtImportFields &aImportFields,
                                TImportStream &aImportStream) {
    aPlan.command = PrepareInsertCommand(aImportFields, 1);
    const TSQLite3Command &command = *aPlan.command;
    if (TSQLiteStaticRows::Available(Connection())) {
        aPlan.rowsTable =
            std::make_unique<TSQLiteStaticRows>(Connection(), cImportRows, command.ParamCount());
        aPlan.rowsCommand = PrepareInsertCommand(aImportFields, 0);
        aPlan.multiRows = cImportBatchRows;
    } else {
        aPlan.multiRows = std::min(cMultiRows, cMaxParams / std::max(command.ParamCount(), 1));
        if (aPlan.multiRows > 1)
            aPlan.multiCommand = PrepareInsertCommand(aImportFields, aPlan.multiRows);
    }
    const std::unique_ptr<TSQLiteMemDataset> declared = RunBoundQuery(
        Connection(), QStringLiteral("SELECT name, type FROM pragma_table_info(?)"), {cTable01});
    for (const TvtImportField *field : TakingPart(aImportFields)) {
        const QString target = CanonicalTarget(field->TableField());
        TMappedColumn column;
        const TFieldType type = aImportStream.GetFieldType(field->FieldNo());
        column.assign = ChooseAssigner(target, type);
        if (!column.assign)
            continue; // its column stays empty
        column.fieldNo = field->FieldNo();
        column.param = ParamIndex(command, target);
        if (ValueKind(type) == TValueKind::Text && column.param >= 0)
            for (declared->First(); !declared->Eof(); declared->Next())
                if (SameTextAscii(declared->Fields(0).AsString(), target)) {
                    const TColumnAffinity affinity = AffinityOfDeclaredType(declared->Fields(1).AsString());
                    if (affinity != TColumnAffinity::Text && affinity != TColumnAffinity::Blob)
                        aPlan.numberColumns.push_back(
                            {column.param, declared->Fields(0).AsString(), affinity, 0, {}});
                    break;
                }
        if (const AddressTarget *address = FindAddressTarget(target)) {
            column.role = address->role;
            column.twinParam = ParamIndex(command, Name(address->twin));
            column.emptyCounter = address->emptyCounter;
        }
        aPlan.columns.push_back(column);
    }
    aPlan.street = ParamIndex(command, cStreet);
    aPlan.hno = ParamIndex(command, cHNo);
    aPlan.country = ParamIndex(command, cCountry);
    aPlan.prio = ParamIndex(command, cPrio);
    aPlan.importId = ParamIndex(command, QStringLiteral("_VT_IMPORTID_"));
    aPlan.tableId = ParamIndex(command, QStringLiteral("_VT_TABLEID_"));
    aPlan.intEMail = ParamIndex(command, QStringLiteral("_VT_INTEMAIL_"));
    aPlan.intPhone = ParamIndex(command, QStringLiteral("_VT_INTPHONE_"));
    aPlan.company = ParamIndex(command, QStringLiteral("_VT_COMPANY_"));
    aPlan.intCountry = ParamIndex(command, QStringLiteral("_VT_INTCOUNTRY_"));
    if (IsFieldMapped(aImportFields, cPhoneNumber)) {
        aPlan.phoneNumber = ParamIndex(command, cPhoneNumber);
        aPlan.areaCode = ParamIndex(command, cAreaCode);
        aPlan.countryCode = ParamIndex(command, cCountryCode);
    }
    if (IsFieldMapped(aImportFields, cEMail))
        aPlan.eMail = ParamIndex(command, cEMail);
}

// ---------------------------------------------------------------------------
// The import

void TDedupDatabase::FinishImportRow(int aImportID, bool aCompleted, qint64 aMilliseconds) {
    ExecuteBound(Connection(),
                 QStringLiteral("UPDATE IMPORTS SET IMPRECORDCOUNT = ?, IMPCANCELED = ? WHERE IMPID = ?"),
                 {fRecordsImported, aCompleted ? 0 : 1, aImportID});
    if (aCompleted)
        AddStep(QStringLiteral("IMPORTOVERVIEW"), QStringLiteral("Importübersicht"), 0,
                fImportInfo->RecordCount(), aImportID, double(aMilliseconds) / 86400000.0,
                fImportInfo->AsJSON());
    // The list in memory follows the file at its next use (also after a rollback).
    fImports.reset();
}

bool TDedupDatabase::ImportData(const QString &aName, const QString &aDescription, int &aImportID,
                                const TvtImportFields &aImportFields, TImportStream &aImportStream,
                                TImportMode aImportMode, int aPrio, const QString &aTableID, int &aCounter,
                                const TADEIdleNotify &aIdle, int aIdleCounter) {
    fImportInfo.reset();
    fCanceled = false;
    fStartTime = QDateTime::currentDateTime();
    fEndTime = QDateTime();
    fRecordsPerSecond = 0;
    fRecordsImported = 0;
    fRecordCount = 0;
    QElapsedTimer clock;
    clock.start();
    if (aPrio == 0)
        aPrio = 2;
    if (!Connected())
        throw EADEError(QStringLiteral("Datenbank wurde nicht erstellt!"));
    CheckImportFields(aImportFields);

    aCounter = 0;
    const int idleCounter = std::max(aIdleCounter, 1);
    int interval = idleCounter;
    if (aImportStream.Eof())
        return false;

    if (aImportMode == imOverride) {
        Execute(QStringLiteral("DELETE FROM IMPORTS"));
        CreateAddressTable(aImportFields, aImportStream);
    } else {
        AddMissingColumns(aImportFields, aImportStream);
    }

    if (!LoadImports())
        throw EADEError(QStringLiteral("Es wurde keine gültige Import - Spezifikation gefunden!\n"
                                       "Bitte wenden Sie sich an den Support."));

    // Statement and assigners first: a mapping the table cannot take fails
    // before the import is recorded.
    TImportPlan plan;
    PlanImport(plan, aImportFields, aImportStream);
    TSQLite3Command &command = *plan.command;

    ExecuteBound(Connection(),
                 QStringLiteral("INSERT INTO IMPORTS(IMPPROJECTID, IMPTABLENAME, IMPIMPORTNAME, IMPFILENAME, "
                                "IMPIMPORTDATE, IMPPRIO, IMPTABLEID, IMPRECORDCOUNT, IMPCANCELED) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                 {0, cTable01, aName, aDescription, DaysFromDateTime(fStartTime),
                  IsFieldMapped(aImportFields, cPrio) ? -1 : aPrio, aTableID, 0, 1});
    aImportID = static_cast<int>(Connection().LastInsertRowID());
    fImportInfo = std::make_unique<TVetapImportInfo>(aImportStream.Descriptor());

    plan.recordImportID = aImportID;
    plan.recordTableID = aTableID;

    bool stoppedByCallback = false;
    auto finish = [&](bool aCompleted) {
        fEndTime = QDateTime::currentDateTime();
        for (const QString &warning : aImportStream.Warnings()) {
            fImportInfo->AddWarning(warning);
            LogMessage(warning);
        }
        // Only a finished import keeps the values it tells of.
        for (const TImportPlan::TNumberColumn &column : plan.numberColumns) {
            if (!aCompleted || column.changed == 0)
                continue;
            const QString note = StoredAsNumberNote(column.name, column.changed, column.example);
            fImportInfo->AddValueNote(note);
            LogMessage(note);
        }
        FinishImportRow(aImportID, aCompleted, clock.elapsed());
    };
    auto finalIdle = [&] {
        if (aIdle)
            aIdle(this, aCounter, -1, nullptr);
    };
    try {
        // While the import only appends pages to the file, a small page cache
        // hands them to the file as they fill instead of holding the whole
        // table until the commit, and keeps reusing the memory it has. Pages
        // taken from the free list (an import replacing a large one) go to
        // the journal first, and writing those early would sync the journal
        // again and again: then the cache stays as large as it is.
        std::optional<TSmallPageCache> pageCache;
        // The pages the small cache hands over go to the disk meanwhile.
        std::optional<TEarlyWriteback> writeback;
        if (TSmallPageCache::PragmaValue(Connection(), "freelist_count") == 0) {
            pageCache.emplace(Connection());
            writeback.emplace(fFilename);
        }
        qint64 writtenBack = 0;
        // Records are read a batch ahead on a thread of their own where the
        // stream allows it, and prepared a batch ahead in parts on threads of
        // their own; this thread only binds and writes, part after part in
        // the order read, and keeps the counters and the callback as one
        // reading row by row would. Leaving this block ends the work.
        const bool onThread = aImportStream.ReadsOnAnyThread();
        const int batchRows = onThread ? cImportBatchRows : 1;
        TImportRowValues values(command);
        // Row by row: one batch, read and prepared here before it is written.
        std::array<TImportRowBatch, 2> batches;
        TImportRowBatch *next = &batches[1];
        const std::function<void()> readNext = [&] {
            ReadImportBatch(plan, aImportStream, aPrio, values, *next, batchRows);
        };
        // On threads: the records of batch k + 2 are read while those of k + 1
        // are prepared and those of k written; each set of parts is the
        // preparation of one batch.
        std::array<TRawImportRows, 2> raws;
        std::array<std::array<TImportRowBatch, cPrepareThreads>, 2> parts;
        std::vector<std::unique_ptr<TRawRecordStream>> records;
        std::vector<std::unique_ptr<TImportRowValues>> partValues;
        int set = 0;
        int part = 0;
        int prepareFrom = 0;
        int parseInto = 0;
        auto prepareParts = [&](int aRaw, int aPart) {
            const int count = raws[std::size_t(aRaw)].Count();
            const int first = count * aPart / cPrepareThreads;
            const int end = count * (aPart + 1) / cPrepareThreads;
            PrepareImportRows(plan, raws[std::size_t(aRaw)], first, end, *records[std::size_t(aPart)], aPrio,
                              *partValues[std::size_t(aPart)], parts[std::size_t(aRaw)][std::size_t(aPart)]);
        };
        std::array<std::function<void()>, cPrepareThreads> prepareJobs;
        for (int j = 0; j < cPrepareThreads; ++j)
            prepareJobs[std::size_t(j)] = [&, j] { prepareParts(prepareFrom, j); };
        // The write-out is started by the reading thread there, off the writer's way.
        int batchesRead = 0;
        const std::function<void()> parseJob = [&] {
            ReadRawImportRows(plan, aImportStream, raws[std::size_t(parseInto)], batchRows);
            if (writeback && ++batchesRead % (cWritebackRecords / cImportBatchRows) == 0)
                writeback->Start();
        };
        bool preparing = false;
        bool parsing = false;
        std::optional<TBatchThread> parser;
        std::optional<std::array<TBatchThread, cPrepareThreads>> preparers;

        TImportRowBatch *current = &batches[0];
        if (onThread) {
            std::vector<int> fieldNos;
            for (const TMappedColumn &column : plan.columns)
                if (std::find(fieldNos.begin(), fieldNos.end(), column.fieldNo) == fieldNos.end())
                    fieldNos.push_back(column.fieldNo);
            const int fieldCount = fieldNos.empty() ? 0 : *std::max_element(fieldNos.begin(), fieldNos.end());
            for (TRawImportRows &raw : raws)
                raw.fieldNos = fieldNos;
            for (auto &partsOfSet : parts)
                for (TImportRowBatch &batch : partsOfSet)
                    batch.Reserve(batchRows / cPrepareThreads + 1, values.Count());
            for (int j = 0; j < cPrepareThreads; ++j) {
                records.push_back(std::make_unique<TRawRecordStream>(fieldCount));
                partValues.push_back(std::make_unique<TImportRowValues>(command));
            }
            ReadRawImportRows(plan, aImportStream, raws[0], batchRows);
            for (int j = 0; j < cPrepareThreads; ++j)
                prepareParts(0, j);
            if (raws[0].end == TImportRowBatch::TEnd::More)
                ReadRawImportRows(plan, aImportStream, raws[1], batchRows);
            parser.emplace();
            preparers.emplace();
            current = &parts[0][0];
        } else {
            for (TImportRowBatch &batch : batches)
                batch.Reserve(batchRows, values.Count());
            ReadImportBatch(plan, aImportStream, aPrio, values, *current, batchRows);
        }
        // At the first part of a set: the next batch (read already) is
        // prepared and the one after it read meanwhile.
        auto startAhead = [&] {
            if (!onThread || part != 0 || raws[std::size_t(set % 2)].end != TImportRowBatch::TEnd::More)
                return;
            prepareFrom = (set + 1) % 2;
            for (TBatchThread &preparer : *preparers)
                preparer.Start(prepareJobs[std::size_t(&preparer - preparers->data())]);
            preparing = true;
            if (raws[std::size_t(prepareFrom)].end == TImportRowBatch::TEnd::More) {
                parseInto = set % 2;
                parser->Start(parseJob);
                parsing = true;
            }
        };
        // The batch or part after the current one, which ended with more to come.
        auto moveOn = [&] {
            if (!onThread) {
                readNext();
                std::swap(current, next);
            } else if (part + 1 < cPrepareThreads) {
                current = &parts[std::size_t(set % 2)][std::size_t(++part)];
            } else {
                if (preparing)
                    for (TBatchThread &preparer : *preparers)
                        preparer.Wait();
                if (parsing)
                    parser->Wait();
                preparing = parsing = false;
                ++set;
                part = 0;
                current = &parts[std::size_t(set % 2)][0];
            }
        };

        // The progress of one row taken from a batch, once it is stored:
        // false when the callback stops the import.
        auto countRow = [&](qint64 aSeconds) {
            ++aCounter;
            if (aCounter % idleCounter == 0 && aSeconds >= 5)
                fRecordsPerSecond = static_cast<int>(double(aCounter) * 1000.0 / double(clock.elapsed()));
            interval = AdaptIdleInterval(interval, idleCounter, fRecordsImported, aSeconds);
            if (aCounter % interval == 0 && aIdle && !aIdle(this, aCounter, -1, nullptr)) {
                fCanceled = true;
                stoppedByCallback = true;
                return false;
            }
            return true;
        };

        // Rows taken from the batch but not yet stored, each with the clock
        // of its progress step. They are stored before the callback is due,
        // so the callback and a cancel see exactly the rows stored so far.
        struct TPendingRow {
            int row;
            qint64 seconds;
        };
        std::vector<TPendingRow> pending;
        pending.reserve(std::size_t(batchRows));
        int pendingRecords = 0;
        TSQLite3Command *multi = plan.multiCommand.get();
        TSQLite3Command *rowsInsert = plan.rowsCommand.get();
        std::vector<const TSQLite3StaticValue *> handedOver;
        handedOver.reserve(std::size_t(batchRows));
        const int paramCount = command.ParamCount();

        // Stores the pending rows: a full chunk of records through the
        // statement for several, any other row by row. A chunk the database
        // refuses is written again row by row, so that the rows before the
        // refused one are stored and its error is raised, as writing each
        // alone; not when the refusal ended the caller's transaction.
        auto storePending = [&](const TImportRowBatch &aBatch) {
            bool together = (rowsInsert && pendingRecords > 1) || (multi && pendingRecords == plan.multiRows);
            if (together) {
                const bool inTransaction = Connection().InTransaction();
                try {
                    const TSQLiteConnectionLock lock(Connection().Api(), Connection().Handle());
                    if (rowsInsert) {
                        handedOver.clear();
                        for (const TPendingRow &p : pending)
                            if (!aBatch.IsEmptyLine(p.row))
                                handedOver.push_back(aBatch.Values(p.row));
                        plan.rowsTable->SetRows(handedOver.data(), int(handedOver.size()));
                        rowsInsert->ExecuteKeepingParams();
                        plan.rowsTable->SetRows(nullptr, 0);
                    } else {
                        int slot = 0;
                        for (const TPendingRow &p : pending)
                            if (!aBatch.IsEmptyLine(p.row))
                                aBatch.Bind(p.row, *multi, paramCount * slot++);
                        multi->ExecuteKeepingParams();
                    }
                } catch (...) {
                    if (plan.rowsTable)
                        plan.rowsTable->SetRows(nullptr, 0);
                    if (inTransaction && !Connection().InTransaction())
                        throw;
                    together = false;
                    // Left unreset by the failure.
                    multi = nullptr;
                    rowsInsert = nullptr;
                }
            }
            for (const TPendingRow &p : pending) {
                if (aBatch.IsEmptyLine(p.row)) {
                    fImportInfo->IncEmptyLines();
                } else {
                    for (quint32 fields = aBatch.EmptyFields(p.row); fields != 0; fields &= fields - 1)
                        fImportInfo->IncEmptyField(std::countr_zero(fields));
                    for (TImportPlan::TNumberColumn &column : plan.numberColumns) {
                        const TSQLite3StaticValue &value = aBatch.Values(p.row)[column.param];
                        if (value.kind != TSQLite3StaticValue::TKind::Text)
                            continue;
                        const QStringView text(value.text, value.length);
                        if (!AffinityKeepsText(text, column.affinity) && column.changed++ == 0)
                            column.example = text.toString();
                    }
                    if (!together) {
                        const TSQLiteConnectionLock lock(Connection().Api(), Connection().Handle());
                        aBatch.Bind(p.row, command, 0);
                        command.ExecuteKeepingParams();
                    }
                    ++fRecordsImported;
                    fImportInfo->IncRecordCount();
                }
                if (p.row == aBatch.Count() - 1 && aBatch.End() == TImportRowBatch::TEnd::ErrorAfterRow)
                    std::rethrow_exception(aBatch.Error());
                if (!countRow(p.seconds))
                    return false;
            }
            pending.clear();
            pendingRecords = 0;
            if (writeback && !onThread && fRecordsImported - writtenBack >= cWritebackRecords) {
                writeback->Start();
                writtenBack = fRecordsImported;
            }
            return true;
        };

        bool more = true;
        while (more && !fCanceled) {
            startAhead();
            // The interval as it will be after the pending rows' progress steps.
            int nextInterval = interval;
            for (int row = 0; row < current->Count(); ++row) {
                if (fCanceled) {
                    more = false;
                    break;
                }
                const qint64 seconds = clock.elapsed() / 1000;
                pending.push_back({row, seconds});
                if (!current->IsEmptyLine(row))
                    ++pendingRecords;
                nextInterval =
                    AdaptIdleInterval(nextInterval, idleCounter, fRecordsImported + pendingRecords, seconds);
                const bool callbackDue = aIdle && (aCounter + int(pending.size())) % nextInterval == 0;
                if (callbackDue || pendingRecords == plan.multiRows || row == current->Count() - 1) {
                    if (!storePending(*current)) {
                        more = false;
                        break;
                    }
                    nextInterval = interval;
                }
            }
            if (!more || fCanceled)
                break;
            switch (current->End()) {
            case TImportRowBatch::TEnd::ErrorBeforeRow:
                std::rethrow_exception(current->Error());
            case TImportRowBatch::TEnd::SourceEnd:
            case TImportRowBatch::TEnd::ErrorAfterRow:
                more = false;
                break;
            case TImportRowBatch::TEnd::More:
                moveOn();
                break;
            }
        }
    } catch (...) {
        // A failed import is finished as not completed (no working step), and
        // nothing raised on the way may hide the original error from the caller.
        try {
            finish(false);
        } catch (const std::exception &e) {
            LogMessage(QStringLiteral("Der Import konnte nicht abgeschlossen werden: %1")
                           .arg(QString::fromUtf8(e.what())));
        }
        try {
            finalIdle();
        } catch (...) {
            // The callback's own trouble must not replace the import's error.
        }
        throw;
    }
    finish(!fCanceled);
    finalIdle();
    if (stoppedByCallback)
        throw ECancelException();
    return !fCanceled;
}
