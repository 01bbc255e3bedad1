#pragma once

#include <QString>

// The reason the system gave for a failed file operation, as a German
// sentence for the messages that name the file: the usual causes (full disk,
// write protection, missing rights) in our words, anything else in the
// system's own text.
QString SystemErrorText(int aErrno);
