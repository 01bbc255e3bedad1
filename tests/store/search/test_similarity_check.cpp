// The binding against stand-ins: a recording library, one that lacks a
// required export, and none at all.

#include "search/similarity_check.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace {

const QString kStub = QStringLiteral(SIM_STUB_COMPLETE);
const QString kIncomplete = QStringLiteral(SIM_STUB_INCOMPLETE);
const QString kMissing = QStringLiteral(VETAK_TEST_BINARY_DIR "/no-such-folder/libvetak32sim.so");
// The message names only the file name, whichever path was given, as both the missing and the
// incomplete case expect it.
const std::string kNotLoaded = "DLL \"libvetak32sim.so\" not loaded!";

// With RTLD_NOLOAD, dlopen returns a handle only for a library already in the process and never
// loads one; that handle counts as a reference, so it is closed again at once.
bool IsLoaded(const QString &aFile) {
    void *h = dlopen(aFile.toLocal8Bit().constData(), RTLD_NOW | RTLD_NOLOAD);
    if (h)
        dlclose(h);
    return h != nullptr;
}

// Holds the stand-in loaded for the whole test so its call log survives the
// instances that load and unload it.
class StubLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        fHandle = dlopen(kStub.toLocal8Bit().constData(), RTLD_NOW | RTLD_LOCAL);
        ASSERT_NE(fHandle, nullptr) << dlerror();
        fLog = reinterpret_cast<const char *(*)()>(dlsym(fHandle, "stub_log"));
        fClear = reinterpret_cast<void (*)()>(dlsym(fHandle, "stub_clear_log"));
        fSetInitResult = reinterpret_cast<void (*)(int)>(dlsym(fHandle, "stub_set_init_result"));
        // Each test begins with an empty log and an init that succeeds; cases change the result
        // through fSetInitResult.
        fClear();
        fSetInitResult(0);
    }
    void TearDown() override { dlclose(fHandle); }

    // Returns the calls recorded since the last read and empties the log, so each expectation sees
    // only the calls of the steps just before it.
    std::string TakeLog() {
        std::string log = fLog();
        fClear();
        return log;
    }
    std::unique_ptr<TSimilarityCheck> Make(bool aUseThread) {
        return std::make_unique<TSimilarityCheck>(aUseThread, kStub);
    }

    void *fHandle = nullptr;
    const char *(*fLog)() = nullptr;
    void (*fClear)() = nullptr;
    void (*fSetInitResult)(int) = nullptr;
};

// Zero-initialising the record leaves a terminator after the company text, since memcpy copies
// none. The company starts at byte 12 and spans 255 UTF-16 units, up to byte 522 where the next
// field begins, so it must fit in 254 units.
TSimAddress MakeAddress(uint32_t aID, const char16_t *aCompany = u"") {
    TSimAddress a{};
    a.dwSize = sizeof(TSimAddress);
    a.ID = aID;
    a.Prio = 2;
    std::memcpy(reinterpret_cast<char *>(&a) + 12, aCompany,
                std::char_traits<char16_t>::length(aCompany) * 2);
    return a;
}

// Reads aUnits UTF-16 units from byte aOffset and cuts at the first terminator; a field filled to
// its end without a terminator comes back whole.
std::u16string Field(const TSimAddress &aAddress, std::size_t aOffset, std::size_t aUnits) {
    std::u16string text(aUnits, u'\0');
    std::memcpy(text.data(), reinterpret_cast<const char *>(&aAddress) + aOffset, aUnits * 2);
    return text.substr(0, text.find(u'\0'));
}

} // namespace

// A missing library does not make construction throw. The instance exists with Loaded() false, and
// each operation, including the setter, throws the not-loaded message instead of calling into it.
TEST(SimilarityCheckMissing, CreateSucceedsAndEveryOperationReportsTheLibrary) {
    TSimilarityCheck check(true, kMissing);
    EXPECT_FALSE(check.Loaded());
    TSimAddress a = MakeAddress(1), b = MakeAddress(2);
    const std::function<void()> operations[] = {
        [&] { check.Init(TSimilarityCheck::DefaultThresholds(), 2); },
        [&] { check.AddAddress(&a); },
        [&] { check.AddAddress(&a, 1); },
        [&] { check.Check(a, b); },
        [&] { check.Check(TSimCheckMWaitEvent{}); },
        [&] { check.SetFastCompare(false); },
    };
    for (const auto &operation : operations) {
        try {
            operation();
            // Reaching this line means the operation returned normally, which counts as a failure.
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error &e) {
            EXPECT_EQ(e.what(), kNotLoaded);
        }
    }
    EXPECT_FALSE(check.Initialized());
}

