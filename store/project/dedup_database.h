#pragma once

#include "import/import_mode.h"
#include "import/vetap_import_info.h"
#include "project/address_dedub_mode.h"
#include "project/dedup_action.h"
#include "project/foreign_write_watch.h"
#include "project/project_file_lock.h"
#include "project/vetak_db_layer.h"
#include "results/dub_view_option.h"
#include "results/export_mode.h"
#include "search/address_rows.h"
#include "streams/ade_idle_notify.h"

#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class TADEMessageData;
class TExportStream;
class TImportRowBatch;
class TImportRowValues;
class TImportStream;
class TSQLite3Command;
class TDuplicateList;
class TPairLog;
class TSQLiteMemDataset;
class TThresholdMatrix;
class TSRImage;
class TvtImportFields;
class TvtStateManager;

namespace SQLite3Datasets {
class TField;
class TMemDataset;
} // namespace SQLite3Datasets

// One open project file: its schema and upgrades, its state, and every
// operation the program runs on a project. The implementation is split by
// topic into dedup_database_<topic>.cpp; each section below names its file.
class TDedupDatabase : public TveTAKDBLayer {
public:
    // The current schema version of a project file.
    static constexpr int cSchemaVersion = 12;

    TDedupDatabase();
    ~TDedupDatabase() override;

    // ---------------------------------------------------------------------------
    // Lifecycle and schema (dedup_database_schema.cpp)

    // Opens the file (a missing one is created as a new project), keeps other
    // programs out of it, checks an existing file with SQLite's quick check
    // before anything is written (unless the installed TCheckedFiles finds it
    // as it was left after its last passing check), creates missing tables, upgrades to the
    // current version, loads the field map and the state. A file of 0 bytes,
    // a damaged file and one another program has open are refused with an
    // EStorageFailure naming the file. A failure closes the project again and
    // passes on; the upgrade resumes at the next open from the version written last.
    bool OpenDatabase(const QString &aFilename) override;
    // Frees state, field map and imports list and closes the connection, always.
    // A failure to write the state still cached is raised after that.
    void Close() override;

    // The fixed columns of the address table TABLE01, each "name type", in
    // their order; an import appends one column per mapped source field.
    static const QStringList &Table01FixedColumns();

    // Appends one WORKINGSTEPSDONE row; aDuration is a fraction of a day.
    void AddStep(const QString &aType, const QString &aDisplayText, int aStep, int aCount, int aRecordID,
                 double aDuration, const QString &aJSON);

    QString Filename() const { return fFilename; }
    // The project state; null while no project is open.
    TvtStateManager *State() const { return fState.get(); }
    // Writes several values of the state as one change: in a transaction of
    // its own (inside a running one, as part of it), so either all of them
    // reach the file or none does, and a failure leaves the state showing
    // what the file holds. Nothing while no project is open.
    void WriteStates(const std::function<void(TvtStateManager &)> &aWrite);
    // The FIELDS rows (key FLDID); null while no project is open.
    TSQLiteMemDataset *MappedFields() const { return fMappedFields.get(); }

    // Run settings, reset by OpenDatabase.
    TAddressDeDUBMode AddressMode() const { return fAddressMode; }
    void SetAddressMode(TAddressDeDUBMode aMode) { fAddressMode = aMode; }
    bool UsePhonetik() const { return fUsePhonetik; }
    void SetUsePhonetik(bool aValue) { fUsePhonetik = aValue; }
    bool UseIndex1() const { return fUseIndex1; }
    void SetUseIndex1(bool aValue) { fUseIndex1 = aValue; }
    bool UseIndex2() const { return fUseIndex2; }
    void SetUseIndex2(bool aValue) { fUseIndex2 = aValue; }
    bool UseIndex3() const { return fUseIndex3; }
    void SetUseIndex3(bool aValue) { fUseIndex3 = aValue; }
    bool UsePhone() const { return fUsePhone; }
    void SetUsePhone(bool aValue) { fUsePhone = aValue; }
    bool UseEMail() const { return fUseEMail; }
    void SetUseEMail(bool aValue) { fUseEMail = aValue; }
    bool Canceled() const { return fCanceled; }
    void SetCanceled(bool aValue) { fCanceled = aValue; }
    QDateTime StartTime() const { return fStartTime; }
    QDateTime EndTime() const { return fEndTime; }
    int RecordsPerSecond() const { return fRecordsPerSecond; }
    int RecordsImported() const { return fRecordsImported; }
    int RecordCount() const { return fRecordCount; }

