#pragma once

// The lines the message log got while a test ran one step.

#include <QStringList>

class MessageLogProbe {
public:
    // Remembers how many lines the log holds now.
    MessageLogProbe();
    // The lines added since, oldest first.
    QStringList Lines() const;
    // Those of them added as failures.
    QStringList FailureLines() const;

private:
    QStringList Since(bool aFailuresOnly) const;

    int fBefore;
};