// A library without a required export makes the constructor throw the same not-loaded message, and
// the library it opened must be gone from the process afterwards.
TEST(SimilarityCheckIncomplete, CreateFailsAndUnloadsTheLibrary) {
    try {
        TSimilarityCheck check(true, kIncomplete);
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(e.what(), kNotLoaded);
    }
    EXPECT_FALSE(IsLoaded(kIncomplete));
}

// The library stays loaded while the instance lives and is unloaded when it is destroyed; no
// fixture handle holds it here, since this test does not use StubLibrary.
TEST(SimilarityCheckStub, LibraryIsUnloadedWhenFreed) {
    {
        TSimilarityCheck check(false, kStub);
        EXPECT_TRUE(IsLoaded(kStub));
    }
    EXPECT_FALSE(IsLoaded(kStub));
}

// DefaultThresholds holds five sets: the first two carry nine attribute values each, and the last
// three are all zero bytes.
TEST(SimilarityCheckDefaults, BuiltInThresholdSets) {
    const TSimThresholdArr sets = TSimilarityCheck::DefaultThresholds();
    const float expected[2][9] = {{0.55f, 0.8f, 0.75f, 0.75f, 0.55f, 0.25f, 0.55f, 0.55f, 0.8f},
                                  {0.99f, 0.0f, 0.99f, 0.99f, 0.99f, 0.0f, 0.99f, 0.99f, 0.99f}};
    for (int s = 0; s < 2; ++s) {
        // Each set is 40 bytes: a 4-byte size tag followed by nine 4-byte floats, which are read
        // here from byte 4 on.
        EXPECT_EQ(sets[s].dwSize, 40u);
        float values[9];
        std::memcpy(values, reinterpret_cast<const char *>(&sets[s]) + 4, sizeof values);
        for (int i = 0; i < 9; ++i)
            EXPECT_FLOAT_EQ(values[i], expected[s][i]) << "set " << s << " attribute " << i;
    }
    const TSimThresholds empty{};
    for (int s = 2; s < 5; ++s)
        EXPECT_EQ(std::memcmp(&sets[s], &empty, sizeof empty), 0);
}

TEST_F(StubLibrary, NewInstanceHasDefaultsAndTheBuiltInSets) {
    auto check = Make(true);
    EXPECT_TRUE(check->FastCompare());
    EXPECT_EQ(check->WindowSize(), 100);
    EXPECT_EQ(check->WindowCount(), 1);
    EXPECT_EQ(check->Threads(), 1);
    EXPECT_EQ(check->PreProThreads(), 1);
    EXPECT_EQ(check->Data(), nullptr);
    // A new instance already holds the five built-in sets, compared as 5 × 40 bytes, and has made
    // no call into the library.
    EXPECT_EQ(std::memcmp(check->Thresholds(), TSimilarityCheck::DefaultThresholds().data(), 5 * 40), 0);
    EXPECT_EQ(TakeLog(), "");
}

