#pragma once

#include <QString>

class QFileDevice;

// The reason the system gave for a failed file operation, as a German
// sentence for the messages that name the file: the usual causes (full disk,
// write protection, missing rights) in our words, anything else in the
// system's own text.
QString SystemErrorText(int aErrno);

// The same for a failed operation of a Qt file, which keeps only the
// system's text of the reason: that text is taken back to its errno.
QString FileErrorText(const QFileDevice &aFile);
