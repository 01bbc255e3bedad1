#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

class TSQLite3Database;

// The columns of TABLE01 that the passes of a search read, held in memory
// for the whole run: read once instead of once per pass, and put into each
// pass's order here instead of through a sorted copy in the sort database.
//
// The orders are those the engine gives for the passes' ORDER BY lists (texts
// compared by the bytes of the project's encoding, one with a combining mark
// composed; NULL first, then priority, then row). Load declines, and the
// search takes the way through the sort database, wherever that equality
// could not be promised: a value of another type in a text column or in the
// priority, a text longer than 65,534 units, a surrogate in a key that is
// lower-cased, in a UTF-8 file a surrogate or a replacement character in any
// text.
class TAddressRows {
public:
    // Text columns, by position.
    enum TColumn : int {
        cTable,
        cCompany,
        cSexcode,
        cFirstname,
        cLastname,
        cStreet,
        cHNo,
        cZIP,
        cCity,
        cCountry,
        cPhone,
        cEMail,
        cTextColumns
    };

    // One column of a sort order; Folded: the key is compared trimmed of
    // blanks and with A-Z lower-cased, as LOWER(TRIM(column)).
    struct TKey {
        TColumn Column;
        bool Folded = false;
    };

    // The project's encoding, whose bytes the engine compares.
    enum class TEncoding { Utf16le, Utf16be, Utf8 };

    // Null when the rows cannot be held here with the engine's order (see above).
    // With aThreads above 1 parts of at least aRowsPerThread rows are read side
    // by side through connections of their own (see there).
    static std::unique_ptr<TAddressRows> Load(TSQLite3Database &aDatabase, int aThreads = 1,
                                              std::int64_t aRowsPerThread = 100000);

    std::size_t Count() const { return fRows.size(); }
    // The integers as sqlite3_column_int64 reads them (NULL is 0).
    std::int64_t ID(std::size_t aRow) const { return fRows[aRow].ID; }
    std::int64_t Prio(std::size_t aRow) const { return fRows[aRow].Prio; }
    std::int64_t HasDuplicates(std::size_t aRow) const { return fRows[aRow].HasDup; }
    std::int64_t HeadID(std::size_t aRow) const { return fRows[aRow].HeadID; }
    // The first unit of the pool column, 0 when it is empty or NULL.
    char16_t Table(std::size_t aRow) const { return fRows[aRow].Table; }
    // The text as sqlite3_column_text16 reads it (NULL is empty).
    std::u16string_view Text(std::size_t aRow, TColumn aColumn) const;
    bool IsNull(std::size_t aRow, TColumn aColumn) const;
    // Both in one walk over the row.
    std::u16string_view Text(std::size_t aRow, TColumn aColumn, bool &aNull) const;
    // Every text of a row in one walk over it (NULL is empty).
    void Texts(std::size_t aRow, std::u16string_view (&aTexts)[cTextColumns]) const;
    // Rows read in an order lie all over memory: reading the row at aAt of
    // aOrder, this asks the processor for the rows a little further on, for
    // their records first and for their texts once the records have arrived,
    // every line of them: the walk over a row's texts otherwise waits for
    // each line in turn.
    void PrefetchAhead(const std::vector<std::uint32_t> &aOrder, std::size_t aAt) const {
        constexpr std::size_t recordAhead = 16, textsAhead = 8;
        if (aAt + recordAhead < aOrder.size())
            __builtin_prefetch(&fRows[aOrder[aAt + recordAhead]]);
        if (aAt + textsAhead < aOrder.size()) {
            const TRow &row = fRows[aOrder[aAt + textsAhead]];
            const char *text = reinterpret_cast<const char *>(TextStart(row));
            for (unsigned line = 0; line < row.TextLines; ++line)
                __builtin_prefetch(text + cLineBytes * line);
        }
    }

