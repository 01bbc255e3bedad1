#include "search/address_buffer.h"

#include "connection/sqlite3_database.h"
#include "search/compared_text.h"
#include "search/similarity_check.h"
#include "statements/sqlite3_resultset.h"

#include "streams/ade_base.h"

#include <QString>

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

using Text = std::u16string_view;

// The text of a column of the current row, read in place: valid until the
// cursor moves. NULL reads as empty text.
Text ColumnText(const TSQLite3Resultset &aDataset, int aColumn) {
    const TSQLiteApi &api = aDataset.GetDatabase()->Api();
    sqlite3_stmt *stmt = aDataset.Statement();
    const void *text = api.column_text16(stmt, aColumn);
    if (!text)
        return {};
    return Text(static_cast<const char16_t *>(text), std::size_t(api.column_bytes16(stmt, aColumn)) / 2);
}

std::int64_t ColumnInteger(const TSQLite3Resultset &aDataset, int aColumn) {
    return aDataset.GetDatabase()->Api().column_int64(aDataset.Statement(), aColumn);
}

// Copies at most N - 1 compared units and ends them: the library reads a
// field up to its terminator, so what lies behind it is never looked at.
template <std::size_t N>
void PutText(char16_t (&aField)[N], Text aText) {
    std::size_t n = 0;
    for (const char16_t c : aText) {
        if (!IsCompared(c))
            continue;
        if (n == N - 1)
            break;
        aField[n++] = c;
    }
    aField[n] = 0;
}

char16_t UpperAZ(char16_t aChar) {
    return aChar >= u'a' && aChar <= u'z' ? char16_t(aChar - 32) : aChar;
}

// Without the blanks and quotes at both ends.
Text TrimBlanks(Text aText) {
    while (!aText.empty() && (aText.front() == u' ' || !IsCompared(aText.front())))
        aText.remove_prefix(1);
    while (!aText.empty() && (aText.back() == u' ' || !IsCompared(aText.back())))
        aText.remove_suffix(1);
    return aText;
}

// The position of the next compared unit from aAt on.
std::size_t NextCompared(Text aText, std::size_t aAt) {
    while (aAt < aText.size() && !IsCompared(aText[aAt]))
        ++aAt;
    return aAt;
}

// Whether aNeedle occurs in aHaystack as the library compares them: the
// letters a-z upper-cased, quotes left out of both.
bool ContainsUpperAZ(Text aHaystack, Text aNeedle) {
    const std::size_t first = NextCompared(aNeedle, 0);
    if (first == aNeedle.size())
        return true;
    for (std::size_t at = NextCompared(aHaystack, 0); at < aHaystack.size();
         at = NextCompared(aHaystack, at + 1)) {
        std::size_t h = at, n = first;
        while (n < aNeedle.size() && h < aHaystack.size() && UpperAZ(aHaystack[h]) == UpperAZ(aNeedle[n])) {
            n = NextCompared(aNeedle, n + 1);
            h = NextCompared(aHaystack, h + 1);
        }
        if (n == aNeedle.size())
            return true;
    }
    return false;
}

// Last name and company into one company field: a value is left out when it
// is empty or when one of the two texts already holds the other (Meyer and
// Meyer GmbH give Meyer; Schulz and Bau AG give Schulz Bau AG).
void JoinFieldTexts(char16_t (&aField)[SIM_COMPANY_CAPACITY], Text aLastname, Text aCompany) {
    constexpr std::size_t room = SIM_COMPANY_CAPACITY - 1;
    std::size_t length = 0;
    Text sofar;
    auto append = [&](Text aText) {
        if (length > 0 && length < room)
            aField[length++] = u' ';
        for (const char16_t c : aText) {
            if (length == room)
                break;
            if (IsCompared(c))
                aField[length++] = c;
        }
        aField[length] = 0;
    };
    if (!TrimBlanks(aLastname).empty()) {
        append(aLastname);
        sofar = aLastname;
    }
    const Text company = TrimBlanks(aCompany);
    if (company.empty())
        return;
    if (!sofar.empty() && (ContainsUpperAZ(sofar, company) || ContainsUpperAZ(company, sofar)))
        return;
    append(aCompany);
}

} // namespace

TAddressColumns TAddressColumns::Lookup(const TSQLite3Resultset &aDataset) {
    auto at = [&](const char *aName) { return aDataset.FieldByName(QLatin1String(aName)).Index(); };
    TAddressColumns c;
    c.ID = at("_VT_ID_");
    c.Prio = at("_VT_PRIO_");
    c.Table = at("_VT_TABLEID_");
    c.HasDup = at("_VT_HASDUPLICATES_");
    c.HeadID = at("_VT_DUBHEADID_");
    c.Company = at("_VT_COMPANY_");
    c.Sexcode = at("_VT_SEXCODE_");
    c.Firstname = at("_VT_FIRSTNAME_");
    c.Lastname = at("_VT_LASTNAME_");
    c.Street = at("_VT_STREET1_");
    c.StreetNo = at("_VT_HNO_");
    c.ZIP = at("_VT_ZIPCODE_");
    c.City = at("_VT_LOCATION1_");
    c.Country = at("_VT_COUNTRY_");
    return c;
}

