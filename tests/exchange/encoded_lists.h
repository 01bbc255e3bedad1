#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Address lists written without a byte-order mark, for guessing how a file
// is encoded. Group names what the lists of one kind share, Name tells one
// list from the others of its group.
struct EncodedList {
    QString group;
    QString name;
    QByteArray bytes;
    bool utf16 = false; // UTF-16 without a mark; else one-byte text with zero bytes
    bool bigEndian = false;
    std::vector<QStringList> lines; // the values of each line as written
};

// For every Unicode block of the first three planes that holds letters: a
// few names of its letters in one column and in three, little and big
// endian, lines ended by CR LF and by LF, with and without ASCII digits.
std::vector<EncodedList> UTF16Lists();

// German names in UTF-8 and Windows-1252, in one column and in three, with
// and without digits, lines ended by CR LF and by LF, each line written
// with a zero byte before its line end, after it or inside a value.
std::vector<EncodedList> ZeroByteLists();