    // Settings kept across OpenDatabase.
    bool DoIOSpeedTest() const { return fDoIOSpeedTest; }
    void SetDoIOSpeedTest(bool aValue) { fDoIOSpeedTest = aValue; }
    int WindowCount() const { return fWindowCount; }
    void SetWindowCount(int aValue) { fWindowCount = aValue; }
    int SearchEnv() const { return fSearchEnv; }
    void SetSearchEnv(int aValue) { fSearchEnv = aValue; }
    QString TempDirectory() const { return fTempDirectory; }
    void SetTempDirectory(const QString &aValue) { fTempDirectory = aValue; }
    bool IgnoreSexcode() const { return fIgnoreSexcode; }
    void SetIgnoreSexcode(bool aValue) { fIgnoreSexcode = aValue; }
    int DefaultPrio() const { return fDefaultPrio; }

    // ---------------------------------------------------------------------------
    // Queries and display helpers (dedup_database_queries.cpp)

    // The IMPORTS rows, loaded on first use; null while no project is open.
    TSQLiteMemDataset *Imports();
    // Loads IMPORTS (key IMPID) into aDataset with the grid's labels and
    // display handlers; false while no project is open.
    bool LoadImports(std::unique_ptr<TSQLiteMemDataset> &aDataset);
    // Replaces the held imports list.
    bool LoadImports();
    // The project holds an import in pool "A" and one in pool "B", as read
    // from the file now; false while no project is open.
    bool HasBothPools();
    // Empties the project: addresses, imports, field map, state and working
    // steps in one transaction. Memory follows only after the commit.
    void DeleteImports();
    // At most 500 address rows of one import, showing the columns mapped for
    // it; the caller owns the result. Null when closed or when preparing the
    // columns fails; a failing query passes on.
    std::unique_ptr<TSQLiteMemDataset> GetPreviewTable(const QString &aImportID);
    // One line "column=source field" per FIELDS row.
    void LoadFieldMap(QStringList &aFields) const;
    // Reads FIELDS anew, so memory shows what the file holds after a rollback.
    void ReloadFieldMap();
    // The mapped columns of the address rows whose column equals the value, for
    // each (column, value) pair; all rows without pairs. Null without a field
    // map or when no row matches; the caller owns the result.
    std::unique_ptr<TSQLiteMemDataset> SearchRecord(const QList<QPair<QString, QString>> &aWhere);
    // Importing from another project is not offered; always false.
    bool ImportFromProject(const QString &aFilename);
    // Sets the caption of aMessage, or adds a line when there is none.
    static TADEMessageData *LogMessage(const QString &aText, TADEMessageData *aMessage = nullptr);

    // Display-text handlers for the fields of the project's grids.
    static QString PlainGetText(const SQLite3Datasets::TField &aSender, bool aDisplayText);
    static QString DisplayGetText(const SQLite3Datasets::TField &aSender, bool aDisplayText);
    // A JSON object as one line "name: <tab>value" per pair, in the text's
    // order; an import counter under its label, its count grouped.
    static QString StepDetailsAsText(const QString &aJSON);
    // The name of an import from its description ("FILE: <path>" or "DB: ...").
    static QString ImportNameFromDescription(const QString &aText);
    static bool IsDuplicateViewColumn(const QString &aName);
    // The duplicate views' widths (in characters) on the columns aDataSet has.
    static void ApplyWidth(SQLite3Datasets::TMemDataset *aDataSet);

    // ---------------------------------------------------------------------------
    // Maintenance of imports (dedup_database_maintenance.cpp)

