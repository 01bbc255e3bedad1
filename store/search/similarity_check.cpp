/*
 * Loads the similarity library at run time, binds its entry points and wraps each call so that it
 * fails with an error when a required entry point is missing or when another instance holds the
 * library's single engine. A process-wide registry of live instances, guarded by one mutex, lets
 * the C callback of a batch comparison reach the right instance, and records which instance's Init
 * owns the engine. Errors raised inside that callback are kept on the instance and rethrown by
 * Check once the library has returned. ConvertAddress copies the nine text fields of a packed
 * address through a library function, field by field.
 */
#include "search/similarity_check.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <stdexcept>
#include <unordered_set>
#include <utility>

namespace {

// Every live instance, so that the batch callback can tell whether the owner
// pointer the library hands back is one of ours.
std::mutex gInstancesLock;
// Entries are added by the constructor and removed by Unload, so a pointer from a destroyed
// instance is no longer found.
std::unordered_set<const TSimilarityCheck *> gInstances;

// The instance whose Init holds the library's one engine, if any.
const TSimilarityCheck *gEngineOwner = nullptr;

// The canonical path of /proc/self/exe resolves links to the running executable, whose folder is
// returned.
QString ProgramFolder() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
}

TSimThresholds MakeThresholds(float aCompany, float aTitle, float aFirstName, float aLastName, float aStreet,
                              float aStreetNr, float aZipCode, float aCity, float aCountry) {
    // Value-initialised, so everything not set below is zero; dwSize carries the struct's size.
    TSimThresholds t{};
    t.dwSize = sizeof(TSimThresholds);
    t.th_company = aCompany;
    t.th_title = aTitle;
    t.th_first_name = aFirstName;
    t.th_last_name = aLastName;
    t.th_street = aStreet;
    t.th_street_nr = aStreetNr;
    t.th_zip_code = aZipCode;
    t.th_city = aCity;
    t.th_country = aCountry;
    return t;
}

template <typename F>
void BindSymbol(void *aHandle, const char *aName, F &aTarget) {
    // dlsym yields null for a missing name; CheckBinding turns that into an error for the required
    // entry points.
    aTarget = reinterpret_cast<F>(dlsym(aHandle, aName));
}

} // namespace

// The library hands back the owner pointer that Check passed; an unknown pointer is ignored. The
// lock is released before the event runs.
extern "C" void SimCheckCallback(void *aOwner) {
    auto *check = static_cast<TSimilarityCheck *>(aOwner);
    {
        std::lock_guard lock(gInstancesLock);
        if (!gInstances.contains(check))
            return;
    }
    try {
        check->DoSimCheckWait();
    } catch (...) {
        // No exception may cross back into the C library; a later error in the same batch replaces
        // an earlier one.
        check->fWaitError = std::current_exception();
    }
}

TSimThresholdArr TSimilarityCheck::DefaultThresholds() {
    TSimThresholdArr sets{};
    sets[0] = MakeThresholds(0.55f, 0.8f, 0.75f, 0.75f, 0.55f, 0.25f, 0.55f, 0.55f, 0.8f);
    sets[1] = MakeThresholds(0.99f, 0.0f, 0.99f, 0.99f, 0.99f, 0.0f, 0.99f, 0.99f, 0.99f);
    return sets;
}

TSimilarityCheck::TSimilarityCheck(bool aUseThread) : TSimilarityCheck(aUseThread, QString()) {}

TSimilarityCheck::TSimilarityCheck(bool aUseThread, const QString &aLibraryFile)
    : fUseThreads(aUseThread), fThresholds(DefaultThresholds()) {
    {
        std::lock_guard lock(gInstancesLock);
        gInstances.insert(this);
    }
    // An explicit file is loaded without fallback; otherwise a copy in the program's folder is
    // tried first, falling back to the bare name, which the dynamic loader resolves through its
    // search path.
    const QString local = ProgramFolder() + QLatin1Char('/') + QLatin1String(LibraryName);
    if (!aLibraryFile.isEmpty())
        Load(aLibraryFile, false);
    else if (QFileInfo::exists(local))
        Load(local, true);
    else
        Load(QLatin1String(LibraryName), false);
    // Throws when required entry points are missing; a null handle passes here and makes every
    // later operation throw instead.
    Bind();
}

TSimilarityCheck::~TSimilarityCheck() {
    if (fInitialized) {
        fInitialized = false;
        fSCDeinit();
    }
    Unload();
}

void TSimilarityCheck::Load(const QString &aLibraryFile, bool aSearchPath) {
    fLibraryFile = aLibraryFile;
    // RTLD_NOW resolves all symbols at load time, so a library with unresolved dependencies fails
    // here instead of at a later call.
    fDLLHandle = dlopen(QFile::encodeName(aLibraryFile).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!fDLLHandle && aSearchPath) {
        // A copy in the program's folder that does not load: try the usual places.
        fLibraryFile = QLatin1String(LibraryName);
        fDLLHandle = dlopen(LibraryName, RTLD_NOW | RTLD_LOCAL);
    }
}

