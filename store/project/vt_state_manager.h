#pragma once

#include <QString>

#include <map>
#include <memory>

class TSQLiteMemDataset;

// The ids under which a project keeps its settings and the figures of its
// last runs in PROJECTSTATE. This is the complete list.
enum TvtStateID : int {
    sidProjectName = 50,
    // The rule the phone keys were made by (cPhoneKeyRule); without it, an
    // earlier one.
    sidPhoneKeyRule = 60,
    // The rule of the keys of text written decomposed (cComposedKeyRule);
    // without it, the keys of an earlier import took such text as written.
    sidComposedKeyRule = 61,
    // Deduplication mode: the four radio buttons of one group, plus the option
    // to join company and last name fields (restored only with sidModeCompanyOnly).
    sidModeCompanyOnly = 100,
    sidModePrivate = 101,
    sidModeHousehold = 102,
    sidConcatFields = 103,
    sidModeCompanyCustomer = 104,
    // Search settings.
    sidMatrix = 301, // -1, -2, -3 built-in matrices, > 0 id of an own matrix
    sidUseIndex1 = 302,
    sidUseIndex2 = 303,
    sidUseIndex3 = 304,
    sidUseEMail = 305,
    sidUsePhone = 306,
    // Results of the last search.
    sidDupsIndex1 = 350,
    sidDupsIndex2 = 351,
    sidDupsIndex3 = 352,
    sidDupCount = 353,     // whole number text ("%.0n")
    sidHeadCount = 354,    // whole number text
    sidDuration = 355,     // SearchDurationText
    sidStartedAt = 356,    // "hh:nn:ss dd.mm.yyyy"
    sidEndedAt = 357,      // "hh:nn:ss dd.mm.yyyy"
    sidAddressCount = 358, // whole number text
    sidSearchStatus = 359, // cSearchActive, cSearchCanceled, cSearchDone
    sidDupsEMail = 360,
    sidDupsPhone = 361,
    // Export page.
    sidExportKind = 500,   // 1 net list, 2 duplicates, 3 heads and duplicates, 4 all
    sidExportImport = 502, // -1 all imports, else an IMPID
    sidExportFile = 503,
    sidExportCount = 504,
    sidExportStart = 505,
    sidExportEnd = 506,
    sidExportImportIDs = 510,
    sidExportGeo = 511,
    sidExportAge = 512,
    sidExportEthno = 513,
    sidExportOptions = 514, // descriptor string
    // Match protocol.
    sidProtocolFile = 550,
};

inline const QString cSearchActive = QStringLiteral("aktiv");
inline const QString cSearchCanceled = QStringLiteral("abgebrochen");
inline const QString cSearchDone = QStringLiteral("durchgeführt");

// The duration of a search as total hours, minutes and seconds ("27:03:05"):
// a search may run longer than a day, so it is no time of day.
QString SearchDurationText(qint64 aMilliseconds);

// Value encodings of the store.
QString IntegerStateText(int aValue);
int IntegerFromStateText(const QString &aText);  // not a whole number: 0
QString BooleanStateText(bool aValue);           // "1" / "0"
bool BooleanFromStateText(const QString &aText); // exactly "1" is true

// The project's key/value state: read from the PROJECTSTATE rows loaded at
// opening (and again after each write), written by id into the file. In direct
// mode every set is written through at once; inside BeginUpdate/EndUpdate the
// sets are cached and written once by the outermost EndUpdate.
class TvtStateManager {
public:
    // aStates: PROJECTSTATE loaded with key PSTID, written back by the dataset.
    explicit TvtStateManager(std::unique_ptr<TSQLiteMemDataset> aStates);
    // Writes values still cached in an open update level; a failure there is
    // lost, so owners call FlushPending first to hear of it.
    ~TvtStateManager();

    TvtStateManager(const TvtStateManager &) = delete;
    TvtStateManager &operator=(const TvtStateManager &) = delete;

    QString GetValueAsString(int aID) const;
    void SetValueAsString(int aID, const QString &aValue);
    int GetValueAsInteger(int aID) const;
    void SetValueAsInteger(int aID, int aValue);
    bool GetValueAsBoolean(int aID) const;
    void SetValueAsBoolean(int aID, bool aValue);
    // Whether a loaded row has the id; the cache is not consulted.
    bool ExistsValue(int aID) const;

    void BeginUpdate();
    // Only the outermost level writes. When that write fails the level stays
    // open and the cache keeps every value; the error passes on.
    void EndUpdate();
    bool FlushCache();
    void ClearCache();
    bool CacheActive() const { return fBeginUpdateCnt > 0; }
    int UpdateDepth() const { return fBeginUpdateCnt; }

    // Ends every open level, writing what is cached (used when the project closes).
    void FlushPending();
    // Forgets the loaded rows without writing, after the table was emptied.
    void ForgetLoadedRows();

    // The loaded rows, the cache and the update level at one moment. A
    // transaction that took state writes and then failed is rolled back in
    // the file; Restore puts the store back with it, so that it names no row
    // the file lacks and the cached values are written again later.
    class TSavepoint {
    public:
        TSavepoint();
        ~TSavepoint();
        TSavepoint(TSavepoint &&) noexcept;

    private:
        friend class TvtStateManager;
        std::unique_ptr<TSQLiteMemDataset> fRows;
        std::map<int, QString> fCache;
        bool fModified = false;
        int fDepth = 0;
    };
    TSavepoint Save() const;
    void Restore(const TSavepoint &aSavepoint);

    TSQLiteMemDataset &States() const { return *fStates; }

private:
    void StoreValue(int aID, const QString &aValue);
    // Loads the rows again after a write, so memory shows what the file holds.
    void ReloadRows();
    // Moves the cursor to the first row of aID; false when there is none.
    bool LocateID(int aID) const;

    std::unique_ptr<TSQLiteMemDataset> fStates;
    int fBeginUpdateCnt = 0;
    bool fModified = false;
    std::map<int, QString> fCachedStates;
};