    bool HasImport();
    // Deletes the addresses of one import; its IMPORTS row stays.
    void RemoveImport(const QString &aTable, const QString &aImportID);
    // Deletes every import of that name with its addresses, one transaction each.
    void RemoveImport(const QString &aImportname);
    // Moves an import's addresses to another pool with a new priority.
    void ChangeImport(const QString &aTable, const QString &aImportID, const QString &aToTableID, int aPrio);
    // Deletes the addresses of priority below aPrio whose zip code no address
    // of priority aPrio or higher has; rows without zip code stay.
    void RemovePostalCode(int aPrio);
    // Recounts IMPRECORDCOUNT of an import that still has addresses.
    void UpdateRecordCount(int aImportID);
    // Deletes an import in one transaction: its addresses, its IMPORTS row, and
    // the marks the deletion leaves without meaning (members whose head is
    // gone, head flags without members), so no group points at a missing row.
    // The held imports list is dropped.
    void DeleteImport(qint64 aImportID);
    // Gives an import a new name, pool and priority, its addresses and its
    // IMPORTS row in one transaction; a priority below 0 leaves the rows'
    // own priorities. The held imports list is dropped.
    void ChangeImport(qint64 aImportID, const QString &aName, const QString &aToTableID, int aPrio);
    // The members of duplicate groups among an import's addresses; 0 when closed.
    qint64 CountImportDuplicates(qint64 aImportID);
    // Deletes those members and the head flags left without members in one
    // transaction; the addresses deleted.
    int DeleteImportDuplicates(qint64 aImportID);

    // ---------------------------------------------------------------------------
    // Import into the address table (dedup_database_import.cpp)

    // Puts the value of source field aSrcField (numbered from 1) of aSrc's
    // current record into the value of parameter aDestField (from 0) of the
    // insert. aEmptyField is not used by any assigner. The assigners read no
    // state that an import changes, so they may run on a reading thread.
    using TFieldAssignFunc = void (TDedupDatabase::*)(TImportStream &aSrc, int aSrcField,
                                                      TImportRowValues &aDest, int aDestField,
                                                      int aEmptyField);

    // Cleaned text (leading junk and missing-value markers removed); an empty
    // result leaves the parameter as it is.
    void AssignStringField(TImportStream &aSrc, int aSrcField, TImportRowValues &aDest, int aDestField,
                           int aEmptyField);
    // The text exactly as read, for keys and additional columns; empty text
    // leaves the parameter as it is.
    void AssignPlainStringField(TImportStream &aSrc, int aSrcField, TImportRowValues &aDest, int aDestField,
                                int aEmptyField);
    // The text with white space and control characters removed at both ends,
    // for the e-mail and phone parts: their cleaned form goes only into the
    // comparison columns. Empty text leaves the parameter as it is.
    void AssignTrimmedStringField(TImportStream &aSrc, int aSrcField, TImportRowValues &aDest, int aDestField,
                                  int aEmptyField);
    // The text as a whole number; the priority column takes the default
    // priority for anything else, every other column stays empty.
    void AssignInt64Field(TImportStream &aSrc, int aSrcField, TImportRowValues &aDest, int aDestField,
                          int aEmptyField);
    void AssignIntegerField(TImportStream &aSrc, int aSrcField, TImportRowValues &aDest, int aDestField,
                            int aEmptyField);
    void AssignFloatField(TImportStream &aSrc, int aSrcField, TImportRowValues &aDest, int aDestField,
                          int aEmptyField);

    // Reads every record of aImportStream (open, on its first record) into
    // TABLE01 and records the import in IMPORTS (aImportID receives its IMPID).
    // Opens no transaction: the caller commits, or rolls back after false or an
    // error. False when cancelled (through Canceled) or when the stream has no
    // record; a callback answering false raises ECancelException. aCounter
    // receives the records read, empty lines included. The mapping is checked
    // before anything is written. The callback runs on the calling thread and
    // must leave aImportStream alone: a stream that ReadsOnAnyThread is read
    // ahead on a thread of its own while the import runs. Where the stream
    // stands afterwards is not defined.
    bool ImportData(const QString &aName, const QString &aDescription, int &aImportID,
                    const TvtImportFields &aImportFields, TImportStream &aImportStream,
                    TImportMode aImportMode, int aPrio, const QString &aTableID, int &aCounter,
                    const TADEIdleNotify &aIdle, int aIdleCounter);
    // The counters of the last import; null before the first record loop.
    const TVetapImportInfo *ImportInfo() const { return fImportInfo.get(); }

    // ---------------------------------------------------------------------------
    // Duplicate views and result statistics (dedup_database_views.cpp)

