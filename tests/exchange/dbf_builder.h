#pragma once

#include <QByteArray>

#include <vector>

// A small dBase table written byte by byte, for tests that need one header
// field or one byte exactly so.
struct DbfBuilder {
    struct Field {
        const char *name;
        char type;
        int length;
        int decimals = 0;
        unsigned char flags = 0; // Visual FoxPro: 1 system, 2 nullable
    };

    unsigned char version = 0x03;
    unsigned char languageDriver = 0x00;
    // Bytes between the field descriptors and the rows (263 in Visual FoxPro).
    int backlink = 0;
    std::vector<Field> fields;
    // Each row's field bytes in order, without the deletion mark.
    std::vector<QByteArray> rows;
    std::vector<bool> deleted;

    // Header, field descriptors, rows and the end mark.
    QByteArray Bytes() const;
    // Offsets inside Bytes(): the record length, header length and the
    // descriptor of field aField.
    static constexpr int kRecordLengthAt = 10;
    static constexpr int kHeaderLengthAt = 8;
    static int FieldDescriptorAt(int aField) { return 32 + 32 * aField; }
};

// Little-endian numbers into a byte array at a position.
void PutUInt16(QByteArray &aBytes, int aAt, unsigned aValue);
void PutUInt32(QByteArray &aBytes, int aAt, quint32 aValue);
