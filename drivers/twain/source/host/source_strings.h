/*
 * Pairs each string id with a piece of the source's identity text. The platform host registers the
 * table as module resources and the fuzz host searches it directly, so both serve the same
 * strings.
 */
#pragma once
// The source's string table: the pieces of its identity.

#include <iterator>

#include "win/ui/resource.h"

namespace zivrads {

inline constexpr UINT kStringManufacturer = 0;
inline constexpr UINT kStringProductFamily = 1;
inline constexpr UINT kStringProductName = 2;
inline constexpr UINT kStringVersionPrefix = 3;
inline constexpr UINT kStringMajorVersion = 4;
inline constexpr UINT kStringMinorVersion = 5;

inline constexpr ZwinStringEntry kSourceStrings[] = {
    {kStringManufacturer, "Zivra Image Products"},
    {kStringProductFamily, "TWAIN"},
    {kStringProductName, "Zivra Torrent TWAIN Data Src"},
    {kStringVersionPrefix, "Version "},
    {kStringMajorVersion, "1"},
    {kStringMinorVersion, "6"},
};
// Adding or removing a row breaks the build until this count is changed too.
static_assert(std::size(kSourceStrings) == 6);

}  // namespace zivrads