    // The head/member pair view (K_ and D_ columns labelled from FIELDS), or with
    // dvoReportBySimilarity the count of pairs per similarity (and with dvoPrio
    // per head and member priority). Without aShowAllDublicates the pair view
    // leaves out members of similarity 100. The phone columns show the phone as
    // written (WrittenPhone); the keys follow hidden as K_PHONEKEY and
    // D_PHONEKEY. Null while no project or no address table exists; the
    // caller owns the result.
    std::unique_ptr<TSQLiteMemDataset> GetDuplicates(bool aShowAllDublicates, const TDubViewFilter &aWhere,
                                                     TDubViewOptions aMode);
    // The stored texts of the view columns aColumns of the address aID, in
    // their order, for what a pair view left out (the phone as written, as
    // the pair view shows it); empty for a column the table lacks, for any
    // other column and for an id not found.
    QStringList AddressTexts(qint64 aID, const QStringList &aColumns);
    // What the address table holds now: its rows, the distinct heads named by
    // members, and the members that are no head themselves (as the match
    // protocol counts them). All 0 without project or address table.
    struct TProjectFigures {
        qint64 Addresses = 0;
        qint64 Heads = 0;
        qint64 Members = 0;
    };
    TProjectFigures CountProjectFigures();
    // Heads that have members, and members; 0 without address table.
    int CountHeadRecords();
    int CountDublicates();
    // Whether an earlier search left members; false without project or address table.
    bool HasDublicates();
    // Clears the six mark columns of every marked row.
    void RemoveDublicatReference();
    // Empties the results of the last search (and the export counter) in the
    // project state, then reports daReset.
    void ResetStatis(const TDedupIdleEvent &aIdleEvent = {});
    // Creates the index on the head id of the address table unless one exists,
    // so joins of members to heads stay fast on large projects.
    void EnsureDubHeadIndex();

    // ---------------------------------------------------------------------------
    // Corrections of the duplicate groups from the review (dedup_database_corrections.cpp)

    // Releases member aMemberID from head aHeadID: every member column of it is
    // cleared, and the head loses its mark when it was its last member. One
    // transaction; raises cCorrectionFailedText and changes nothing when the
    // pair no longer exists (a stale row of a view).
    void ReleaseDuplicate(qint64 aMemberID, qint64 aHeadID);
    // Makes member aMemberID the head of aHeadID's group: the old head becomes
    // a member with the pair's similarity, mode and pass, the other members
    // follow. One transaction; raises cSwapFailedText and changes nothing
    // unless aMemberID is still a member of the head aHeadID.
    void SwapHeadAndDuplicate(qint64 aHeadID, qint64 aMemberID);
    // Releases every member of similarity aSimValue (1 or more) and unmarks
    // heads left without members, in one transaction. aConfirm is asked with
    // the number of members when there are any; false undoes everything.
    // Returns the members released (0 when none or declined).
    int RemoveDuplicatesBySimilarity(int aSimValue, const std::function<bool(int aCount)> &aConfirm);
    // Inside the caller's transaction: members whose head is gone or no longer
    // a head are released, and heads without members lose their mark. Returns
    // the rows changed.
    int RepairGroupMarks();
    static constexpr const char *cSwapFailedText = "Das setzen der neuen Kopfdubletten ist fehlgeschlagen!";
    static constexpr const char *cCorrectionFailedText =
        "Die Dublette wurde inzwischen geändert, die Markierung wurde nicht entfernt!";

    // ---------------------------------------------------------------------------
    // Export of results (dedup_database_export.cpp)

    // Exports the rows of aMode with the columns of the field map (of import
    // aImportID when 1 or more) and the chosen extra columns into the open
    // stream; only the addresses of import aExportImport when above 0. aCounter
    // receives the rows written; aIdle is called every aIdleCounter rows and at
    // the end. False when cancelled (the rows written stay in the stream).
    // Raises EADEError "Keine Exportfelder angegeben!" before anything is
    // written when the field map names no column.
    bool ExportData(TExportStream *aExportTo, int aImportID, int &aCounter, TExportMode aMode,
                    uDedubDatabase::TExportFields aExportFields, int aExportImport,
                    const TADEIdleNotify &aIdle, int aIdleCounter);
    // The same with the columns of an import mapping (those that take part in
    // an import), of the imports aImportIDs (all when empty). A mapping without
    // such columns logs "Keine Exportfelder angegeben!" and gives false.
    bool ExportData(const TvtImportFields &aImportFields, TExportStream *aExportTo, int &aCounter,
                    const QList<int> &aImportIDs, TExportMode aMode, const TADEIdleNotify &aIdle,
                    int aIdleCounter);
    // Whether the field map (of import aExportImport when above 0) names a
    // column to export. Asked before the export file is created.
    bool HasExportFields(int aExportImport);

