#pragma once

// The program's only way to the similarity library: loads libvetak32sim.so at
// run time, binds its exports by name and wraps the engine's life cycle.

// Only the records: the program reaches the exports through dlsym alone.
#ifndef VETAK32SIM_NO_PROTOTYPES
#define VETAK32SIM_NO_PROTOTYPES
#endif
#include "vetak32sim.h"

#include <QString>

#include <array>
#include <exception>
#include <functional>

class TSimilarityCheck;

// The program's declarations of the library's exports.
using TSimCheck_ReplaceUnicode = int (*)(char16_t *Dest, const char16_t *Src);
using TSimCheck_NormalizeAddress = int (*)(char16_t *Dest, const char16_t *Src, int Attribut);
using TSimCheck_Init = int (*)(const TSimThresholds *aThresholds, int aThresholdCounts,
                               const TSimAttrWeights *aAttrWeights, int aFastCompare);
using TSimCheck_Deinit = void (*)();
using TSimCheck_SetThresholds = int (*)(const TSimThresholds *aThresholds, int aThresholdCounts);
using TSimCheck_EnableFastCompare = void (*)();
using TSimCheck_DisableFastCompare = void (*)();
using TSimCheck_CalcSimilarity = TSimResult *(*)(const TSimAddress *aAddress1, const TSimAddress *aAddress2);
using TSimCheck_InitSNM = int (*)(int aWindowCounts, int aWindowsSize, int aThreads, int aNumPreProThreads);
using TSimCheck_AddAddress = int (*)(const TSimAddress *aAddress);
using TSimCheck_AddAddressArray = int (*)(const TSimAddress *aAddresses, int aSize);
// TSimCheck_Callback, the batch callback, comes with the records.
using TSimCheck_CalcSimilariytArray = TSimResult *(*)(TSimCheck_Callback aCallback, void *aData);

using PSimAddress = TSimAddress *;
using PSimThresholds = TSimThresholds *;
using PSimAttrWeights = TSimAttrWeights *;
using PSimResult = TSimResult *;
using TSimAddresses = std::array<TSimAddress, 2048>;
using PSimAddresses = TSimAddress *; // the first record of a contiguous array
using TSimThresholdArr = std::array<TSimThresholds, 5>;
using PSimResultArray = TSimResult *; // windowCount x (windowSize - 1) results, owned by the library
using TSimCheckMWaitEvent = std::function<void(TSimilarityCheck *aSimCheck)>;

// Called by the library once per batch; hands over to the owner's wait event.
extern "C" void SimCheckCallback(void *aOwner);

class TSimilarityCheck {
public:
    static constexpr const char *LibraryName = "libvetak32sim.so";

    // Loads the library from the program's folder, else from the search path.
    explicit TSimilarityCheck(bool aUseThread);
    // Loads exactly aLibraryFile (a full path); empty: as above.
    TSimilarityCheck(bool aUseThread, const QString &aLibraryFile);
    virtual ~TSimilarityCheck();

    TSimilarityCheck(const TSimilarityCheck &) = delete;
    TSimilarityCheck &operator=(const TSimilarityCheck &) = delete;

    // 0 on success, else the library's code (9 for a set with a wrong size tag).
    int Init(const TSimThresholdArr &aThresholds, int aCount);
    // nullptr adds the library's empty placeholder.
    int AddAddress(PSimAddress aAddress);
    int AddAddress(PSimAddresses aAddress, int aSize);
    // The result belongs to the library, valid until the next single comparison.
    PSimResult Check(TSimAddress &aAddress1, TSimAddress &aAddress2);
    // One batch over the current windows; the array belongs to the library.
    PSimResultArray Check(const TSimCheckMWaitEvent &aWaitEvent);

    // Field-wise transliteration or normalisation into aOutAddress; true when the
    // company field changed. False (and aOutAddress untouched) when the library
    // lacks the function. Results longer than a field are cut at the field.
    bool UnicodeAddress(const TSimAddress &aInAddress, TSimAddress &aOutAddress);
    bool NormalizeAddress(const TSimAddress &aInAddress, TSimAddress &aOutAddress);

    bool FastCompare() const { return fFastCompare; }
    void SetFastCompare(bool aValue);
    int WindowSize() const { return fWindowSize; }
    void SetWindowSize(int aValue) { fWindowSize = aValue; }
    int WindowCount() const { return fWindowCount; }
    void SetWindowCount(int aValue) { fWindowCount = aValue; }
    int Threads() const { return fThreads; }
    void SetThreads(int aValue) { fThreads = aValue; }
    int PreProThreads() const { return fPreProThreads; }
    void SetPreProThreads(int aValue) { fPreProThreads = aValue; }
    void *Data() const { return fData; }
    void SetData(void *aValue) { fData = aValue; }
    const TSimThresholds *Thresholds() const { return fThresholds.data(); }

    bool Loaded() const { return fDLLHandle != nullptr; }
    bool Initialized() const { return fInitialized; }
    // The file that was looked for, as named in the "not loaded" message.
    QString LibraryFile() const { return fLibraryFile; }

    // Whether some instance holds the library's one engine (a search runs).
    static bool EngineInUse();

    // The two built-in threshold sets followed by three empty ones.
    static TSimThresholdArr DefaultThresholds();

protected:
    virtual void DoSimCheckWait();

private:
    friend void SimCheckCallback(void *aOwner);

    void Load(const QString &aLibraryFile, bool aSearchPath);
    void Bind();
    void CheckBinding();
    // The library holds one engine per process: refuse to touch it while another
    // instance has it initialised.
    void CheckEngineOwner() const;
    bool ConvertAddress(const TSimAddress &aInAddress, TSimAddress &aOutAddress,
                        const std::function<void(char16_t *, const char16_t *, int)> &aConvert);
    void Unload();

    void *fDLLHandle = nullptr;
    bool fChecked = false;
    TSimCheck_ReplaceUnicode fSCReplaceUnicode = nullptr;
    TSimCheck_NormalizeAddress fSCNormalizeAddr = nullptr;
    TSimCheck_Init fSCInit = nullptr;
    TSimCheck_Deinit fSCDeinit = nullptr;
    TSimCheck_SetThresholds fSCSetThresholds = nullptr;
    TSimCheck_EnableFastCompare fSCEnableFastCmp = nullptr;
    TSimCheck_DisableFastCompare fSCDisableFastCmp = nullptr;
    TSimCheck_CalcSimilarity fSCCalcSimilarity = nullptr;
    TSimCheck_InitSNM fSCInitSNM = nullptr;
    TSimCheck_AddAddress fSCAddAddress = nullptr;
    TSimCheck_AddAddressArray fSCAddAddrArray = nullptr;
    TSimCheck_CalcSimilariytArray fSCCalcArray = nullptr;
    TSimCheckMWaitEvent fOnSimCheckWait;
    // A failure of the wait event, held until the library has returned: no
    // exception may unwind through the library.
    std::exception_ptr fWaitError;
    void *fData = nullptr;
    bool fFastCompare = true;
    int fWindowSize = 100;
    int fWindowCount = 1;
    bool fInitialized = false;
    bool fUseThreads = false;
    int fThreads = 1;
    int fPreProThreads = 1;
    TSimThresholdArr fThresholds{};
    QString fLibraryFile;
};
