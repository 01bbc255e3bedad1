#pragma once

#include "streams/ade_base.h"

#include <QString>

#include <functional>

class TExportImportStream;

// Progress of a long stream operation: a message, a position and a maximum.
// Answering false asks the stream to stop; the stream then raises
// ECancelException.
using TImpExpIdleProgress =
    std::function<bool(TExportImportStream *aSender, const QString &aMsg, int aPosition, int aMax)>;

// Common base of the import and export streams and the sender type of
// TImpExpIdleProgress. Both stream kinds report progress the same way, so the
// callback and the one place that turns a "stop" answer into
// ECancelException live here.
class TExportImportStream : public TADEBaseObject {
public:
    const TImpExpIdleProgress &IdleProgress() const { return fIdleProgress; }
    void SetIdleProgress(TImpExpIdleProgress aIdleProgress) { fIdleProgress = std::move(aIdleProgress); }

protected:
    // Calls the progress callback when one is assigned; raises
    // ECancelException ("Abbruch durch Anwender!") when it answers false.
    void DoIdleProgress(const QString &aMsg, int aPosition, int aMax);

private:
    TImpExpIdleProgress fIdleProgress;
};
