#include "search/address_rows.h"

#include "connection/sqlite3_database.h"
#include "project/composed_text.h"
#include "statements/sqlite3_resultset.h"

#include <QFileInfo>

#include <sys/mman.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <limits>
#include <new>
#include <stdexcept>
#include <thread>

namespace {

using TextView = std::u16string_view;

// Columns of the query below, in this order: row id, id, priority, head flag,
// head id, then the text columns in the order of TAddressRows::TColumn.
const char *const kQuery =
    "SELECT ROWID, _VT_ID_, _VT_PRIO_, _VT_HASDUPLICATES_, _VT_DUBHEADID_, _VT_TABLEID_, _VT_COMPANY_, "
    "_VT_SEXCODE_, _VT_FIRSTNAME_, _VT_LASTNAME_, _VT_STREET1_, _VT_HNO_, _VT_ZIPCODE_, _VT_LOCATION1_, "
    "_VT_COUNTRY_, _VT_INTPHONE_, _VT_INTEMAIL_ FROM TABLE01%1 ORDER BY ROWID";
constexpr int cFirstText = 5;

TextView TrimSpaces(TextView aText) {
    while (!aText.empty() && aText.front() == u' ')
        aText.remove_prefix(1);
    while (!aText.empty() && aText.back() == u' ')
        aText.remove_suffix(1);
    return aText;
}

// The weight of a unit in the order of the bytes of the project's encoding:
// UTF-16LE compares the low byte first; UTF-8 compares code points, which
// puts surrogates (pairs, as a lone one cannot be stored there) after U+FFFF.
unsigned UnitWeight(char16_t aUnit, TAddressRows::TEncoding aEncoding) {
    switch (aEncoding) {
    case TAddressRows::TEncoding::Utf16le:
        return unsigned((aUnit & 0xFF) << 8 | aUnit >> 8);
    case TAddressRows::TEncoding::Utf16be:
        return aUnit;
    default:
        return aUnit < 0xD800 ? aUnit : aUnit >= 0xE000 ? aUnit - 0x800u : aUnit + 0x2000u;
    }
}

char16_t LowerAZ(char16_t aUnit) {
    return aUnit >= u'A' && aUnit <= u'Z' ? char16_t(aUnit + 32) : aUnit;
}

int CompareBytes(TextView aA, TextView aB, TAddressRows::TEncoding aEncoding) {
    const std::size_t n = std::min(aA.size(), aB.size());
    if (aEncoding == TAddressRows::TEncoding::Utf16le) {
        if (n > 0)
            if (const int c = std::memcmp(aA.data(), aB.data(), n * sizeof(char16_t)))
                return c;
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            const unsigned a = UnitWeight(aA[i], aEncoding), b = UnitWeight(aB[i], aEncoding);
            if (a != b)
                return a < b ? -1 : 1;
        }
    }
    return aA.size() < aB.size() ? -1 : aA.size() > aB.size() ? 1 : 0;
}

// A surrogate or (where the file holds UTF-8, whose stray bytes read as it)
// the replacement character.
bool HasSurrogate(TextView aText, bool aReplacement) {
    return std::any_of(aText.begin(), aText.end(), [&](char16_t c) {
        return (c >= 0xD800 && c <= 0xDFFF) || (aReplacement && c == 0xFFFD);
    });
}

} // namespace

void TAddressRows::TChunkFree::operator()(char16_t *aChunk) const noexcept {
    std::free(aChunk);
}

TAddressRows::TChunk TAddressRows::NewChunk() {
    constexpr std::size_t hugePage = std::size_t(1) << 21;
    constexpr std::size_t bytes = (std::size_t(1) << cChunkBits) * sizeof(char16_t);
    static_assert(bytes % hugePage == 0);
    void *memory = std::aligned_alloc(hugePage, bytes);
    if (!memory)
        throw std::bad_alloc();
    // Only advice: without huge pages the rows are read all the same.
    ::madvise(memory, bytes, MADV_HUGEPAGE);
    return TChunk(static_cast<char16_t *>(memory));
}