    // The same for a walk that reads only the rows' records, not their texts.
    void PrefetchRecordAhead(const std::vector<std::uint32_t> &aOrder, std::size_t aAt) const {
        constexpr std::size_t recordAhead = 16;
        if (aAt + recordAhead < aOrder.size())
            __builtin_prefetch(&fRows[aOrder[aAt + recordAhead]]);
    }

    // The rows in the order of the keys, then priority, then row id; sorted on
    // up to aThreads threads. The rank of each row's value in a key column is
    // kept for the orders that follow.
    std::vector<std::uint32_t> Order(const std::vector<TKey> &aKeys, int aThreads);
    // Once rows were put into an order by a folded key of aColumn: per row
    // the rank of the key (0 for NULL), and whether the key, trimmed of
    // blanks, is not empty and neither begins nor ends with a control
    // character, so that trimming every character up to the blank leaves it
    // the same.
    const std::vector<std::uint32_t> &FoldedRanks(TColumn aColumn) const { return fRanks[aColumn][1]; }
    bool TrimsAlike(std::size_t aRow, TColumn aColumn) const { return fTrimsAlike[aColumn][aRow]; }
    // Ranks the keys' columns beforehand, side by side on up to aThreads
    // threads, for the orders to come.
    void RankKeys(const std::vector<TKey> &aKeys, int aThreads);
    // Moves the rows' texts in memory into the order of aColumn's values, as
    // ranked for an order before (rows of equal value stay in turn); copied
    // on up to aThreads threads. Orders that begin with that column, or with
    // one that follows it closely, then read the texts nearly in turn instead
    // of from all over memory, where beyond the processor's caches nearly
    // every row waited for memory. Nothing changes without such ranks or
    // when the memory for the copy is lacking.
    void GroupTexts(TColumn aColumn, int aThreads);

private:
    static constexpr std::uint16_t cNull = 0xFFFF;
    static constexpr int cChunkBits = 22; // units per chunk of text
    static constexpr unsigned cLineBytes = 64;
    static constexpr unsigned cMaxTextLines = 8; // prefetched at most
    struct TRow {
        std::int64_t ID = 0, Prio = 0, HasDup = 0, HeadID = 0;
        std::uint32_t Texts = 0; // chunk << cChunkBits | offset; per column its length, then its units
        bool PrioNull = false;
        std::uint8_t TextLines = 0; // cache lines the texts touch, up to cMaxTextLines
        char16_t Table = 0;
    };
    static_assert(sizeof(TRow) == 40, "the lines of a row's texts fit into the record's padding");
    // Appends the rows of TABLE01 (those with a ROWID in the range, if given)
    // in the order of their ROWIDs; false when they cannot be held (see above).
    bool ReadRows(TSQLite3Database &aDatabase, std::optional<std::pair<std::int64_t, std::int64_t>> aRowIDs);
    // The units of a row's texts, lengths included.
    std::size_t RowUnits(const TRow &aRow) const;
    // Where a column's length and units begin within its row.
    const char16_t *ColumnStart(std::size_t aRow, TColumn aColumn) const;
    const char16_t *TextStart(const TRow &aRow) const {
        return fChunks[aRow.Texts >> cChunkBits].get() + (aRow.Texts & ((1u << cChunkBits) - 1));
    }
    // Per row the rank of its value among the column's values in the key's
    // order: equal values share a rank, NULL has rank 0.
    const std::vector<std::uint32_t> &Ranks(const TKey &aKey, int aThreads);

    TEncoding fEncoding = TEncoding::Utf16le;
    std::vector<TRow> fRows;
    // Aligned to and advised as huge pages: rows read in an order reach all
    // over them, and with small pages nearly every row cost a walk of the
    // page tables.
    struct TChunkFree {
        void operator()(char16_t *aChunk) const noexcept;
    };
    using TChunk = std::unique_ptr<char16_t[], TChunkFree>;
    static TChunk NewChunk();
    std::vector<TChunk> fChunks;
    std::vector<std::uint32_t> fRanks[cTextColumns][2]; // by column and folding
    std::vector<bool> fTrimsAlike[cTextColumns];        // of folded keys
};
