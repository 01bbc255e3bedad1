#pragma once

#include <QFlags>

#include <cstdint>

// Which addresses an export of results writes.
enum class TExportMode : std::uint8_t {
    emAll = 0, // every address, members with their head's information
    emAllWithoutDublicates =
        1, // the net list: pool A without members and without heads of a group with a pool B member
    emDublicatesOnly = 2, // the members, with their head's information
    emDubAndHeadOnly = 3, // heads and members, with the group number, ordered by group
};

// The extra columns of an export of results, one bit each. (The export
// stream's column class of the same name lives in the global namespace.)
namespace uDedubDatabase {

enum class TExportField : unsigned {
    efInternalID = 0x01, // "Interne_ID" (and "Interne_Kopf_ID")
    efAge = 0x02,        // "Geburtsjahr"
    efGEO = 0x04,        // "Longtitude", "Latitude"
    efEthno = 0x08,      // "Ethno"
    efHasDub = 0x10,     // "IstKopfdublette"
};
Q_DECLARE_FLAGS(TExportFields, TExportField)
Q_DECLARE_OPERATORS_FOR_FLAGS(TExportFields)

} // namespace uDedubDatabase