void TSimilarityCheck::Bind() {
    if (!fDLLHandle)
        return; // the first operation reports it
    // These two are optional: CheckBinding does not require them, and UnicodeAddress and
    // NormalizeAddress return false without them.
    BindSymbol(fDLLHandle, "replace_unicode", fSCReplaceUnicode);
    BindSymbol(fDLLHandle, "normalize_string", fSCNormalizeAddr);
    BindSymbol(fDLLHandle, "init", fSCInit);
    BindSymbol(fDLLHandle, "deinit", fSCDeinit);
    BindSymbol(fDLLHandle, "set_threshold", fSCSetThresholds);
    BindSymbol(fDLLHandle, "enable_fast_comparison", fSCEnableFastCmp);
    BindSymbol(fDLLHandle, "disable_fast_comparison", fSCDisableFastCmp);
    BindSymbol(fDLLHandle, "calculate_similarity", fSCCalcSimilarity);
    BindSymbol(fDLLHandle, "init_snm", fSCInitSNM);
    BindSymbol(fDLLHandle, "add_address", fSCAddAddress);
    BindSymbol(fDLLHandle, "add_address_array", fSCAddAddrArray);
    BindSymbol(fDLLHandle, "calculate_similarity_array", fSCCalcArray);
    try {
        CheckBinding();
    } catch (...) {
        // The destructor does not run for a half-built object.
        Unload();
        throw;
    }
}

void TSimilarityCheck::Unload() {
    if (fDLLHandle) {
        dlclose(fDLLHandle);
        fDLLHandle = nullptr;
    }
    // The registry entry and any engine ownership are dropped even when no library was loaded,
    // since the constructor registered the instance before loading.
    std::lock_guard lock(gInstancesLock);
    gInstances.erase(this);
    if (gEngineOwner == this)
        gEngineOwner = nullptr;
}

void TSimilarityCheck::CheckBinding() {
    // A successful check is cached; a failed one is repeated and throws on every call.
    if (fChecked)
        return;
    if (fDLLHandle && fSCInit && fSCDeinit && fSCSetThresholds && fSCEnableFastCmp && fSCDisableFastCmp &&
        fSCCalcSimilarity && fSCInitSNM && fSCAddAddress && fSCAddAddrArray && fSCCalcArray) {
        fChecked = true;
        return;
    }
    throw std::runtime_error("DLL \"" + QFileInfo(fLibraryFile).fileName().toStdString() + "\" not loaded!");
}

bool TSimilarityCheck::EngineInUse() {
    std::lock_guard lock(gInstancesLock);
    return gEngineOwner != nullptr;
}

void TSimilarityCheck::CheckEngineOwner() const {
    std::lock_guard lock(gInstancesLock);
    // No owner, or this instance as owner, both pass, so calls before Init are allowed while no
    // other instance holds the engine.
    if (gEngineOwner && gEngineOwner != this)
        throw std::runtime_error("The similarity library is already initialised by another TSimilarityCheck; "
                                 "it keeps one engine per process, so only one instance may be initialised "
                                 "at a time.");
}

int TSimilarityCheck::Init(const TSimThresholdArr &aThresholds, int aCount) {
    CheckBinding();
    CheckEngineOwner();
    // Kept in the member so the array the library receives stays alive as long as the instance; a
    // count above the array's size is cut down to it.
    fThresholds = aThresholds;
    const int result = fSCInit(fThresholds.data(), std::min(aCount, int(fThresholds.size())), nullptr, 1);
    // On failure the library's code is returned and the engine remains unowned.
    if (result != 0)
        return result;
    fInitialized = true;
    {
        std::lock_guard lock(gInstancesLock);
        gEngineOwner = this;
    }
    // Only the off state is sent here; SetFastCompare applies later changes directly.
    if (!fFastCompare)
        fSCDisableFastCmp();
    // The windowed batch mode is set up only with threads enabled and at least one thread; its
    // result becomes Init's result.
    if (fUseThreads && fThreads >= 1)
        return fSCInitSNM(fWindowCount, fWindowSize, fThreads, fPreProThreads);
    return 0;
}

void TSimilarityCheck::SetFastCompare(bool aValue) {
    CheckBinding();
    // An unchanged value sends nothing to the library.
    if (aValue == fFastCompare)
        return;
    fFastCompare = aValue;
    // Before Init the value is only recorded, for Init to apply.
    if (fInitialized) {
        if (aValue)
            fSCEnableFastCmp();
        else
            fSCDisableFastCmp();
    }
}

