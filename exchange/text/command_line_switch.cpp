/*
 * Both overloads upper-case each argument and test it against two wildcard patterns built from the
 * upper-cased switch name.
 */
#include "text/command_line_switch.h"

#include "text/wildcard.h"

#include <QCoreApplication>

bool HasCommandLineSwitch(const QString &aName) {
    if (QCoreApplication::instance() == nullptr)
        return false;
    return HasCommandLineSwitch(aName, QCoreApplication::arguments());
}

bool HasCommandLineSwitch(const QString &aName, const QStringList &aArguments) {
    const QString name = aName.toUpper();
    // The pattern *NAME accepts any prefix, and *NAME=* also allows a value, so /SIMLOG=1 matches
    // the second pattern.
    const QString plain = u'*' + name;
    const QString withValue = plain + QStringLiteral("=*");
    for (qsizetype i = 1; i < aArguments.size(); ++i) {
        const QString argument = aArguments[i].toUpper();
        if (MatchWildcard(argument, plain) || MatchWildcard(argument, withValue))
            return true;
    }
    return false;
}
