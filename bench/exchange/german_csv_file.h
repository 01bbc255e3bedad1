#pragma once

#include <QString>

#include <cstdint>

// Writes a synthetic German address list as a CSV file (header line, ";",
// CR LF, fixed seed) in UTF-8 or Windows-1252; returns its size in bytes.
enum class TCsvFileEncoding { UTF8, Windows1252 };
std::int64_t WriteGermanCsv(const QString &aPath, std::int64_t aRows, TCsvFileEncoding aEncoding,
                            std::uint64_t aSeed = 20240101);
