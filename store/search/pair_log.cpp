/*
 * Writes the pair log as tab-separated rows: each row holds both addresses, as the id and nine
 * text cells each, then the status and ten similarities, which fills the 31 columns named by the
 * first header line. Open creates or appends to the file and writes the two header lines only into
 * a new file; LogPair builds a row, and Write encodes it and flushes it at once.
 */
#include "search/pair_log.h"

#include "search/address_item.h"

#include "text/single_byte_code_page.h"

#include <QDir>

#include <stdexcept>

namespace {

const QLatin1Char cTab('\t');

// Values are written as they are, except that a tab or line break inside
// them would break the row: those become blanks.
QString Cell(const char16_t *aField, std::size_t aCapacity) {
    // A full field may lack a terminator, so the length stops at the capacity.
    std::size_t n = 0;
    while (n < aCapacity && aField[n] != 0)
        ++n;
    QString text(reinterpret_cast<const QChar *>(aField), qsizetype(n));
    for (QChar &c : text)
        if (c == u'\t' || c == u'\r' || c == u'\n')
            c = u' ';
    return text;
}

void AppendAddress(QString &aLine, const TAddressItem &aItem) {
    aLine += QString::number(aItem.ID);
    for (const auto &field :
         {Cell(aItem.company, SIM_COMPANY_CAPACITY), Cell(aItem.title, SIM_FIELD_CAPACITY),
          Cell(aItem.first_name, SIM_FIELD_CAPACITY), Cell(aItem.last_name, SIM_FIELD_CAPACITY),
          Cell(aItem.street, SIM_FIELD_CAPACITY), Cell(aItem.street_nr, SIM_FIELD_CAPACITY),
          Cell(aItem.zip_code, SIM_FIELD_CAPACITY), Cell(aItem.city, SIM_FIELD_CAPACITY),
          Cell(aItem.country, SIM_FIELD_CAPACITY)}) {
        aLine += cTab;
        aLine += field;
    }
}

// Two decimals with a point, whatever the locale.
QString Similarity(float aValue) {
    // Example: 0.956f gives "0.96".
    return QString::number(double(aValue), 'f', 2).rightJustified(3);
}

} // namespace

TPairLog::~TPairLog() {
    Close();
}

void TPairLog::Open(const QString &aFolder, const std::array<int, 9> &aThresholds) {
    Close();
    fFile.setFileName(QDir(aFolder).filePath(QLatin1String(cFileName)));
    // Checked before opening, since opening for appending creates a missing file.
    const bool isNew = !fFile.exists();
    if (!fFile.open(QIODevice::WriteOnly | QIODevice::Append))
        throw std::runtime_error("I/O error: cannot open the pair log \"" + fFile.fileName().toStdString() +
                                 "\": " + fFile.errorString().toStdString());
    if (!isNew)
        return;
    Write(QStringLiteral(
        "LID\tLFirma\tLAnrede\tLVorname\tLNachmae\tLStrasse\tLHausnr\tLPLZ\tLOrt\tLLand\t"
        "RID\tRFirma\tRAnrede\tRVorname\tRNachmae\tRStrasse\tRHausnr\tRPLZ\tROrt\tRLand\t"
        "SStatus\tSAenlichkeit\tSFirma\tSAnrede\tSVorname\tSNachmae\tSStrasse\tSHausnr\tSPLZ\tSOrt\t"
        "SLand"));
    // Twenty tabs leave both address blocks of the second header line empty before the thresholds.
    QString second(20, cTab);
    for (int value : aThresholds)
        second += QString::number(value).rightJustified(2) + cTab;
    Write(second);
}

void TPairLog::Close() {
    if (fFile.isOpen())
        fFile.close();
}

void TPairLog::LogPair(const TAddressItem &aA, const TAddressItem &aB, const TSimResult &aResult) {
    // The cast turns a negative status into a large value, so only statuses 0 to 7 get a row.
    if (!fFile.isOpen() || std::uint32_t(aResult.Status) >= 8)
        return;
    QString line;
    AppendAddress(line, aA);
    line += cTab;
    AppendAddress(line, aB);
    line += cTab + QString::number(aResult.Status);
    for (float value : {aResult.similarity, aResult.sim_company, aResult.sim_title, aResult.sim_first_name,
                        aResult.sim_last_name, aResult.sim_street, aResult.sim_street_nr,
                        aResult.sim_zip_code, aResult.sim_city, aResult.sim_country})
        line += cTab + Similarity(value);
    Write(line);
}

void TPairLog::Write(const QString &aLine) {
    // The code page is looked up once, on the first write.
    static const TSingleByteCodePage *ansi = TSingleByteCodePage::Find(1252);
    QByteArray bytes = ansi->Encode(aLine);
    bytes += "\r\n";
    // A short write or a failed flush raises the same kind of I/O error as Open.
    if (fFile.write(bytes) != bytes.size() || !fFile.flush())
        throw std::runtime_error("I/O error: cannot write the pair log \"" + fFile.fileName().toStdString() +
                                 "\": " + fFile.errorString().toStdString());
}
