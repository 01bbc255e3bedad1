#pragma once

#include <QString>
#include <QStringList>

// True when one of the program's arguments names the switch: compared without
// regard to case, with any prefix ("/", "-", "--" or none) and optionally a
// value after "=", which is ignored. /simlog, -SIMLOG and /SimLog=1 all name
// "SIMLOG"; SIMLOGX and /SIMLOG:1 do not. The arguments are those of the
// running QCoreApplication (none without one).
bool HasCommandLineSwitch(const QString &aName);

// The same test on an explicit argument list whose first entry is the program
// path, which is never tested.
bool HasCommandLineSwitch(const QString &aName, const QStringList &aArguments);