    // ---------------------------------------------------------------------------
    // Match protocol (dedup_database_protocol.cpp)

    // Writes the match protocol of the last search as an A4 PDF: project, kind
    // of search, figures, imports and duplicates by pool pair. False, with no
    // file written and the state unchanged, when aFilename is empty or the
    // project has no import. A failure raises after the clean-up; the file is
    // replaced only once the whole document is written. Records the file name
    // in the state; where the project cannot take it and aNotRecorded is given,
    // the protocol still counts as written and aNotRecorded says why in German.
    bool WritePDFProtocol(const QString &aFilename, QString *aNotRecorded = nullptr);
    // The kind of search named in the protocol, from the mode the last search
    // stored in the state.
    QString ProtocolSearchKind() const;
    // A logo for the protocol's title, set by the main window; not owned and
    // kept alive by the caller while the protocol is written. None: no logo.
    const TSRImage *LogoVETAK() const { return fLogoVETAK; }
    void SetLogoVETAK(const TSRImage *aLogo) { fLogoVETAK = aLogo; }

    // ---------------------------------------------------------------------------
    // Duplicate search (dedup_database_search.cpp)

    // Searches TABLE01 for duplicates in the enabled passes (three sorted ones
    // through the similarity library, then phone and e-mail by equal keys) and
    // writes the duplicate groups as marks in one transaction. True when the
    // marks were written; false when the callback refused the start, the run was
    // cancelled (nothing is written then) or the callback stopped the writing.
    // aThresholds: its live columns give the threshold sets (at most five), its
    // first column the minimum similarity, its id the agreement factor. Errors
    // are raised after the clean-up.
    bool RunDedup(const TThresholdMatrix &aThresholds, const TDedupIdleEvent &aIdleEvent);
    // The similarity library to load; empty: the program's folder, else the
    // search path.
    QString SimLibraryFile() const { return fSimLibraryFile; }
    void SetSimLibraryFile(const QString &aFile) { fSimLibraryFile = aFile; }
    // The temporary sort database of this project: the project file's name with
    // ".tmp", in TempDirectory when that folder exists.
    QString SortDatabaseFile() const;
    // Seconds spent per stage by the last run (for measurements): the stages
    // of the searching thread, which with the rest of its time make Total;
    // the Beside figures are work of the helper thread, overlapped with them.
    struct TSearchTimes {
        double Sort = 0, Feed = 0, Compare = 0, Evaluate = 0, Exact = 0, WriteBack = 0, Total = 0;
        double FeedBeside = 0, EvaluateBeside = 0;
    };
    const TSearchTimes &SearchTimes() const { return fSearchTimes; }
    // Every pass sorted by the engine into the sort database and read from
    // there, instead of from the rows held in memory; the marks are the same.
    bool SortInDatabase() const { return fSortInDatabase; }
    void SetSortInDatabase(bool aValue) { fSortInDatabase = aValue; }

    // Keys of the import (key_renewal.cpp). A project records the rules its
    // keys were made by; the import that makes the address table records
    // today's.
    static constexpr int cPhoneKeyRule = 1;
    // The e-mail, country and phone keys of a value with letters written
    // decomposed are those of the composed text; 2: composed as the
    // similarity library composes (a letter with more than 16 marks stays as
    // written), no longer by Unicode's full composition.
    static constexpr int cComposedKeyRule = 2;
    bool PhoneKeysOutdated() const;
    bool ComposedKeysOutdated() const;
    // Makes every key that today's rule gives otherwise from the phone parts
    // as imported; returns the rows changed.
    int RenewPhoneKeys(TSQLite3Database &aDatabase);
    // Makes the keys of the rows whose e-mail or country holds a combining
    // mark as today's import makes them; returns the rows changed.
    int RenewComposedKeys(TSQLite3Database &aDatabase);

