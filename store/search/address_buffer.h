#pragma once

#include "project/address_dedub_mode.h"
#include "search/address_item.h"
#include "search/address_rows.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

class TSimilarityCheck;
class TSQLite3Resultset;

// The columns of the sorted rows that fill an address record, as positions in
// one result set: looked up by name once, read by position for every row.
struct TAddressColumns {
    int ID = -1, Prio = -1, Table = -1, HasDup = -1, HeadID = -1, Company = -1, Sexcode = -1, Firstname = -1,
        Lastname = -1, Street = -1, StreetNo = -1, ZIP = -1, City = -1, Country = -1;

    // Raises the result set's "Field \"%s\" not found" for a missing column.
    static TAddressColumns Lookup(const TSQLite3Resultset &aDataset);
};

// Fills aItem from the current row: the whole record is zeroed first, texts
// lose their double quotes, which compare as nothing, and are cut to their
// field (254 characters for the company, 99 for the others).
// Which columns go into the name fields depends on the mode. Allocates nothing.
void FillAddressItem(TAddressItem &aItem, const TSQLite3Resultset &aDataset, const TAddressColumns &aColumns,
                     TAddressDeDUBMode aMode);
// Only the fields that decide the grouping of an exact pass (size tag, ID,
// priorities, pool, head id and flag); the texts are left as they are.
void FillGroupingFields(TAddressItem &aItem, const TSQLite3Resultset &aDataset,
                        const TAddressColumns &aColumns);
// The same from a row held in memory.
void FillAddressItem(TAddressItem &aItem, const TAddressRows &aRows, std::size_t aRow,
                     TAddressDeDUBMode aMode);
void FillGroupingFields(TAddressItem &aItem, const TAddressRows &aRows, std::size_t aRow);
// The same with the columns looked up on this call; false (record untouched)
// when the result set is at its end.
bool FillAddressItem(TAddressItem &aItem, const TSQLite3Resultset &aDataset, TAddressDeDUBMode aMode);

// Stands between the sorted rows of one pass and the similarity library: turns
// each row into an address record, hands the records over (first enough to
// fill every window, then one step of windows at a time, and empty placeholders
// once the rows are exhausted), and keeps every record alive in a ring until
// the library can no longer refer to it.
//
// Running position p counts every record handed over, placeholders included,
// and lives in slot p mod cSlots. The library keeps the last S + W - 1 of them
// (window size S, window count W), so the ring outlives them while S + W stays
// within cMaxWindowSum. The windows of the current batch start at the running
// positions WindowStart() .. WindowStart() + W - 1.
class TAddressBuffer {
public:
    static constexpr int cSlots = 2048;
    static constexpr int cMaxWindowSum = cSlots - 1;

    // Takes window size and count from aSimCheck whenever it needs them; does
    // not own it.
    explicit TAddressBuffer(TSimilarityCheck &aSimCheck);
    ~TAddressBuffer();
    TAddressBuffer(const TAddressBuffer &) = delete;
    TAddressBuffer &operator=(const TAddressBuffer &) = delete;

    // Raises "Anzahl Suchfenster plus Anzahl Suchumgebung darf nicht mehr als
    // 2047 sein!" when W + S exceeds the ring.
    static void CheckWindowLimit(int aWindowSize, int aWindowCount);

    // Binds an open result set positioned on its first row (not owned) and hands
    // the first windows to the library.
    void SetDataset(TSQLite3Resultset &aDataset);
    TSQLite3Resultset *Dataset() const { return fDataset; }
    // The same for rows held in memory, taken in aOrder (both not owned).
    void SetRows(const TAddressRows &aRows, const std::vector<std::uint32_t> &aOrder);

    // Reads the next step of rows (unless AsyncFetch) and hands them over; true
    // when the read found at least one row.
    bool AddAddress();
    // Only with AsyncFetch: reads the next step without handing it over.
    bool FetchAddress();
    // Whether the rows of the next step may be read while the library compares
    // the current batch: their slots must lie outside the records it holds.
    bool CanPrefetch() const;
    // Reads the next step of rows into the ring without handing them over and
    // without changing what Eof answers; the next AddAddress hands them over.
    void Prefetch();
    // The same for rows held in memory, in parts that several threads may
    // take at once: BeginPrefetch on the owner's thread, then PrefetchPart on
    // any threads, each filling records the others have not taken, then, once
    // all have returned, EndPrefetch on the owner's thread.
    void BeginPrefetch();
    void PrefetchPart();
    void EndPrefetch();
    // True once the rows are exhausted and every address that has a successor
    // has been the first of a window of a handed-over batch.
    bool Eof() const;

    bool AsyncFetch() const { return fAsyncFetch; }
    void SetAsyncFetch(bool aValue) { fAsyncFetch = aValue; }
    TAddressDeDUBMode AddressMode() const { return fAddressMode; }
    void SetAddressMode(TAddressDeDUBMode aMode) { fAddressMode = aMode; }
    // Carried for the project; it changes nothing in the records.
    bool UsePhonetik() const { return fUsePhonetik; }
    void SetUsePhonetik(bool aValue) { fUsePhonetik = aValue; }
    // Rows read by the last read.
    int Size() const { return fSize; }
    // Rows read since the result set was bound.
    int RecordPosistion() const { return fRecordPosistion; }
    // Real addresses from the first window of the current batch on.
    int LiveCount() const;
    // Running position of the first window of the current batch.
    std::int64_t WindowStart() const;

private:
    static std::size_t Slot(std::int64_t aPosition) { return std::size_t(aPosition % cSlots); }
    int WindowSize() const;
    int WindowCount() const;
    // aEndMet is set once the rows are exhausted.
    bool FetchRows(bool aFirst, bool &aEndMet);
    bool PushRows();
    // The first read and hand-over once rows are bound.
    void Start();

    TAddressColumns fColumns;
    TSimilarityCheck &fSimCheck;
    bool fAsyncFetch = false;
    TSQLite3Resultset *fDataset = nullptr;
    const TAddressRows *fRows = nullptr;
    const std::vector<std::uint32_t> *fOrder = nullptr;
    std::size_t fNextRow = 0;
    TAddressDeDUBMode fAddressMode = TAddressDeDUBMode::admCompanyCustomer;
    int fSize = 0;
    std::int64_t fAddrPosStart = 0;        // running position of the first row of the last read
    std::int64_t fAddrPosEnd = 0;          // running position after the last row read
    std::int64_t fHanded = 0;              // records and placeholders handed over
    std::int64_t fRealCount = 0;           // real addresses handed over (they come first)
    bool fEndMet = false;                  // the rows are exhausted
    bool fPrefetched = false;              // the rows of the next step are read, not yet handed over
    bool fPrefetchEndMet = false;          // the read of those rows met the end
    std::size_t fPartRows = 0;             // rows of the prefetch in parts
    std::atomic<std::size_t> fPartNext{0}; // the next of them not yet taken
    int fRecordPosistion = 0;
    bool fUsePhonetik = false;
    // 2048 records of 2138 bytes: too large for the stack a pass may live on.
    std::unique_ptr<TAddressItem[]> fAddressItems;
};
