#pragma once

#include <cstdint>

// The deduplication mode of a search: which address parts are compared.
enum class TAddressDeDUBMode : std::uint8_t {
    admNotUsed,
    admCustomer,        // private addresses
    admCompanyOnly,     // companies without contact person
    admCompanyCustomer, // companies with contact person
    admLastnameCompany,
    admLastnameOnly, // households by last name
};
