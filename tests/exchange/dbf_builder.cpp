/*
 * Writes a DbfBuilder out as dBase bytes. The output is a 32-byte header holding the row count,
 * header length and record length little-endian, then a 32-byte descriptor for each field and a
 * 0x0D terminator. Then come the backlink gap, each row behind a '*' or ' ' deletion mark, and a
 * closing 0x1A.
 */
#include "dbf_builder.h"

#include <cstring>

void PutUInt16(QByteArray &aBytes, int aAt, unsigned aValue) {
    aBytes[aAt] = char(aValue & 0xFF);
    aBytes[aAt + 1] = char((aValue >> 8) & 0xFF);
}

void PutUInt32(QByteArray &aBytes, int aAt, quint32 aValue) {
    PutUInt16(aBytes, aAt, aValue & 0xFFFF);
    PutUInt16(aBytes, aAt + 2, aValue >> 16);
}

QByteArray DbfBuilder::Bytes() const {
    int recordLength = 1;
    // Character fields keep their length's high byte in the decimals.
    for (const Field &f : fields)
        recordLength += f.type == 'C' ? f.length + 256 * f.decimals : f.length;
    // With three fields and no backlink, the header is 32 + 96 + 1 = 129 bytes.
    const int headerLength = 32 + 32 * int(fields.size()) + 1 + backlink;
    QByteArray bytes(headerLength, '\0');
    bytes[0] = char(version);
    bytes[1] = 124;
    bytes[2] = 1;
    bytes[3] = 1;
    PutUInt32(bytes, 4, quint32(rows.size()));
    PutUInt16(bytes, kHeaderLengthAt, unsigned(headerLength));
    PutUInt16(bytes, kRecordLengthAt, unsigned(recordLength));
    bytes[29] = char(languageDriver);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        char *d = bytes.data() + FieldDescriptorAt(int(i));
        std::strncpy(d, fields[i].name, 10);
        d[11] = fields[i].type;
        d[16] = char(fields[i].length);
        d[17] = char(fields[i].decimals);
        d[18] = char(fields[i].flags);
    }
    bytes[FieldDescriptorAt(int(fields.size()))] = 0x0D;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        // Rows are padded with blanks or cut to the record length minus the deletion byte, so a
        // short or long row still fits the header's record length.
        QByteArray row = rows[r].leftJustified(recordLength - 1, ' ', true);
        // A row with no entry in deleted is written as not deleted.
        bytes += (r < deleted.size() && deleted[r] ? '*' : ' ') + row;
    }
    bytes += char(0x1A);
    return bytes;
}
