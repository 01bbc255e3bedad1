#pragma once

#include "streams/import_stream.h"

#include <QStringList>

#include <functional>
#include <vector>

// Everything a stream delivers after Open: field names and all records.
struct StreamContent {
    QStringList fields;
    std::vector<QStringList> records;
};

StreamContent ReadContent(TImportStream &aStream);

// The message of the EADEError that aAction raises; "kein Fehler" when none.
QString RaisedMessage(const std::function<void()> &aAction);