std::unique_ptr<TAddressRows> TAddressRows::Load(TSQLite3Database &aDatabase, int aThreads,
                                                 std::int64_t aRowsPerThread) {
    auto result = std::unique_ptr<TAddressRows>(new TAddressRows);
    {
        auto encoding = aDatabase.RunQuery(QStringLiteral("PRAGMA encoding"));
        if (!encoding || encoding->Eof())
            return nullptr;
        const QString name = encoding->Fields(0).AsString().toUpper();
        if (name == QLatin1String("UTF-16LE"))
            result->fEncoding = TEncoding::Utf16le;
        else if (name == QLatin1String("UTF-16BE"))
            result->fEncoding = TEncoding::Utf16be;
        else if (name == QLatin1String("UTF-8"))
            result->fEncoding = TEncoding::Utf8;
        else
            return nullptr;
    }
    // Parts of the table are read side by side, each through a connection of
    // its own to the file, the first through this one. Only rows the file
    // already holds can be seen so: inside a transaction, or without a file,
    // the rows are read through this connection alone.
    // The span of the row ids stands for the count: counting would read
    // every page of the table once more.
    std::int64_t first = 0, last = -1;
    {
        auto bounds = aDatabase.RunQuery(QStringLiteral("SELECT MIN(ROWID), MAX(ROWID) FROM TABLE01"));
        if (!bounds || bounds->Eof())
            return nullptr;
        first = bounds->Fields(0).AsInteger();
        last = bounds->Fields(1).AsInteger();
    }
    const QString file = aDatabase.Filename();
    const std::int64_t span =
        last < first || last - first >= std::numeric_limits<std::int64_t>::max() ? 0 : last - first + 1;
    int parts = int(
        std::clamp<std::int64_t>(span / std::max<std::int64_t>(1, aRowsPerThread), 1, std::max(1, aThreads)));
    if (aDatabase.InTransaction() || file.isEmpty() || file.startsWith(u':') || !QFileInfo(file).isFile() ||
        last < first || last - first >= std::numeric_limits<std::int64_t>::max())
        parts = 1;
    if (parts == 1)
        return result->ReadRows(aDatabase, std::nullopt) ? std::move(result) : nullptr;

    const auto partCount = std::size_t(parts);
    std::vector<std::unique_ptr<TAddressRows>> pieces(partCount);
    std::vector<char> read(partCount, 0); // not vector<bool>: each part writes its own
    std::vector<std::exception_ptr> errors(partCount);
    auto bound = [&](int aPart) {
        return first + span / parts * aPart + std::min<std::int64_t>(aPart, span % parts);
    };
    auto readPart = [&](int aPart, TSQLite3Database &aConnection) {
        auto piece = std::unique_ptr<TAddressRows>(new TAddressRows);
        piece->fEncoding = result->fEncoding;
        read[std::size_t(aPart)] =
            piece->ReadRows(aConnection, std::make_pair(bound(aPart), bound(aPart + 1) - 1));
        pieces[std::size_t(aPart)] = std::move(piece);
    };
    {
        std::vector<std::jthread> threads;
        for (int part = 1; part < parts; ++part)
            threads.emplace_back([&, part] {
                try {
                    TSQLite3Database connection(aDatabase.Api());
                    connection.OpenDatabase(file);
                    connection.Execute(QStringLiteral("PRAGMA query_only = 1;"));
                    readPart(part, connection);
                } catch (...) {
                    errors[std::size_t(part)] = std::current_exception();
                }
            });
        try {
            readPart(0, aDatabase);
        } catch (...) {
            errors[0] = std::current_exception();
        }
    }
    // The search's own connection reports its errors; a connection of a part
    // that could not be opened or read (the file busy, no handle left) only
    // costs the reading side by side.
    if (errors[0])
        std::rethrow_exception(errors[0]);
    if (std::any_of(errors.begin(), errors.end(),
                    [](const std::exception_ptr &aError) { return bool(aError); }))
        return result->ReadRows(aDatabase, std::nullopt) ? std::move(result) : nullptr;
    if (std::find(read.begin(), read.end(), 0) != read.end())
        return nullptr;
    // The pieces in the order of their rows, their chunks renumbered.
    std::size_t rows = 0;
    for (const auto &piece : pieces)
        rows += piece->fRows.size();
    result->fRows.reserve(rows);
    for (const auto &piece : pieces) {
        const auto base = std::uint32_t(result->fChunks.size());
        if (base + piece->fChunks.size() > (std::size_t(1) << (32 - cChunkBits)))
            return nullptr;
        for (auto &chunk : piece->fChunks)
            result->fChunks.push_back(std::move(chunk));
        for (TRow row : piece->fRows) {
            row.Texts += base << cChunkBits;
            result->fRows.push_back(row);
        }
    }
    return result;
}