    // ---------------------------------------------------------------------------
    // Views and export: their own files.

protected:
    // The upgrade steps; returns the schema version reached.
    int UpgradeDatabase(TSQLite3Database &aDatabase, bool aHasTable01);
    // Settles the log line of earlier imports removed inside the transaction.
    void TransactionEnded(bool aCommitted) noexcept override;

private:
    // Schema helpers (dedup_database_schema.cpp).
    void CreateMissingTables(const QStringList &aTables);
    void RunUpgradeStep(TSQLite3Database &aDatabase, const std::function<void()> &aChanges);
    void ResetRunSettings();
    // SQLite's quick check of the open file, under the wait dialog.
    void CheckFileIntact();
    // Frees the project's objects; the state store is freed without reporting.
    void ReleaseProjectObjects() noexcept;
    // Leaves the connection unwatched; called once it is closed.
    void StopForeignWriteWatch() noexcept;
    // Whether the connection lists the table (case of a-z ignored).
    bool HasTable(const QString &aTable) const;
    // Runs aChanges in one transaction; the held imports list is dropped
    // afterwards, whether or not they were committed.
    void RunImportTransaction(const std::function<void()> &aChanges);
    // Clears the marks of members whose head row is gone, then the head flags
    // of heads without members.
    void ClearOrphanedMarks();

    // --- lifecycle and schema
    std::unique_ptr<TSQLiteMemDataset> fMappedFields;
    std::unique_ptr<TSQLiteMemDataset> fImports;
    std::unique_ptr<TvtStateManager> fState;
    // Released only after the connection is closed (see TProjectFileLock).
    TProjectFileLock fFileLock;
    QString fFilename;
    // Opened after a passing check (or as a new file): a clean close may
    // remember the state the program leaves it in, unless someone else wrote
    // to the file while it was open.
    bool fLeftSound = false;
    TForeignWriteWatch fForeignWrites;
    bool fDoIOSpeedTest = false;
    int fWindowCount = 1;
    int fSearchEnv = 25;
    bool fCanceled = false;
    QDateTime fStartTime;
    QDateTime fEndTime;
    int fRecordsPerSecond = 0;
    int fRecordsImported = 0;
    int fRecordCount = 0;
    QString fTempDirectory;
    TAddressDeDUBMode fAddressMode = TAddressDeDUBMode::admCompanyCustomer;
    bool fUsePhonetik = false;
    bool fUseIndex1 = true;
    bool fUseIndex2 = true;
    bool fUseIndex3 = true;
    bool fUsePhone = false;
    bool fUseEMail = false;
    int fDefaultPrio = 2;
    bool fIgnoreSexcode = false;

    // Renews the keys whose rule the project records as an earlier one, in
    // one transaction under the wait dialog, and records today's rules. A
    // cancel raises in German, naming the file, with aNotDone after it;
    // given aCancelDoes, the wait dialog tells which keys it renews and then
    // what its cancel does.
    void RenewOutdatedKeys(const QString &aNotDone, const QString &aCancelDoes = QString());
    // The same; a file that cannot be written keeps its keys and opens.
    void RenewKeysOnOpening();