int TSimilarityCheck::AddAddress(PSimAddress aAddress) {
    CheckBinding();
    CheckEngineOwner();
    return fSCAddAddress(aAddress);
}

int TSimilarityCheck::AddAddress(PSimAddresses aAddress, int aSize) {
    CheckBinding();
    CheckEngineOwner();
    return fSCAddAddrArray(aAddress, aSize);
}

PSimResult TSimilarityCheck::Check(TSimAddress &aAddress1, TSimAddress &aAddress2) {
    CheckBinding();
    CheckEngineOwner();
    return fSCCalcSimilarity(&aAddress1, &aAddress2);
}

PSimResultArray TSimilarityCheck::Check(const TSimCheckMWaitEvent &aWaitEvent) {
    CheckBinding();
    CheckEngineOwner();
    // The event and a cleared error slot must be in place before the library can call back; the
    // event is removed afterwards so later callbacks do nothing.
    fOnSimCheckWait = aWaitEvent;
    fWaitError = nullptr;
    PSimResultArray results = fSCCalcArray(SimCheckCallback, this);
    fOnSimCheckWait = nullptr;
    // std::exchange clears the stored error, so the next batch starts clean; the results of a
    // failed batch are not returned.
    if (fWaitError)
        std::rethrow_exception(std::exchange(fWaitError, nullptr));
    return results;
}

void TSimilarityCheck::DoSimCheckWait() {
    if (fOnSimCheckWait)
        fOnSimCheckWait(this);
}

bool TSimilarityCheck::ConvertAddress(
    const TSimAddress &aInAddress, TSimAddress &aOutAddress,
    const std::function<void(char16_t *, const char16_t *, int)> &aConvert) {
    // The nine text fields by byte offset and length in code units: the record is
    // packed, so its fields are copied rather than referenced.
    struct Field {
        std::size_t offset, units;
    };
    // Each field starts where the one before ends: 12 + 2 * 255 = 522, then steps of 2 * 100 bytes
    // up to 1922.
    static constexpr std::array<Field, 9> fields{{{12, 255},
                                                  {522, 100},
                                                  {722, 100},
                                                  {922, 100},
                                                  {1122, 100},
                                                  {1322, 100},
                                                  {1522, 100},
                                                  {1722, 100},
                                                  {1922, 100}}};
    // Guards the offsets against a change in the record's layout.
    static_assert(sizeof(TSimAddress) == 2138);

    // Everything outside the nine fields ends up zero rather than copied from the input.
    std::memset(&aOutAddress, 0, sizeof(aOutAddress));
    const auto *in = reinterpret_cast<const unsigned char *>(&aInAddress);
    auto *out = reinterpret_cast<unsigned char *>(&aOutAddress);
    // The library may write up to twice the source length plus the terminator;
    // what does not fit the field is cut off.
    std::array<char16_t, 2 * 255 + 1> buffer{};
    // One unit larger than the longest field, so every source is terminated; the unused tail stays
    // zero for the shorter fields.
    std::array<char16_t, 255 + 1> source{};
    for (std::size_t attribute = 0; attribute < fields.size(); ++attribute) {
        const Field &f = fields[attribute];
        source.fill(0);
        buffer.fill(0);
        std::memcpy(source.data(), in + f.offset, f.units * sizeof(char16_t));
        // The attribute index is passed on; only the normalising conversion uses it.
        aConvert(buffer.data(), source.data(), int(attribute));
        std::size_t len = 0;
        // At most units - 1 code units are kept, so the zeroed output always ends with a
        // terminator: a 100-unit field takes at most 99.
        while (len < f.units - 1 && buffer[len] != 0)
            ++len;
        std::memcpy(out + f.offset, buffer.data(), len * sizeof(char16_t));
    }
    // True when the conversion changed the first field; the other fields do not affect the result.
    return std::memcmp(in + fields[0].offset, out + fields[0].offset, fields[0].units * sizeof(char16_t)) !=
           0;
}

bool TSimilarityCheck::UnicodeAddress(const TSimAddress &aInAddress, TSimAddress &aOutAddress) {
    // Without the entry point aOutAddress is left untouched.
    if (!fSCReplaceUnicode)
        return false;
    return ConvertAddress(aInAddress, aOutAddress, [this](char16_t *aDest, const char16_t *aSrc, int) {
        fSCReplaceUnicode(aDest, aSrc);
    });
}

bool TSimilarityCheck::NormalizeAddress(const TSimAddress &aInAddress, TSimAddress &aOutAddress) {
    if (!fSCNormalizeAddr)
        return false;
    return ConvertAddress(aInAddress, aOutAddress,
                          [this](char16_t *aDest, const char16_t *aSrc, int aAttribute) {
                              fSCNormalizeAddr(aDest, aSrc, aAttribute);
                          });
}
