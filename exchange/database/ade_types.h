#pragma once

#include "streams/ade_base.h"

#include <QString>
#include <QtGlobal>

enum TADEDatabaseType : quint8 {
    adtUnknown,
    adtSQLite,
    adtSQL92,
    adtAccess,
    adtMySQL,
    adtFirebird,
    adtPostgres,
    adtMSSQL,
    adtOracle,
};

// Where the rows of an open result are kept.
enum TADECursorLocation : quint8 {
    aclServer,
    aclClient,
};

// A database refused a command, for example because another one still runs.
class EADEException : public EADEError {
public:
    using EADEError::EADEError;
};

// A failed statement or database call; the message is the driver's or server's.
class EADEDatabaseError : public EADEError {
public:
    using EADEError::EADEError;
};

// One database object runs one command at a time; a second one (from a user
// action while a wait dialog processes events) gets this message.
inline QString BusyMessage() {
    return QStringLiteral("Es existiert eine aktive Abfrage, bitte wiederholen Sie die Abfrage zu einem "
                          "späteren Zeitpunkt!");
}