bool TAddressRows::ReadRows(TSQLite3Database &aDatabase,
                            std::optional<std::pair<std::int64_t, std::int64_t>> aRowIDs) {
    const bool utf8 = fEncoding == TEncoding::Utf8;
    const QString where =
        aRowIDs ? QStringLiteral(" WHERE ROWID BETWEEN %1 AND %2").arg(aRowIDs->first).arg(aRowIDs->second)
                : QString();
    auto rows = aDatabase.RunQuery(QString::fromLatin1(kQuery).arg(where));
    if (!rows)
        return false;
    const TSQLiteApi &api = aDatabase.Api();
    sqlite3_stmt *stmt = rows->Statement();
    constexpr std::size_t chunkUnits = std::size_t(1) << cChunkBits;
    std::size_t used = chunkUnits; // no chunk yet
    const TSQLiteConnectionLock lock(api, aDatabase.Handle());
    for (; !rows->Eof(); rows->Next()) {
        TRow row;
        row.ID = api.column_int64(stmt, 1);
        if (api.column_int64(stmt, 0) != row.ID)
            return false; // the id is not the row
        const int prioType = api.column_type(stmt, 2);
        if (prioType != SQLITE_NULL && prioType != SQLITE_INTEGER)
            return false;
        row.PrioNull = prioType == SQLITE_NULL;
        row.Prio = api.column_int64(stmt, 2);
        row.HasDup = api.column_int64(stmt, 3);
        row.HeadID = api.column_int64(stmt, 4);

        std::size_t units = 0;
        TextView texts[cTextColumns];
        bool nulls[cTextColumns];
        for (int c = 0; c < cTextColumns; ++c) {
            const int type = api.column_type(stmt, cFirstText + c);
            if (type != SQLITE_NULL && type != SQLITE_TEXT)
                return false;
            nulls[c] = type == SQLITE_NULL;
            if (!nulls[c]) {
                const void *text = api.column_text16(stmt, cFirstText + c);
                texts[c] = TextView(static_cast<const char16_t *>(text),
                                    std::size_t(api.column_bytes16(stmt, cFirstText + c)) / 2);
                if (texts[c].size() >= cNull)
                    return false;
            }
            units += 1 + texts[c].size();
        }
        // Lower-cased keys pass through UTF-8 in the engine; so does every key
        // in a UTF-8 file.
        if (HasSurrogate(texts[cPhone], utf8) || HasSurrogate(texts[cEMail], utf8))
            return false;
        if (utf8)
            for (const TextView text : texts)
                if (HasSurrogate(text, true))
                    return false;
        if (used + units > chunkUnits) {
            if (fChunks.size() >= (std::size_t(1) << (32 - cChunkBits)))
                return false;
            fChunks.push_back(NewChunk());
            used = 0;
        }
        row.Texts = std::uint32_t((fChunks.size() - 1) << cChunkBits | used);
        row.Table = texts[cTable].empty() ? char16_t(0) : texts[cTable].front();
        char16_t *out = fChunks.back().get() + used;
        const auto first = reinterpret_cast<std::uintptr_t>(out);
        const auto lines = ((first + units * sizeof(char16_t) - 1) / cLineBytes) - first / cLineBytes + 1;
        row.TextLines = std::uint8_t(std::min<std::uintptr_t>(lines, cMaxTextLines));
        for (int c = 0; c < cTextColumns; ++c) {
            *out++ = nulls[c] ? cNull : char16_t(texts[c].size());
            if (!texts[c].empty())
                std::memcpy(out, texts[c].data(), texts[c].size() * sizeof(char16_t));
            out += texts[c].size();
        }
        used += units;
        fRows.push_back(row);
    }
    return true;
}