namespace {

// The current row of a result set, by the columns looked up once.
struct TResultsetRow {
    const TSQLite3Resultset &Dataset;
    const TAddressColumns &Columns;
    std::int64_t ID() const { return ColumnInteger(Dataset, Columns.ID); }
    std::int64_t Prio() const { return ColumnInteger(Dataset, Columns.Prio); }
    std::int64_t HasDuplicates() const { return ColumnInteger(Dataset, Columns.HasDup); }
    std::int64_t HeadID() const { return ColumnInteger(Dataset, Columns.HeadID); }
    char16_t Table() const {
        const Text table = Column(TAddressRows::cTable);
        return table.empty() ? char16_t(0) : table.front();
    }
    Text Column(TAddressRows::TColumn aColumn) const {
        const int columns[] = {Columns.Table,    Columns.Company, Columns.Sexcode,  Columns.Firstname,
                               Columns.Lastname, Columns.Street,  Columns.StreetNo, Columns.ZIP,
                               Columns.City,     Columns.Country};
        return ColumnText(Dataset, columns[aColumn]);
    }
};

// A row of the rows held in memory.
struct TMemoryRow {
    const TAddressRows &Rows;
    std::size_t Row;
    std::int64_t ID() const { return Rows.ID(Row); }
    std::int64_t Prio() const { return Rows.Prio(Row); }
    std::int64_t HasDuplicates() const { return Rows.HasDuplicates(Row); }
    std::int64_t HeadID() const { return Rows.HeadID(Row); }
    char16_t Table() const { return Rows.Table(Row); }
    Text Column(TAddressRows::TColumn aColumn) const { return Rows.Text(Row, aColumn); }
};

// A row held in memory with all its texts found in one walk.
struct TMemoryRowTexts {
    const TAddressRows &Rows;
    std::size_t Row;
    Text Texts[TAddressRows::cTextColumns];
    TMemoryRowTexts(const TAddressRows &aRows, std::size_t aRow) : Rows(aRows), Row(aRow) {
        Rows.Texts(Row, Texts);
    }
    std::int64_t ID() const { return Rows.ID(Row); }
    std::int64_t Prio() const { return Rows.Prio(Row); }
    std::int64_t HasDuplicates() const { return Rows.HasDuplicates(Row); }
    std::int64_t HeadID() const { return Rows.HeadID(Row); }
    char16_t Table() const { return Rows.Table(Row); }
    Text Column(TAddressRows::TColumn aColumn) const { return Texts[aColumn]; }
};

template <class TRowReader>
void FillGrouping(TAddressItem &aItem, const TRowReader &aRow) {
    aItem.dwSize = SIM_ADDRESS_SIZE;
    aItem.ID = std::uint32_t(aRow.ID());
    aItem.PrioOrig = std::int32_t(aRow.Prio());
    aItem.HasDublicates = aRow.HasDuplicates() == 1 ? -1 : 0;
    aItem.HeadID = std::int32_t(aRow.HeadID());
    aItem.Table = aRow.Table();
    aItem.PrioSim = std::int32_t(aItem.Table) - 65 + aItem.PrioOrig;
}

template <class TRowReader>
void FillItem(TAddressItem &aItem, const TRowReader &aRow, TAddressDeDUBMode aMode) {
    using R = TAddressRows;
    // Only the fields and each text's terminator are written: zeroing the
    // whole record cost more than all the rest of the feeding.
    aItem.Reserved[0] = aItem.Reserved[1] = aItem.Reserved[2] = aItem.Reserved[3] = 0;
    FillGrouping(aItem, aRow);
    aItem.company[0] = aItem.title[0] = aItem.first_name[0] = aItem.last_name[0] = 0;
    using enum TAddressDeDUBMode;
    switch (aMode) {
    case admNotUsed:
        break;
    case admCustomer:
    case admCompanyCustomer:
        if (aMode == admCompanyCustomer)
            PutText(aItem.company, aRow.Column(R::cCompany));
        // The salutation, not the academic title, goes into the title field.
        PutText(aItem.title, aRow.Column(R::cSexcode));
        PutText(aItem.first_name, aRow.Column(R::cFirstname));
        PutText(aItem.last_name, aRow.Column(R::cLastname));
        break;
    case admCompanyOnly:
        PutText(aItem.company, aRow.Column(R::cCompany));
        break;
    case admLastnameCompany:
        JoinFieldTexts(aItem.company, aRow.Column(R::cLastname), aRow.Column(R::cCompany));
        break;
    case admLastnameOnly:
        PutText(aItem.last_name, aRow.Column(R::cLastname));
        break;
    }
    PutText(aItem.street, aRow.Column(R::cStreet));
    PutText(aItem.street_nr, aRow.Column(R::cHNo));
    PutText(aItem.zip_code, aRow.Column(R::cZIP));
    PutText(aItem.city, aRow.Column(R::cCity));
    PutText(aItem.country, aRow.Column(R::cCountry));
}

} // namespace

