#pragma once

#include "streams/import_stream.h"

#include <QStringList>

#include <vector>

// Everything a stream delivers after Open: field names and all records.
struct StreamContent {
    QStringList fields;
    std::vector<QStringList> records;
};

StreamContent ReadContent(TImportStream &aStream);