const char16_t *TAddressRows::ColumnStart(std::size_t aRow, TColumn aColumn) const {
    const char16_t *p = TextStart(fRows[aRow]);
    for (int c = 0; c < aColumn; ++c)
        p += 1 + (*p == cNull ? 0 : *p);
    return p;
}

TextView TAddressRows::Text(std::size_t aRow, TColumn aColumn) const {
    bool null = false;
    return Text(aRow, aColumn, null);
}

TextView TAddressRows::Text(std::size_t aRow, TColumn aColumn, bool &aNull) const {
    const char16_t *p = ColumnStart(aRow, aColumn);
    aNull = *p == cNull;
    return aNull ? TextView() : TextView(p + 1, *p);
}

void TAddressRows::Texts(std::size_t aRow, TextView (&aTexts)[cTextColumns]) const {
    const char16_t *p = TextStart(fRows[aRow]);
    for (TextView &text : aTexts) {
        text = *p == cNull ? TextView() : TextView(p + 1, *p);
        p += 1 + (*p == cNull ? 0 : *p);
    }
}

bool TAddressRows::IsNull(std::size_t aRow, TColumn aColumn) const {
    return *ColumnStart(aRow, aColumn) == cNull;
}

namespace {

// Sorts aItems by aLess in parts side by side, then merges the parts pairwise,
// also side by side.
template <class T, class TLess>
void ParallelSort(std::vector<T> &aItems, const TLess &aLess, int aThreads) {
    const std::size_t parts = std::clamp<std::size_t>(std::size_t(std::max(aThreads, 1)), 1,
                                                      std::max<std::size_t>(1, aItems.size() / 4096));
    std::vector<std::size_t> bounds(parts + 1);
    for (std::size_t p = 0; p <= parts; ++p)
        bounds[p] = aItems.size() * p / parts;
    auto sideBySide = [](std::size_t aCount, const auto &aJob) {
        std::vector<std::jthread> threads;
        for (std::size_t i = 1; i < aCount; ++i)
            threads.emplace_back(aJob, i);
        aJob(0);
    };
    auto at = [](std::vector<T> &aVector, std::size_t aIndex) {
        return aVector.begin() + std::ptrdiff_t(aIndex);
    };
    sideBySide(parts, [&](std::size_t aPart) {
        std::sort(at(aItems, bounds[aPart]), at(aItems, bounds[aPart + 1]), aLess);
    });
    if (parts == 1)
        return;
    std::vector<T> merged(aItems.size());
    for (std::size_t width = 1; width < parts; width *= 2) {
        const std::size_t pairs = (parts + 2 * width - 1) / (2 * width);
        sideBySide(pairs, [&](std::size_t aPair) {
            const std::size_t first = bounds[aPair * 2 * width];
            const std::size_t middle = bounds[std::min(parts, aPair * 2 * width + width)];
            const std::size_t last = bounds[std::min(parts, aPair * 2 * width + 2 * width)];
            std::merge(at(aItems, first), at(aItems, middle), at(aItems, middle), at(aItems, last),
                       at(merged, first), aLess);
        });
        aItems.swap(merged);
    }
}

std::size_t HashUnits(TextView aText) {
    std::size_t hash = 14695981039346656037ull;
    for (const char16_t unit : aText)
        hash = (hash ^ unit) * 1099511628211ull;
    return hash;
}

// The hash, and whether the text holds a combining mark, in the one pass
// that reads every unit anyway.
std::size_t HashUnits(TextView aText, bool &aMarked) {
    std::size_t hash = 14695981039346656037ull;
    bool marked = false;
    for (const char16_t unit : aText) {
        hash = (hash ^ unit) * 1099511628211ull;
        marked |= IsCombiningMark(unit);
    }
    aMarked = marked;
    return hash;
}

} // namespace

