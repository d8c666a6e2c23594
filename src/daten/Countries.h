#pragma once
// The country of an address: the record's short code (as on a car's plate,
// where that has two letters, else the ISO code) and the country's name, as
// address books write it.

#include <optional>
#include <string>
#include <string_view>

namespace zpa::daten {

// The German name of a code ("D" gives "Deutschland"); nothing for a code
// this table does not know.
std::optional<std::string_view> countryName(std::string_view code);

// The code of a country's name, German, English or its own, or its
// three-letter ISO code, without regard to case ("deutschland", "Germany",
// "DEU" give "D"). Only texts of three characters or more are names, so a
// code never turns into another.
std::optional<std::string_view> countryCode(std::string_view name);

}  // namespace zpa::daten
