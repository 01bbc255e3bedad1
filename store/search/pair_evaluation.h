#pragma once

#include "project/address_dedub_mode.h"

#include <functional>

struct TAddressItem;
struct TSimResult;
class TAddressBuffer;
class TBatchThread;
class TDuplicateList;
class TPairLog;
class TSimilarityCheck;

// Which of the library's pair results count as duplicates, and where they go.
struct TPairEvaluation {
    double MinSim = 0.0; // minimum similarity of the matrix's first column, 0 to 1
    int MatrixID = 0;    // own matrices 0 and above, built-in ones -1 to -3
    TAddressDeDUBMode Mode = TAddressDeDUBMode::admCompanyCustomer;
    TDuplicateList *List = nullptr;
    TPairLog *Log = nullptr; // null: no pair log
};

// The share of compared attributes on which the two addresses agree (an
// attribute similarity of at least MinSim), blended toward 1: from 0.7778 to 1
// for own matrices and -3, from 0.7143 to 1 for -1 and -2; 0 when nothing was
// compared.
double AgreementFactor(const TAddressItem &aA, const TAddressItem &aB, const TSimResult &aResult,
                       const TPairEvaluation &aEvaluation);

// Evaluates one batch of results (aWindowCount windows of aWindowSize - 1
// results each): every pair of two real addresses that the library compared
// and accepted, and whose similarity alone and weighted by AgreementFactor
// reach MinSim, is linked. Returns the number of pairs that counted.
int EvaluateResults(const TSimResult *aResults, int aWindowSize, int aWindowCount,
                    const TPairEvaluation &aEvaluation);

// Seconds spent in the library's batches and in their evaluation.
struct TEvaluateTimes {
    double Compare = 0.0;
    double Evaluate = 0.0;
};

// Runs one batch comparison over the buffer's current windows and evaluates
// it; aDupCount grows by the pairs that counted. False when the library
// returned no results. aTimes, when given, adds up where the time went.
bool EvaluateWindows(TSimilarityCheck &aSimCheck, TAddressBuffer &aBuffer, int &aDupCount,
                     const TPairEvaluation &aEvaluation, TEvaluateTimes *aTimes = nullptr);
// Where aMeanwhile runs while the library compares a batch.
enum class TMeanwhileOn {
    // The library compares on the helper thread: for work that must stay on
    // the calling thread (reading rows through its database connection).
    Caller,
    // The library compares on the calling thread, which then hands the batch
    // to the library's workers at once instead of waking a helper first and
    // being woken by it afterwards.
    Helper,
};
// The same, but aMeanwhile runs beside the library's comparison, on the
// thread aOn names; the results are evaluated once both have ended.
// aMeanwhile must leave alone the records the library holds.
bool EvaluateWindows(TSimilarityCheck &aSimCheck, TAddressBuffer &aBuffer, int &aDupCount,
                     const TPairEvaluation &aEvaluation, TEvaluateTimes *aTimes, TBatchThread &aHelper,
                     const std::function<void()> &aMeanwhile, TMeanwhileOn aOn);
// The same with aMeanwhile on the helper, which then evaluates the results
// while the caller goes on: the job is kept in aJob, and the caller waits for
// aHelper before it reads aDupCount or compares again. Meanwhile it may hand
// the next addresses to the library (its records and the result array stay
// as they are), but must leave alone the duplicate list, the pair log and the
// records of the current windows. False (nothing started) when the library
// returned no results.
bool EvaluateWindowsOnHelper(TSimilarityCheck &aSimCheck, TAddressBuffer &aBuffer, int &aDupCount,
                             const TPairEvaluation &aEvaluation, TEvaluateTimes *aTimes,
                             TBatchThread &aHelper, const std::function<void()> &aMeanwhile,
                             std::function<void()> &aJob);