const std::vector<std::uint32_t> &TAddressRows::Ranks(const TKey &aKey, int aThreads) {
    std::vector<std::uint32_t> &ranks = fRanks[aKey.Column][aKey.Folded ? 1 : 0];
    if (!ranks.empty() || fRows.empty())
        return ranks;
    // Each row's value, NULL apart; a folded key as a trimmed, lower-cased copy,
    // so that it is hashed and compared like any other.
    constexpr std::uint32_t cNullRank = 0;
    std::vector<TextView> values(fRows.size());
    ranks.assign(fRows.size(), cNullRank + 1); // not NULL, rank still to come
    std::vector<char16_t> folded;
    std::vector<bool> &trimsAlike = fTrimsAlike[aKey.Column];
    if (aKey.Folded) {
        trimsAlike.assign(fRows.size(), false);
        std::size_t units = 0;
        for (std::size_t row = 0; row < fRows.size(); ++row)
            units += Text(row, aKey.Column).size();
        folded.resize(units);
    }
    std::size_t used = 0;
    for (std::size_t row = 0; row < fRows.size(); ++row) {
        if (IsNull(row, aKey.Column)) {
            ranks[row] = cNullRank;
            continue;
        }
        TextView text = Text(row, aKey.Column);
        if (aKey.Folded) {
            text = TrimSpaces(text);
            trimsAlike[row] = !text.empty() && text.front() > u' ' && text.back() > u' ';
            char16_t *out = folded.data() + used;
            std::transform(text.begin(), text.end(), out, LowerAZ);
            text = TextView(out, text.size());
            used += text.size();
        }
        values[row] = text;
    }
    // Each distinct value once, numbered from 1 in the order first met. The
    // table is open addressing over one array: a node per value, as a hash map
    // of the library makes it, cost most of the time of a column of a million
    // different phone numbers.
    std::vector<TextView> distinct;
    std::size_t capacity = 1024;
    while (capacity < 2 * fRows.size())
        capacity *= 2;
    std::vector<std::uint32_t> numbers(capacity); // number + 1, 0 for a free slot
    // The other keys take a text with a combining mark composed, as the sort
    // database's order does (see there); such texts are rare, and only they
    // are copied. The characters of a QString stay where they are when the
    // vector moves it.
    std::vector<QString> composed;
    for (std::size_t row = 0; row < fRows.size(); ++row) {
        if (ranks[row] == cNullRank)
            continue;
        TextView value = values[row];
        bool marked = false;
        std::size_t hash = HashUnits(value, marked);
        if (marked && !aKey.Folded) {
            QString &text = composed.emplace_back(qsizetype(value.size()), Qt::Uninitialized);
            char16_t *out = reinterpret_cast<char16_t *>(text.data());
            value = TextView(out, std::size_t(ComposeInto(value, out)));
            hash = HashUnits(value);
        }
        std::size_t slot = hash & (capacity - 1);
        while (numbers[slot] != 0 && distinct[numbers[slot] - 1] != value)
            slot = (slot + 1) & (capacity - 1);
        if (numbers[slot] == 0) {
            distinct.push_back(value);
            numbers[slot] = std::uint32_t(distinct.size());
        }
        ranks[row] = numbers[slot];
    }
    numbers = {};
    // The distinct values in the engine's order give the ranks, from 1.
    std::vector<std::uint32_t> sorted(distinct.size());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        sorted[i] = std::uint32_t(i);
    const TEncoding encoding = fEncoding;
    ParallelSort(
        sorted,
        [&](std::uint32_t aA, std::uint32_t aB) {
            return CompareBytes(distinct[aA], distinct[aB], encoding) < 0;
        },
        aThreads);
    std::vector<std::uint32_t> rankOf(distinct.size());
    for (std::size_t i = 0; i < sorted.size(); ++i)
        rankOf[sorted[i]] = std::uint32_t(i + 1);
    for (std::size_t row = 0; row < fRows.size(); ++row)
        if (ranks[row] != cNullRank)
            ranks[row] = rankOf[ranks[row] - 1];
    return ranks;
}