void FillGroupingFields(TAddressItem &aItem, const TSQLite3Resultset &aDataset,
                        const TAddressColumns &aColumns) {
    FillGrouping(aItem, TResultsetRow{aDataset, aColumns});
}

void FillGroupingFields(TAddressItem &aItem, const TAddressRows &aRows, std::size_t aRow) {
    FillGrouping(aItem, TMemoryRow{aRows, aRow});
}

void FillAddressItem(TAddressItem &aItem, const TSQLite3Resultset &aDataset, const TAddressColumns &aColumns,
                     TAddressDeDUBMode aMode) {
    FillItem(aItem, TResultsetRow{aDataset, aColumns}, aMode);
}

void FillAddressItem(TAddressItem &aItem, const TAddressRows &aRows, std::size_t aRow,
                     TAddressDeDUBMode aMode) {
    FillItem(aItem, TMemoryRowTexts(aRows, aRow), aMode);
}

bool FillAddressItem(TAddressItem &aItem, const TSQLite3Resultset &aDataset, TAddressDeDUBMode aMode) {
    if (!aDataset.Active() || aDataset.Eof())
        return false;
    FillAddressItem(aItem, aDataset, TAddressColumns::Lookup(aDataset), aMode);
    return true;
}

TAddressBuffer::TAddressBuffer(TSimilarityCheck &aSimCheck)
    : fSimCheck(aSimCheck), fAddressItems(std::make_unique_for_overwrite<TAddressItem[]>(cSlots)) {
    fSize = WindowCount() == 1 ? WindowSize() : WindowCount() + WindowSize() - 1;
}

TAddressBuffer::~TAddressBuffer() = default;

int TAddressBuffer::WindowSize() const {
    return fSimCheck.WindowSize();
}
int TAddressBuffer::WindowCount() const {
    return std::max(1, fSimCheck.WindowCount());
}

void TAddressBuffer::CheckWindowLimit(int aWindowSize, int aWindowCount) {
    if (aWindowSize + aWindowCount > cMaxWindowSum)
        throw EADEError(
            QStringLiteral("Anzahl Suchfenster plus Anzahl Suchumgebung darf nicht mehr als %1 sein!")
                .arg(cMaxWindowSum));
}

void TAddressBuffer::SetDataset(TSQLite3Resultset &aDataset) {
    fColumns = TAddressColumns::Lookup(aDataset);
    fDataset = &aDataset;
    fRows = nullptr;
    Start();
}

void TAddressBuffer::SetRows(const TAddressRows &aRows, const std::vector<std::uint32_t> &aOrder) {
    fDataset = nullptr;
    fRows = &aRows;
    fOrder = &aOrder;
    fNextRow = 0;
    Start();
}

void TAddressBuffer::Start() {
    fRecordPosistion = 0;
    fSize = 0;
    fAddrPosStart = fAddrPosEnd = 0;
    fHanded = fRealCount = 0;
    fEndMet = false;
    fPrefetched = fPrefetchEndMet = false;
    FetchRows(true, fEndMet);
    PushRows();
}

bool TAddressBuffer::AddAddress() {
    if (fPrefetched) {
        fPrefetched = false;
        fEndMet = fEndMet || fPrefetchEndMet;
    } else if (!fAsyncFetch) {
        FetchRows(false, fEndMet);
    }
    return PushRows();
}

bool TAddressBuffer::FetchAddress() {
    if (!fAsyncFetch)
        throw EADEError(
            QStringLiteral("Programmierfehler: TAddressBuffer.FetchAddress darf nur aufgerufen werden, "
                           "wenn auf \"True\" gesetzt wurde."));
    return FetchRows(false, fEndMet);
}

bool TAddressBuffer::CanPrefetch() const {
    // The library holds the last S + W - 1 records; the next step adds W.
    return !fAsyncFetch && !fPrefetched && (fDataset || fRows) &&
           2 * WindowCount() + WindowSize() - 1 <= cSlots;
}

void TAddressBuffer::Prefetch() {
    fPrefetchEndMet = false;
    FetchRows(false, fPrefetchEndMet);
    fPrefetched = true;
}

void TAddressBuffer::BeginPrefetch() {
    fPartRows = std::min(std::size_t(WindowCount()), fOrder->size() - fNextRow);
    fPartNext.store(0, std::memory_order_relaxed);
}

