#include "search/pair_evaluation.h"

#include "search/address_buffer.h"
#include "search/address_item.h"
#include "search/batch_thread.h"
#include "search/duplicate_list.h"
#include "search/pair_log.h"
#include "search/similarity_check.h"

#include <chrono>

namespace {

// Blend of the agreement factor.
constexpr double L = 3.5;

bool HasName(const TAddressItem &aItem) {
    return aItem.first_name[0] != 0 || aItem.last_name[0] != 0;
}

} // namespace

double AgreementFactor(const TAddressItem &aA, const TAddressItem &aB, const TSimResult &aResult,
                       const TPairEvaluation &aEvaluation) {
    int compared = 0;
    int agreeing = 0;
    auto count = [&](float aSimilarity) {
        // Compared in single precision, so that exactly 0.001 does not count.
        if (aSimilarity > 0.001f) {
            ++compared;
            if (double(aSimilarity) >= aEvaluation.MinSim)
                ++agreeing;
        }
    };
    using enum TAddressDeDUBMode;
    const TAddressDeDUBMode mode = aEvaluation.Mode;
    if (mode == admCompanyOnly || mode == admCompanyCustomer || mode == admLastnameCompany)
        count(aResult.sim_company);
    if ((mode == admCustomer || mode == admCompanyCustomer) && HasName(aA) && HasName(aB)) {
        count(aResult.sim_first_name);
        count(aResult.sim_last_name);
    } else if (mode == admLastnameOnly) {
        count(aResult.sim_last_name);
    }
    count(aResult.sim_street);
    count(aResult.sim_city);
    count(aResult.sim_country);
    // The zip code only decides where something already disagrees.
    if (agreeing != compared)
        count(aResult.sim_zip_code);
    if (compared == 0)
        return 0.0;
    const double h = double(agreeing) / double(compared);
    if (aEvaluation.MatrixID == -1 || aEvaluation.MatrixID == -2)
        return (h + L - 1.0) / L;
    return (h + L) / (L + 1.0);
}

int EvaluateResults(const TSimResult *aResults, int aWindowSize, int aWindowCount,
                    const TPairEvaluation &aEvaluation) {
    int counted = 0;
    if (!aResults || aWindowSize < 2)
        return 0;
    const int perWindow = aWindowSize - 1;
    for (int r = 0; r < aWindowCount; ++r) {
        const int base = perWindow * r;
        // The pointers of a result are not at their natural alignment: copy them.
        const TSimAddress *first = aResults[base].Address1;
        if (!first)
            continue;
        const TAddressItem &a = *AsAddressItem(first);
        if (a.ID == 0)
            continue; // a placeholder heads this window
        for (int j = base; j < base + perWindow; ++j) {
            const TSimResult &result = aResults[j];
            const TSimAddress *second = result.Address2;
            if (!second)
                continue;
            const TAddressItem &b = *AsAddressItem(second);
            if (b.ID == 0 || b.ID == a.ID)
                continue;
            if (aEvaluation.Log)
                aEvaluation.Log->LogPair(a, b, result);
            // Only a pair the library compared and did not reject can link.
            if (result.Status != SIM_STATUS_MATCH && result.Status != SIM_STATUS_NO_THRESHOLDS)
                continue;
            const double s = double(result.similarity);
            if (s >= aEvaluation.MinSim &&
                AgreementFactor(a, b, result, aEvaluation) * s >= aEvaluation.MinSim &&
                aEvaluation.List->LinkPair(a, b, result.similarity))
                ++counted;
        }
    }
    return counted;
}

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point aStart) {
    return std::chrono::duration<double>(Clock::now() - aStart).count();
}

// Runs aHere on the calling thread while aThere runs on aHelper (shared: see
// TBatchThread::StartShared); waits for both, also when aHere fails, whose
// error is then the one reported. aHereSeconds and aWaitSeconds: the calling
// thread's time in aHere and after it.
void SideBySide(TBatchThread &aHelper, const std::function<void()> &aThere,
                const std::function<void()> &aHere, bool aShared, double &aHereSeconds,
                double &aWaitSeconds) {
    if (aShared)
        aHelper.StartShared(aThere);
    else
        aHelper.Start(aThere);
    const auto start = Clock::now();
    try {
        aHere();
    } catch (...) {
        try {
            aHelper.Wait();
        } catch (...) {
            // The error of the calling thread is the one reported.
        }
        throw;
    }
    const auto waitStart = Clock::now();
    aHereSeconds = std::chrono::duration<double>(waitStart - start).count();
    aHelper.Wait();
    aWaitSeconds = SecondsSince(waitStart);
}