// Init's calls into the library for the settings made before it.
TEST_F(StubLibrary, InitCallSequences) {
    struct Case {
        const char *name;
        bool useThread;
        int threads;
        bool fastCompare;
        int count;
        int initResult;
        int expectedResult;
        const char *expectedLog;
    };
    // The count Init passes is capped at five, so 7 gives init(5,…). The second number follows the
    // first set's values: 55 for the built-in sets, 42 in the test below. init_snm is called only
    // when the instance was made with aUseThread and more than zero threads are set, with the
    // thread count as its third number. disable_fast_comparison is called only when fast compare
    // is off at a successful init.
    const Case cases[] = {
        {"sets capped at five", true, 1, true, 7, 0, 0, "init(5,55,0,1);init_snm(1,100,1,1);"},
        {"fast comparison off", false, 1, false, 1, 0, 0, "init(1,55,0,1);disable_fast_comparison;"},
        {"no threads asked", false, 4, true, 2, 0, 0, "init(2,55,0,1);"},
        {"threads 0", true, 0, true, 2, 0, 0, "init(2,55,0,1);"},
        {"four threads", true, 4, true, 2, 0, 0, "init(2,55,0,1);init_snm(1,100,4,1);"},
        {"library refuses", true, 1, false, 2, 9, 9, "init(2,55,0,1);"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        fSetInitResult(c.initResult);
        {
            auto check = Make(c.useThread);
            check->SetThreads(c.threads);
            check->SetFastCompare(c.fastCompare);
            EXPECT_EQ(check->Init(TSimilarityCheck::DefaultThresholds(), c.count), c.expectedResult);
            // Init returns the library's result unchanged, 9 in the last case, and a non-zero
            // result leaves the instance uninitialised.
            EXPECT_EQ(check->Initialized(), c.initResult == 0);
            EXPECT_EQ(TakeLog(), c.expectedLog);
        }
        // Freed: deinit only after a successful init.
        EXPECT_EQ(TakeLog(), c.initResult == 0 ? "deinit;" : "");
    }
}

TEST_F(StubLibrary, InitHandsOverTheCallersSets) {
    TSimThresholdArr sets{};
    sets[0].dwSize = 40;
    sets[0].th_company = 0.42f;
    auto check = Make(false);
    EXPECT_EQ(check->Init(sets, 1), 0);
    // Init passes the caller's sets, not the built-in ones: th_company 0.42 shows as 42 in the
    // log, and Thresholds() then reports 0.42.
    EXPECT_EQ(TakeLog(), "init(1,42,0,1);");
    EXPECT_EQ(check->Thresholds()->th_company, 0.42f);
}

// Before Init the setter only stores the value. Once initialised, it calls the library only when
// the value changes, so of the four calls after Init only the two changes show in the log.
TEST_F(StubLibrary, FastCompareSetterCallsOnlyOnChangeAndOnlyWhenInitialised) {
    auto check = Make(false);
    check->SetFastCompare(true);
    check->SetFastCompare(false);
    EXPECT_EQ(TakeLog(), "");
    check->SetFastCompare(true);
    ASSERT_EQ(check->Init(TSimilarityCheck::DefaultThresholds(), 1), 0);
    // Init's own calls are discarded, so only the setter's calls are compared.
    TakeLog();
    check->SetFastCompare(true);
    check->SetFastCompare(false);
    check->SetFastCompare(false);
    check->SetFastCompare(true);
    EXPECT_EQ(TakeLog(), "disable_fast_comparison;enable_fast_comparison;");
}

TEST_F(StubLibrary, AddressesAndSingleComparisonReachTheLibrary) {
    auto check = Make(true);
    ASSERT_EQ(check->Init(TSimilarityCheck::DefaultThresholds(), 2), 0);
    TakeLog();
    TSimAddress a = MakeAddress(11), b = MakeAddress(12);
    TSimAddress array[3] = {MakeAddress(1), MakeAddress(2), MakeAddress(3)};
    EXPECT_EQ(check->AddAddress(&a), 0);
    EXPECT_EQ(check->AddAddress(nullptr), 1);
    EXPECT_EQ(check->AddAddress(array, 3), 0);
    PSimResult result = check->Check(a, b);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(result->ID1, 11u);
    EXPECT_EQ(result->ID2, 12u);
    EXPECT_EQ(TakeLog(), "add_address(11);add_address(-1);add_address_array(3);calculate_similarity(11,12);");
}

TEST_F(StubLibrary, BatchCallsTheWaitEventOnceAndForgetsIt) {
    auto check = Make(true);
    ASSERT_EQ(check->Init(TSimilarityCheck::DefaultThresholds(), 2), 0);
    TakeLog();
    // An empty event is allowed: the batch still runs and returns a result.
    EXPECT_NE(check->Check(TSimCheckMWaitEvent{}), nullptr); // no event: nothing happens in the callback
    int calls = 0;
    TSimilarityCheck *seen = nullptr;
    // The callback is called once during the batch it was handed to, with the instance itself as
    // argument.
    check->Check([&](TSimilarityCheck *aSimCheck) {
        ++calls;
        seen = aSimCheck;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, check.get());
    // The event is forgotten after use, so this batch with an empty event does not call the
    // earlier callback again.
    check->Check(TSimCheckMWaitEvent{});
    EXPECT_EQ(calls, 1);
    // Each of the three batches reaches the library once, whether or not it carried an event.
    EXPECT_EQ(TakeLog(), "calculate_similarity_array;calculate_similarity_array;calculate_similarity_array;");
}

TEST_F(StubLibrary, BatchEventIsResetWhenItThrows) {
    auto check = Make(true);
    ASSERT_EQ(check->Init(TSimilarityCheck::DefaultThresholds(), 2), 0);
    int calls = 0;
    // The exception thrown by the callback leaves Check and reaches the test.
    EXPECT_THROW(check->Check([&](TSimilarityCheck *) {
        ++calls;
        throw std::runtime_error("stop");
    }),
                 std::runtime_error);
    // The event was cleared despite the throw, so this later batch does not call it a second time.
    check->Check(TSimCheckMWaitEvent{});
    EXPECT_EQ(calls, 1);
}

// A pointer that is no TSimilarityCheck, and null, must both be ignored without writing through
// the pointer.
TEST(SimCheckCallback, IgnoresAnOwnerThatIsNoInstance) {
    int notAnInstance = 0;
    SimCheckCallback(&notAnInstance);
    SimCheckCallback(nullptr);
    EXPECT_EQ(notAnInstance, 0);
}

// While one instance holds the initialised engine, every operation of a second instance throws a
// message containing "one engine per process". The second instance makes no call into the library,
// and the first engine keeps working.
TEST_F(StubLibrary, OnlyOneInstanceMayHoldTheEngine) {
    auto first = Make(true);
    auto second = Make(true);
    ASSERT_EQ(first->Init(TSimilarityCheck::DefaultThresholds(), 2), 0);
    TakeLog();
    TSimAddress a = MakeAddress(1), b = MakeAddress(2);
    const std::function<void()> refused[] = {
        [&] { second->Init(TSimilarityCheck::DefaultThresholds(), 1); },
        [&] { second->AddAddress(&a); },
        [&] { second->AddAddress(&a, 1); },
        [&] { second->Check(a, b); },
        [&] { second->Check(TSimCheckMWaitEvent{}); },
    };
    for (const auto &operation : refused) {
        try {
            operation();
            ADD_FAILURE() << "no exception";
        } catch (const std::runtime_error &e) {
            EXPECT_NE(std::string(e.what()).find("one engine per process"), std::string::npos) << e.what();
        }
    }
    EXPECT_FALSE(second->Initialized());
    EXPECT_EQ(TakeLog(), ""); // the first instance's engine was not touched
    EXPECT_NE(first->Check(a, b), nullptr);
    // Freeing the first instance deinitialises the engine, which lets the second instance
    // initialise afterwards.
    first.reset();
    EXPECT_EQ(TakeLog(), "calculate_similarity(1,2);deinit;");
    EXPECT_EQ(second->Init(TSimilarityCheck::DefaultThresholds(), 1), 0);
}

TEST_F(StubLibrary, FieldwiseConversionIntoASecondRecord) {
    auto check = Make(false);
    TSimAddress in = MakeAddress(7, u"abc");
    std::memcpy(reinterpret_cast<char *>(&in) + 1922, u"de", 4); // country
    TSimAddress out;
    // Filling out with 0xFF makes visible any byte that the conversion leaves unwritten.
    std::memset(&out, 0xFF, sizeof out);

    EXPECT_TRUE(check->NormalizeAddress(in, out));
    // The conversion writes zero into dwSize and ID rather than copying them from in.
    EXPECT_EQ(out.dwSize, 0u);
    EXPECT_EQ(out.ID, 0u);
    EXPECT_EQ(Field(out, 12, 255), u"ABC0");
    EXPECT_EQ(Field(out, 522, 100), u"1");
    EXPECT_EQ(Field(out, 1922, 100), u"DE8");

    // The same out is reused; UnicodeAddress rewrites the company from in.
    EXPECT_TRUE(check->UnicodeAddress(in, out));
    EXPECT_EQ(Field(out, 12, 255), u"aebc");

    TSimAddress plain = MakeAddress(8, u"xyz");
    // UnicodeAddress reports whether the text changed; here the company comes out as it went in.
    EXPECT_FALSE(check->UnicodeAddress(plain, out)); // company unchanged

    // A text that grows beyond its field is cut to the field, terminator kept.
    std::u16string longCompany(254, u'a');
    TSimAddress full = MakeAddress(9, longCompany.c_str());
    check->UnicodeAddress(full, out);
    const std::u16string cut = Field(out, 12, 255);
    EXPECT_EQ(cut.size(), 254u);
    EXPECT_EQ(cut.substr(0, 4), u"aeae");
    EXPECT_EQ(Field(out, 522, 100), u""); // the next field is untouched by the overflow
    EXPECT_EQ(TakeLog(), "");
}