void TAddressBuffer::PrefetchPart() {
    // Row i of the step goes to the slot FetchRows gives it.
    const std::vector<std::uint32_t> &order = *fOrder;
    for (std::size_t i = fPartNext.fetch_add(1, std::memory_order_relaxed); i < fPartRows;
         i = fPartNext.fetch_add(1, std::memory_order_relaxed)) {
        fRows->PrefetchAhead(order, fNextRow + i);
        FillAddressItem(fAddressItems[Slot(fHanded + std::int64_t(i))], *fRows, order[fNextRow + i],
                        fAddressMode);
    }
}

void TAddressBuffer::EndPrefetch() {
    const auto rows = std::int64_t(fPartRows);
    fAddrPosStart = fHanded;
    fAddrPosEnd = fHanded + rows;
    fSize = int(rows);
    fRecordPosistion += int(rows);
    fNextRow += fPartRows;
    fPrefetchEndMet = fNextRow >= fOrder->size();
    fPrefetched = true;
}

std::int64_t TAddressBuffer::WindowStart() const {
    return std::max<std::int64_t>(0, fHanded - (WindowCount() + WindowSize() - 1));
}

int TAddressBuffer::LiveCount() const {
    return int(std::max<std::int64_t>(0, fRealCount - WindowStart()));
}

bool TAddressBuffer::Eof() const {
    // The last address needs no window of its own: nothing follows it.
    return fEndMet && WindowStart() + WindowCount() >= fRealCount - 1;
}

bool TAddressBuffer::FetchRows(bool aFirst, bool &aEndMet) {
    const int size = WindowSize();
    const int count = WindowCount();
    // Every slot is filled whole before it is handed over, so the ring needs no
    // zeroing of its own.
    if (aFirst)
        CheckWindowLimit(size, count);
    const int wanted = aFirst ? size + count - 1 : count;
    fAddrPosStart = fHanded;
    fAddrPosEnd = fAddrPosStart;
    fSize = 0;
    if (fRows) {
        const std::vector<std::uint32_t> &order = *fOrder;
        const std::size_t rows = order.size();
        for (int i = 0; i < wanted && fNextRow < rows; ++i) {
            fRows->PrefetchAhead(order, fNextRow);
            FillAddressItem(fAddressItems[Slot(fAddrPosEnd)], *fRows, order[fNextRow++], fAddressMode);
            ++fAddrPosEnd;
            ++fRecordPosistion;
            ++fSize;
        }
        if (fNextRow >= rows)
            aEndMet = true;
        return fSize > 0;
    }
    if (!fDataset)
        return false;
    // One lock for the whole step instead of one per column read.
    const TSQLite3Database &db = *fDataset->GetDatabase();
    const TSQLiteConnectionLock lock(db.Api(), db.Handle());
    for (int i = 0; i < wanted; ++i) {
        if (!fDataset->Active() || fDataset->Eof()) {
            aEndMet = true;
            break;
        }
        FillAddressItem(fAddressItems[Slot(fAddrPosEnd)], *fDataset, fColumns, fAddressMode);
        ++fAddrPosEnd;
        ++fRecordPosistion;
        ++fSize;
        fDataset->Next();
    }
    // A read that ends exactly on the last row learns of the end only with the next one.
    if (!fDataset->Active() || fDataset->Eof())
        aEndMet = true;
    return fSize > 0;
}

bool TAddressBuffer::PushRows() {
    // The rows just read, then empty records up to one step of windows: a record
    // whose size tag is 0 stands for the library's placeholder.
    const int placeholders = std::max(0, WindowCount() - int(fAddrPosEnd - fAddrPosStart));
    const std::int64_t end = fAddrPosEnd + placeholders;
    for (std::int64_t p = fAddrPosEnd; p < end; ++p)
        std::memset(static_cast<void *>(&fAddressItems[Slot(p)]), 0, sizeof(TAddressItem));
    // One call per contiguous piece of the ring, prepared by the library's
    // preparation pool.
    for (std::int64_t p = fAddrPosStart; p < end;) {
        const std::size_t slot = Slot(p);
        const int n = int(std::min<std::int64_t>(end - p, std::int64_t(cSlots - slot)));
        if (fSimCheck.AddAddress(AsSimAddress(&fAddressItems[slot]), n) != 0)
            throw EADEError(QStringLiteral(
                "Es ist ein Fehler beim hinzufügen einer neuen Adresse aufgetreten. Das Programm kann nicht "
                "fortgeführt und sollte daher beendet werden!"));
        p += n;
    }
    fRealCount += fAddrPosEnd - fAddrPosStart;
    fHanded = end;
    fAddrPosStart = fAddrPosEnd = end;
    return fSize > 0;
}
