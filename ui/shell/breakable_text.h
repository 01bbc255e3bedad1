#pragma once

#include <QString>

// aText with invisible break points (U+200B) inside runs of more than aRun
// characters that hold no place to break (a long file name), so that a
// message box wraps them instead of growing past the screen or cutting them
// off. Spaces, "/" and "-" already allow a break and end a run.
QString WithBreakPoints(const QString &aText, int aRun = 40);
