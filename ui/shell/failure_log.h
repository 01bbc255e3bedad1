#pragma once

// A failure the user is told in a dialog stays in the message log as well,
// which the user reads back later.

#include <QString>

#include <exception>

class TUiHost;

// The text the error dialog shows for aError where it names aFile, else
// aFailed (what failed, naming aFile) followed by that text as the reason.
QString FailureText(const std::exception_ptr &aError, const QString &aFailed, const QString &aFile);
// Adds a failed line of FailureText and redraws the message list.
void LogFailure(TUiHost &aHost, const std::exception_ptr &aError, const QString &aFailed,
                const QString &aFile);
// Adds aText, which names its file, as a failed line.
void LogFailure(TUiHost &aHost, const QString &aText);
// The number of lines the message log holds now.
int MessageLogLength();
// Adds aText as a failed line unless one was added since the log held
// aLength lines: a step that logged its own failure is not told twice.
void LogFailureOnce(TUiHost &aHost, int aLength, const QString &aText);
