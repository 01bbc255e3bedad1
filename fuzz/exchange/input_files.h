#pragma once

#include "streams/import_stream.h"

#include <QString>

#include <cstddef>
#include <cstdint>

// The path of a file of that name in a folder of the process (removed at exit).
QString FuzzFilePath(const QString &aName);

// Writes fuzz input into a file of that name in a folder of the process
// (removed at exit) and returns its path.
QString WriteFuzzFile(const QString &aName, const std::uint8_t *aData, std::size_t aSize);

// The descriptor item naming a file.
QString FuzzFileItem(const QString &aPath);

// Opens the stream and walks every record, touching every value, as the
// import does. A German error of the reader is an answer; anything else is
// left to the fuzzer (a crash, a sanitizer report, a hang).
void ReadEveryValue(TImportStream &aStream, const QString &aDescriptor);
