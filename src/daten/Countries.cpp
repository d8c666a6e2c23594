/*
 * Translates between the short country code kept in a record and the country's name as address
 * books write it. One constant table serves both directions and is searched from the top:
 * countryName compares codes exactly, while countryCode compares the German name and then the
 * further names through sameName. Both answer nothing for an unknown text and leave the
 * consequence to the caller. The views they return point at string literals, so they stay valid
 * for the whole run.
 */
#include "daten/Countries.h"

#include <array>

namespace zpa::daten {

namespace {

struct Country {
  // The table's declared size must grow with its rows: a row too many does not compile, while a
  // size too large leaves a blank Country at the end, whose empty code countryName would find for
  // an empty code.
  std::string_view code;
  std::string_view name;                 // what the export writes
  // Slots that a row does not fill are empty views; countryCode passes over them.
  std::array<std::string_view, 4> also;  // further names the import takes
};

// Each name belongs to one code, so that a code written out as its name comes
// back as the same code.
constexpr std::array<Country, 44> COUNTRIES = {{
    {"D", "Deutschland", {"Germany", "DEU", "Bundesrepublik Deutschland"}},
    {"A", "Österreich", {"Austria", "AUT", "Oesterreich"}},
    {"CH", "Schweiz", {"Switzerland", "CHE", "Suisse", "Svizzera"}},
    {"FL", "Liechtenstein", {"LIE"}},
    {"F", "Frankreich", {"France", "FRA"}},
    {"I", "Italien", {"Italy", "ITA", "Italia"}},
    {"B", "Belgien", {"Belgium", "BEL", "België", "Belgique"}},
    {"NL", "Niederlande", {"Netherlands", "NLD", "Nederland", "Holland"}},
    {"L", "Luxemburg", {"Luxembourg", "LUX"}},
    {"DK", "Dänemark", {"Denmark", "DNK", "Danmark", "Daenemark"}},
    {"PL", "Polen", {"Poland", "POL", "Polska"}},
    {"CZ", "Tschechien", {"Czechia", "CZE", "Czech Republic", "Česko"}},
    {"SK", "Slowakei", {"Slovakia", "SVK", "Slovensko"}},
    {"H", "Ungarn", {"Hungary", "HUN", "Magyarország"}},
    {"SI", "Slowenien", {"Slovenia", "SVN", "Slovenija"}},
    {"HR", "Kroatien", {"Croatia", "HRV", "Hrvatska"}},
    {"E", "Spanien", {"Spain", "ESP", "España"}},
    {"P", "Portugal", {"PRT"}},
    {"GB", "Großbritannien", {"United Kingdom", "GBR", "Vereinigtes Königreich", "Great Britain"}},
    {"IE", "Irland", {"Ireland", "IRL", "Éire"}},
    {"S", "Schweden", {"Sweden", "SWE", "Sverige"}},
    {"N", "Norwegen", {"Norway", "NOR", "Norge"}},
    {"FI", "Finnland", {"Finland", "FIN", "Suomi"}},
    {"IS", "Island", {"Iceland", "ISL", "Ísland"}},
    {"GR", "Griechenland", {"Greece", "GRC"}},
    {"TR", "Türkei", {"Turkey", "TUR", "Türkiye", "Tuerkei"}},
    {"M", "Malta", {"MLT"}},
    {"MC", "Monaco", {"MCO"}},
    {"V", "Vatikanstadt", {"Vatican City", "VAT"}},
    {"RO", "Rumänien", {"Romania", "ROU", "România"}},
    {"BG", "Bulgarien", {"Bulgaria", "BGR"}},
    {"EE", "Estland", {"Estonia", "EST", "Eesti"}},
    {"LV", "Lettland", {"Latvia", "LVA", "Latvija"}},
    {"LT", "Litauen", {"Lithuania", "LTU", "Lietuva"}},
    {"RU", "Russland", {"Russia", "RUS", "Russische Föderation"}},
    {"UA", "Ukraine", {"UKR"}},
    {"US", "USA", {"United States", "Vereinigte Staaten", "United States of America"}},
    {"CA", "Kanada", {"Canada", "CAN"}},
    {"AU", "Australien", {"Australia", "AUS"}},
    {"J", "Japan", {"JPN"}},
    {"IL", "Israel", {"ISR"}},
    {"SR", "Serbien", {"Serbia", "SRB", "Srbija"}},
    {"BR", "Brasilien", {"Brazil", "BRA", "Brasil"}},
    {"ZA", "Südafrika", {"South Africa", "ZAF"}},
}};

// ASCII letters without regard to case; other bytes as they stand.
bool sameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    // Only A to Z are folded, so "oesterreich" matches "Oesterreich", but "österreich" does not
    // match "Österreich": the bytes of ö and Ö differ.
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

std::optional<std::string_view> countryName(std::string_view code) {
  for (const Country& country : COUNTRIES) {
    if (country.code == code) return country.name;
  }
  return std::nullopt;
}

std::optional<std::string_view> countryCode(std::string_view name) {
  constexpr std::size_t SHORTEST_NAME = 3;
  // The length is counted in bytes. The codes of the table have one or two, so a code such as "CH"
  // stops here and is not compared with a name.
  if (name.size() < SHORTEST_NAME) return std::nullopt;
  for (const Country& country : COUNTRIES) {
    if (sameName(country.name, name)) return country.code;
    for (std::string_view other : country.also) {
      if (!other.empty() && sameName(other, name)) return country.code;
    }
  }
  return std::nullopt;
}

}  // namespace zpa::daten