    // Import helpers (dedup_database_import.cpp).
    struct TImportPlan;
    void CheckImportFields(const TvtImportFields &aImportFields) const;
    void CreateAddressTable(const TvtImportFields &aImportFields, TImportStream &aImportStream);
    void AddMissingColumns(const TvtImportFields &aImportFields, TImportStream &aImportStream);
    // The insert for aRows records at once; for 0, of the handed-over rows.
    std::unique_ptr<TSQLite3Command> PrepareInsertCommand(const TvtImportFields &aImportFields, int aRows);
    bool IsFieldMapped(const TvtImportFields &aImportFields, const QString &aFieldname) const;
    // The prepared insert, the assigner of each mapping and the parameters of
    // the computed columns, once per import.
    void PlanImport(TImportPlan &aPlan, const TvtImportFields &aImportFields, TImportStream &aImportStream);
    // The values of the current record into aValues; the empty fields are
    // noted there too, for the writer to count.
    void PrepareRecord(const TImportPlan &aPlan, TImportStream &aStream, int aPrio,
                       TImportRowValues &aValues);
    // Reads and prepares up to aMaxRows records from the current one on into
    // aBatch (emptied first), moving the stream on; an error is kept in the
    // batch at the place where it arose. Touches nothing but the stream,
    // aValues and aBatch.
    void ReadImportBatch(const TImportPlan &aPlan, TImportStream &aStream, int aPrio,
                         TImportRowValues &aValues, TImportRowBatch &aBatch, int aMaxRows);
    // Where the stream reads on a thread of its own, reading and preparing
    // part: the mapped values of up to aMaxRows records as read (moving the
    // stream on, errors kept where they arose), then rows aFirst to aEnd of
    // them prepared into aBatch on any thread, aRecord standing in for the
    // stream's record.
    struct TRawImportRows;
    void ReadRawImportRows(const TImportPlan &aPlan, TImportStream &aStream, TRawImportRows &aRows,
                           int aMaxRows);
    void PrepareImportRows(const TImportPlan &aPlan, const TRawImportRows &aRows, int aFirst, int aEnd,
                           TImportStream &aRecord, int aPrio, TImportRowValues &aValues,
                           TImportRowBatch &aBatch);
    void FinishImportRow(int aImportID, bool aCompleted, qint64 aMilliseconds);

    // --- import
    std::unique_ptr<TVetapImportInfo> fImportInfo;
    // The log line of earlier imports dropped inside the caller's transaction:
    // they are gone only once it commits (a line of the log lives as long as the log).
    TADEMessageData *fRemovalNote = nullptr;

    // --- export of results (dedup_database_export.cpp)
    struct TExportStatement;
    // The field map rows of the export (of import aExportImport when above 0).
    std::unique_ptr<TSQLiteMemDataset> LoadExportFieldMap(int aExportImport);
    // Steps shared by both forms: open the row view, prepare the stream, name the
    // columns (aNameColumns), write the rows with progress calls.
    bool WriteExportRows(TExportStream &aExportTo, const TExportStatement &aStatement, int &aCounter,
                         const std::function<void(TExportStream &)> &aNameColumns,
                         const TADEIdleNotify &aIdle, int aIdleCounter);
    void ResetExportFigures();

    // --- match protocol
    const TSRImage *fLogoVETAK = nullptr;

    // --- duplicate search (dedup_database_search.cpp)
    bool DedupIdle(TDedupAction aIndex, int aPos, int aMax, TADEMessageData *aMessage, int aDupCount);
    TADEMessageData *DedupMessage(const QString &aText, TADEMessageData *aLine = nullptr);
    int CountRows(const QString &aTable);
    bool RunSortedPass(int aPass, const std::vector<TAddressRows::TKey> &aKeys);
    bool RunExactPass(int aPass, TAddressRows::TColumn aKeyColumn);
    // Attaches a fresh sort database and fills TEMPSORT with the rows in order.
    void BuildSortDatabase(const QString &aOrder);
    void DropSortDatabase();
    // A pass's order: of the rows held in memory, else (empty) in the sort
    // database; and its end.
    std::vector<std::uint32_t> MakeSortOrder(const std::vector<TAddressRows::TKey> &aKeys);
    void DropSortOrder();
    // A bit (1 << column) for each text column of the sorted passes' keys that
    // holds a combining mark, found by one scan of the address table per search.
    std::uint32_t MarkedColumns();
    // False when the writing was cancelled or stopped (and rolled back).
    // aBeforeCommit gets the heads and members written and runs inside the
    // transaction, just before its commit.
    bool WriteMarks(const std::function<void(int aHeads, int aMembers)> &aBeforeCommit);

    QString fSimLibraryFile;
    TSearchTimes fSearchTimes;
    // Of the running search only.
    const TThresholdMatrix *fRunMatrix = nullptr;
    TDedupIdleEvent fRunIdleEvent;
    TDuplicateList *fRunList = nullptr;
    TPairLog *fRunPairLog = nullptr;
    // The rows held in memory for the passes; null: through the sort database.
    TAddressRows *fRunRows = nullptr;
    std::optional<std::uint32_t> fRunMarkedColumns;
    bool fSortInDatabase = false;

    // --- views and export add their fields here.
};
