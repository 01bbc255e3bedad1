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

// Seconds of the calling thread in the library's batches and in their
// evaluation; Meanwhile: after a batch, on the work handed to the helper
// beside it (its parts left over and the wait for the helper's).
struct TEvaluateTimes {
    double Compare = 0.0;
    double Evaluate = 0.0;
    double Meanwhile = 0.0;
};

// Runs one batch comparison over the buffer's current windows and evaluates
// it; aDupCount grows by the pairs that counted. False when the library
// returned no results. aTimes, when given, adds up where the time went.
bool EvaluateWindows(TSimilarityCheck &aSimCheck, TAddressBuffer &aBuffer, int &aDupCount,
                     const TPairEvaluation &aEvaluation, TEvaluateTimes *aTimes = nullptr);
// The same, but the library compares on aHelper while aMeanwhile runs on the
// calling thread (work that must stay there: reading rows through its
// database connection); the results are evaluated once both have ended.
// aMeanwhile must leave alone the records the library holds.
bool EvaluateWindows(TSimilarityCheck &aSimCheck, TAddressBuffer &aBuffer, int &aDupCount,
                     const TPairEvaluation &aEvaluation, TEvaluateTimes *aTimes, TBatchThread &aHelper,
                     const std::function<void()> &aMeanwhile);

// The library's comparison of the buffer's current windows on the calling
// thread, which hands the batch to the library's workers at once, while
// aMeanwhile runs on aHelper, and then on the calling thread as well (it must
// allow that, see TBatchThread::StartShared); the results are returned
// unevaluated (null when the library failed). They stay valid until the next
// comparison, also while the next addresses are handed to the library.
const TSimResult *CompareWindows(TSimilarityCheck &aSimCheck, TAddressBuffer &aBuffer, TEvaluateTimes *aTimes,
                                 TBatchThread &aHelper, const std::function<void()> &aMeanwhile);
// Evaluates the results of one comparison as EvaluateWindows does. May run on
// a helper while the caller hands the next addresses over; the caller must
// then leave alone the duplicate list, the pair log, aDupCount and the records
// of the compared windows until it has waited for the helper.
void EvaluateBatch(const TSimResult *aResults, const TSimilarityCheck &aSimCheck, int &aDupCount,
                   const TPairEvaluation &aEvaluation, TEvaluateTimes *aTimes);