// Where aMeanwhile runs while the library compares a batch.
enum class TMeanwhileOn { Caller, Helper };

// The library's comparison of the buffer's current windows, with aMeanwhile
// beside it when given; null when the library failed. The times count the
// calling thread only: aMeanwhile on the caller times itself.
const TSimResult *CompareBatch(TSimilarityCheck &aSimCheck, TAddressBuffer &aBuffer, TEvaluateTimes *aTimes,
                               TBatchThread *aHelper, const std::function<void()> *aMeanwhile,
                               TMeanwhileOn aOn) {
    const auto start = Clock::now();
    aSimCheck.SetData(&aBuffer);
    const TSimResult *results = nullptr;
    const std::function<void()> compare = [&] { results = aSimCheck.Check(TSimCheckMWaitEvent()); };
    // Helper: the comparison here, the parts left of aMeanwhile after it.
    // Caller: aMeanwhile here, then the wait for the comparison.
    double here = 0.0, after = 0.0;
    if (!aHelper) {
        compare();
        here = SecondsSince(start);
    } else if (aOn == TMeanwhileOn::Helper) {
        SideBySide(*aHelper, *aMeanwhile, compare, true, here, after);
    } else {
        SideBySide(*aHelper, compare, *aMeanwhile, false, here, after);
    }
    if (aTimes) {
        if (!aHelper) {
            aTimes->Compare += here;
        } else if (aOn == TMeanwhileOn::Helper) {
            aTimes->Compare += here;
            aTimes->Meanwhile += after;
        } else {
            aTimes->Compare += after;
        }
    }
    return results;
}

bool CompareAndEvaluate(TSimilarityCheck &aSimCheck, TAddressBuffer &aBuffer, int &aDupCount,
                        const TPairEvaluation &aEvaluation, TEvaluateTimes *aTimes, TBatchThread *aHelper,
                        const std::function<void()> *aMeanwhile) {
    const TSimResult *results =
        CompareBatch(aSimCheck, aBuffer, aTimes, aHelper, aMeanwhile, TMeanwhileOn::Caller);
    if (results)
        EvaluateBatch(results, aSimCheck, aDupCount, aEvaluation, aTimes);
    return results != nullptr;
}

} // namespace

void EvaluateBatch(const TSimResult *aResults, const TSimilarityCheck &aSimCheck, int &aDupCount,
                   const TPairEvaluation &aEvaluation, TEvaluateTimes *aTimes) {
    const auto start = Clock::now();
    aDupCount += EvaluateResults(aResults, aSimCheck.WindowSize(), aSimCheck.WindowCount(), aEvaluation);
    if (aTimes)
        aTimes->Evaluate += std::chrono::duration<double>(Clock::now() - start).count();
}

bool EvaluateWindows(TSimilarityCheck &aSimCheck, TAddressBuffer &aBuffer, int &aDupCount,
                     const TPairEvaluation &aEvaluation, TEvaluateTimes *aTimes) {
    return CompareAndEvaluate(aSimCheck, aBuffer, aDupCount, aEvaluation, aTimes, nullptr, nullptr);
}

bool EvaluateWindows(TSimilarityCheck &aSimCheck, TAddressBuffer &aBuffer, int &aDupCount,
                     const TPairEvaluation &aEvaluation, TEvaluateTimes *aTimes, TBatchThread &aHelper,
                     const std::function<void()> &aMeanwhile) {
    return CompareAndEvaluate(aSimCheck, aBuffer, aDupCount, aEvaluation, aTimes, &aHelper, &aMeanwhile);
}

const TSimResult *CompareWindows(TSimilarityCheck &aSimCheck, TAddressBuffer &aBuffer, TEvaluateTimes *aTimes,
                                 TBatchThread &aHelper, const std::function<void()> &aMeanwhile) {
    return CompareBatch(aSimCheck, aBuffer, aTimes, &aHelper, &aMeanwhile, TMeanwhileOn::Helper);
}
