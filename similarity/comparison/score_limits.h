#pragma once

// The fixed limits of the comparers and of the pair scoring.
//
// Similarities are single-precision floats, so every limit is held as the float
// nearest its decimal value and compared in single precision. A similarity that
// comes out as 0.9f is therefore "0.9 or more": compared with the double 0.9 it
// would fall below it (0.9f is 0.89999998), and a name scored exactly 0.9 would
// be treated as weak. Thresholds set by the caller are floats already.
namespace vetak::sim::limits {

// Fixed similarities handed out for a containment or an initial.
inline constexpr float contained = 0.91f;
inline constexpr float initial = 0.8f;

// Company token marks.
inline constexpr float token_unmarked_below = 0.01f; // a mark below this is no mark
inline constexpr float token_strong = 0.5f;
inline constexpr float token_length_ratio = 0.75f; // containment: shorter / longer

// Names.
inline constexpr float name_certain = 0.95f;         // a name this similar is taken as it is
inline constexpr float first_name_weak_below = 0.9f; // first names below this may be initials
inline constexpr float last_name_strong = 0.9f;
inline constexpr float names_identical = 0.999f; // both names this similar: title not compared

// Cities.
inline constexpr float zip_close = 0.8f; // districts are compared across from here
// Weights (not limits) of main part and district when both sides have a district.
inline constexpr double city_main_share = 0.8;
inline constexpr double city_district_share = 0.2;

// Overall similarity that still counts as a match.
inline constexpr float overall_above = 0.009f;

} // namespace vetak::sim::limits