void TAddressRows::RankKeys(const std::vector<TKey> &aKeys, int aThreads) {
    // Each key's ranks are a vector of their own, so the keys need no lock.
    std::vector<TKey> keys;
    for (const TKey &key : aKeys)
        if (std::none_of(keys.begin(), keys.end(), [&](const TKey &aKey) {
                return aKey.Column == key.Column && aKey.Folded == key.Folded;
            }))
            keys.push_back(key);
    // Most columns hold few different values and are ranked in a moment; a
    // column of nearly as many values as rows (phone numbers) then sorts them
    // on every thread.
    std::vector<std::jthread> threads;
    for (std::size_t k = 1; k < keys.size(); ++k)
        threads.emplace_back([this, &keys, k, aThreads] { Ranks(keys[k], aThreads); });
    if (!keys.empty())
        Ranks(keys[0], aThreads);
}

std::size_t TAddressRows::RowUnits(const TRow &aRow) const {
    const char16_t *start = TextStart(aRow);
    const char16_t *p = start;
    for (int c = 0; c < cTextColumns; ++c)
        p += 1 + (*p == cNull ? 0 : *p);
    return std::size_t(p - start);
}

void TAddressRows::GroupTexts(TColumn aColumn, int aThreads) {
    const std::vector<std::uint32_t> &ranks = fRanks[aColumn][0];
    if (fRows.empty() || ranks.size() != fRows.size())
        return;
    try {
        // The rows by rank, equal ranks by position.
        const std::uint32_t top = *std::max_element(ranks.begin(), ranks.end());
        std::vector<std::uint32_t> next(std::size_t(top) + 2, 0);
        for (const std::uint32_t rank : ranks)
            ++next[std::size_t(rank) + 1];
        for (std::size_t r = 1; r < next.size(); ++r)
            next[r] += next[r - 1];
        std::vector<std::uint32_t> order(fRows.size());
        for (std::size_t row = 0; row < fRows.size(); ++row)
            order[next[ranks[row]]++] = std::uint32_t(row);
        next = {};

        // Each part of the order is copied into chunks of its own; the chunks
        // are joined afterwards, and only then do the rows point into them.
        const std::size_t parts =
            std::clamp<std::size_t>(std::size_t(std::max(aThreads, 1)), 1, fRows.size() / 65536 + 1);
        struct TPart {
            std::vector<TChunk> Chunks;
            std::exception_ptr Error;
        };
        std::vector<TPart> done(parts);
        std::vector<std::uint32_t> texts(fRows.size());
        std::vector<std::uint8_t> lines(fRows.size());
        auto copyPart = [&](std::size_t aPart) {
            try {
                constexpr std::size_t chunkUnits = std::size_t(1) << cChunkBits;
                std::vector<TChunk> &chunks = done[aPart].Chunks;
                std::size_t used = chunkUnits;
                const std::size_t last = order.size() * (aPart + 1) / parts;
                for (std::size_t i = order.size() * aPart / parts; i < last; ++i) {
                    const std::uint32_t row = order[i];
                    const std::size_t units = RowUnits(fRows[row]);
                    if (used + units > chunkUnits) {
                        chunks.push_back(NewChunk());
                        used = 0;
                    }
                    char16_t *out = chunks.back().get() + used;
                    std::memcpy(out, TextStart(fRows[row]), units * sizeof(char16_t));
                    const auto first = reinterpret_cast<std::uintptr_t>(out);
                    const auto touched =
                        (first + units * sizeof(char16_t) - 1) / cLineBytes - first / cLineBytes + 1;
                    texts[row] = std::uint32_t((chunks.size() - 1) << cChunkBits | used);
                    lines[row] = std::uint8_t(std::min<std::uintptr_t>(touched, cMaxTextLines));
                    used += units;
                }
            } catch (...) {
                done[aPart].Error = std::current_exception();
            }
        };
        {
            std::vector<std::jthread> threads;
            for (std::size_t part = 1; part < parts; ++part)
                threads.emplace_back(copyPart, part);
            copyPart(0);
        }
        std::size_t chunkCount = 0;
        for (const TPart &part : done) {
            if (part.Error)
                return;
            chunkCount += part.Chunks.size();
        }
        if (chunkCount > (std::size_t(1) << (32 - cChunkBits)))
            return;
        std::vector<TChunk> chunks;
        chunks.reserve(chunkCount);
        for (std::size_t part = 0; part < parts; ++part) {
            const auto base = std::uint32_t(chunks.size());
            const std::size_t last = order.size() * (part + 1) / parts;
            for (std::size_t i = order.size() * part / parts; i < last; ++i) {
                TRow &row = fRows[order[i]];
                row.Texts = texts[order[i]] + (base << cChunkBits);
                row.TextLines = lines[order[i]];
            }
            for (TChunk &chunk : done[part].Chunks)
                chunks.push_back(std::move(chunk));
        }
        fChunks.swap(chunks);
    } catch (const std::bad_alloc &) {
        // Only the speed of the passes depends on where the texts lie.
    }
}

