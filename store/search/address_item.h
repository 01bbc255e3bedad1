#pragma once

// The program's address record: the library's TSimAddress, byte for byte, with
// the 16 bytes the library leaves to the host holding the row's own grouping
// data. It is handed to the library as a TSimAddress, and the library's results
// point back at it.

#ifndef VETAK32SIM_NO_PROTOTYPES
#define VETAK32SIM_NO_PROTOTYPES
#endif
#include "vetak32sim.h"

#include <cstddef>
#include <cstdint>

#pragma pack(push, 2)
struct TAddressItem {
    std::uint32_t dwSize; // SIM_ADDRESS_SIZE
    std::uint32_t ID;     // _VT_ID_ (its low 32 bits)
    std::int32_t PrioSim; // the priority the library sees: Table - 'A' + PrioOrig
    char16_t company[SIM_COMPANY_CAPACITY];
    char16_t title[SIM_FIELD_CAPACITY];
    char16_t first_name[SIM_FIELD_CAPACITY];
    char16_t last_name[SIM_FIELD_CAPACITY];
    char16_t street[SIM_FIELD_CAPACITY];
    char16_t street_nr[SIM_FIELD_CAPACITY];
    char16_t zip_code[SIM_FIELD_CAPACITY];
    char16_t city[SIM_FIELD_CAPACITY];
    char16_t country[SIM_FIELD_CAPACITY];
    std::int32_t HeadID;        // _VT_DUBHEADID_ (0 when null)
    std::int16_t HasDublicates; // -1 when _VT_HASDUPLICATES_ is exactly 1, else 0
    char16_t Table;             // pool: 'A' match pool, 'B' negative pool, 0 unknown
    std::int32_t PrioOrig;      // _VT_PRIO_
    std::uint8_t Reserved[4];
};
#pragma pack(pop)

static_assert(sizeof(TAddressItem) == sizeof(TSimAddress), "TAddressItem has the size of TSimAddress");
static_assert(offsetof(TAddressItem, company) == offsetof(TSimAddress, company));
static_assert(offsetof(TAddressItem, country) == offsetof(TSimAddress, country));
static_assert(offsetof(TAddressItem, HeadID) == 2122);
static_assert(offsetof(TAddressItem, HasDublicates) == 2126);
static_assert(offsetof(TAddressItem, Table) == 2128);
static_assert(offsetof(TAddressItem, PrioOrig) == 2130);

inline const TSimAddress *AsSimAddress(const TAddressItem *aItem) {
    return reinterpret_cast<const TSimAddress *>(aItem);
}
inline TSimAddress *AsSimAddress(TAddressItem *aItem) {
    return reinterpret_cast<TSimAddress *>(aItem);
}
// The library hands back the records it was given; the placeholder it owns
// has the same layout with everything after the size tag zero.
inline const TAddressItem *AsAddressItem(const TSimAddress *aAddress) {
    return reinterpret_cast<const TAddressItem *>(aAddress);
}
