#pragma once

#include <QString>

// File paths as the system takes them: their lengths, counted in the bytes
// of the names on disk (UTF-8), not in characters, and the links in them.

// The bytes of aName as it goes to the system.
qsizetype NativeBytes(const QString &aName);

// The longest file name aFolder takes (255 on the usual file systems); the
// nearest folder above that exists answers for a missing one.
qsizetype NameMaxBytes(const QString &aFolder);

// The longest path the system takes, the closing zero not counted.
qsizetype PathMaxBytes();

// aName cut at a character's end so that it takes at most aBytes bytes.
QString LeftBytes(const QString &aName, qsizetype aBytes);

// The absolute path of the file that aPath names through a chain of links
// (aPath itself when it is no link); a chain that goes on past 40 links, as
// one that loops, ends at the link reached there.
QString FollowLinks(const QString &aPath);

// Whether aPath is a link that FollowLinks does not get to the end of.
bool LinksLoop(const QString &aPath);