std::vector<std::uint32_t> TAddressRows::Order(const std::vector<TKey> &aKeys, int aThreads) {
    struct TSortRow {
        std::uint32_t Ranks[3];
        std::uint32_t Row;
        std::int64_t Prio;
        bool PrioSet;
    };
    if (aKeys.size() > 3)
        throw std::invalid_argument("TAddressRows::Order: at most three keys");
    std::vector<TSortRow> items(fRows.size());
    for (std::size_t i = 0; i < items.size(); ++i) {
        items[i] = TSortRow{{0, 0, 0}, std::uint32_t(i), fRows[i].Prio, !fRows[i].PrioNull};
    }
    for (std::size_t k = 0; k < aKeys.size(); ++k) {
        const std::vector<std::uint32_t> &ranks = Ranks(aKeys[k], aThreads);
        for (std::size_t i = 0; i < items.size(); ++i)
            items[i].Ranks[k] = ranks[i];
    }
    // Rows were read in row id order, so the row's position breaks the last ties.
    ParallelSort(
        items,
        [](const TSortRow &aA, const TSortRow &aB) {
            for (int k = 0; k < 3; ++k)
                if (aA.Ranks[k] != aB.Ranks[k])
                    return aA.Ranks[k] < aB.Ranks[k];
            if (aA.PrioSet != aB.PrioSet)
                return aB.PrioSet;
            if (aA.Prio != aB.Prio)
                return aA.Prio < aB.Prio;
            return aA.Row < aB.Row;
        },
        aThreads);
    std::vector<std::uint32_t> order(items.size());
    for (std::size_t i = 0; i < items.size(); ++i)
        order[i] = items[i].Row;
    return order;
}
