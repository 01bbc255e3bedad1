/*
 * Remembers the message log's line count when a probe is made, and later returns only the lines
 * added since, optionally just the failed ones.
 */
#include "message_log_probe.h"

#include "messages/ade_message_server.h"

MessageLogProbe::MessageLogProbe() : fBefore(GetMessageServer()->Count()) {}

QStringList MessageLogProbe::Lines() const {
    return Since(false);
}

QStringList MessageLogProbe::FailureLines() const {
    return Since(true);
}

QStringList MessageLogProbe::Since(bool aFailuresOnly) const {
    TADEMessageServer *log = GetMessageServer();
    // The new lines sit at the lowest indices. For example, with 3 lines before and 5 now, indices
    // 1 then 0 are read, oldest first.
    QStringList lines;
    // Index 0 is the newest line.
    for (int i = log->Count() - fBefore - 1; i >= 0; --i)
        if (!aFailuresOnly || log->GetItem(i)->State() == TADEMessageState::msFailed)
            lines << log->GetItem(i)->Caption();
    return lines;
}
