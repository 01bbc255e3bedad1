#pragma once

// Writes the synthetic German address list as a CSV file for the benchmarks
// that read one. Needs Qt Core and the exchange library (code page 1252), so
// only folders linking them include it.

#include "german_address_generator.h"
#include "text/single_byte_code_page.h"

#include <QFile>
#include <QString>

#include <cstdint>
#include <stdexcept>
#include <string>

// Header line, ";", CR LF, fixed seed, in UTF-8 or Windows-1252; returns the
// size in bytes. aDuplicatePercent of the rows repeat an earlier one with a
// small change.
enum class TCsvFileEncoding { UTF8, Windows1252 };

inline std::int64_t WriteGermanCsv(const QString &aPath, std::int64_t aRows, TCsvFileEncoding aEncoding,
                                   std::uint64_t aSeed = 20240101, int aDuplicatePercent = 0) {
    QFile file(aPath);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot create " + aPath.toStdString());
    const TSingleByteCodePage *cp1252 = TSingleByteCodePage::Find(1252);
    vetak::bench::GermanAddressGenerator generator(aSeed, aDuplicatePercent);
    std::string chunk;
    auto flush = [&] {
        const QByteArray bytes = aEncoding == TCsvFileEncoding::UTF8
                                     ? QByteArray::fromStdString(chunk)
                                     : cp1252->Encode(QString::fromStdString(chunk));
        if (file.write(bytes) != bytes.size())
            throw std::runtime_error("cannot write " + aPath.toStdString());
        chunk.clear();
    };
    chunk.append(vetak::bench::GermanAddressGenerator::kHeader).append("\r\n");
    for (std::int64_t i = 0; i < aRows; ++i) {
        vetak::bench::GermanAddressGenerator::AppendCsvLine(generator.Next(), chunk);
        if (chunk.size() > (1 << 20))
            flush();
    }
    flush();
    return file.size();
}
