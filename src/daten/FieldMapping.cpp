#include "daten/FieldMapping.h"

#include <string>

#include "base/Text.h"
#include "daten/StandIn.h"

namespace zpa::daten {

namespace {

std::string lowerAscii(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// "Name, Vorname, …": what the first row may name.
std::string fieldNames(const RecordFormat& format) {
  std::string names;
  for (const FieldInfo& field : format.fields) names += (names.empty() ? "" : ", ") + std::string(field.name);
  return names;
}

void reportNoField(const RecordFormat& format, const SourceRow& heading, Reports& report) {
  // A German spreadsheet's "CSV" separates with semicolons.
  const bool semicolons =
      heading.fields.size() == 1 && heading.fields[0].text.find(U';') != std::u32string::npos;
  report("die erste Zeile nennt kein Feld einer " + std::string(format.title) +
         "; sie muss Feldnamen enthalten: " + fieldNames(format) +
         (semicolons ? std::string(". Die Felder sind durch Semikolons getrennt; bitte mit Kommas speichern")
                     : ""));
}

void reportUnfilled(const RecordFormat& format, const FieldMapping& mapping, Reports& report) {
  std::string missing;
  for (std::size_t i = 0; i < mapping.columnOf.size(); ++i) {
    if (mapping.columnOf[i] < 0)
      missing += (missing.empty() ? "" : ", ") + std::string(format.fields[i].name);
  }
  if (!missing.empty()) report("keine Spalte für " + missing + "; diese Felder bleiben leer");
}

}  // namespace

int fieldOfHeading(const RecordFormat& format, std::u32string_view heading) {
  std::string name = utf8(heading);
  const auto start = name.find_first_not_of(' ');
  name = start == std::string::npos ? std::string() : withoutTrailingBlanks(name.substr(start));
  name = lowerAscii(name);
  if (name == "postleitzahl") name = "plz";
  if (name == "strasse") name = "straße";
  for (std::size_t i = 0; i < format.fields.size(); ++i) {
    if (lowerAscii(std::string(format.fields[i].name)) == name) return static_cast<int>(i);
  }
  return -1;
}

std::optional<FieldMapping> mapColumns(const RecordFormat& format, const SourceRow& heading,
                                       Reports& report) {
  FieldMapping mapping{std::vector<int>(format.fields.size(), -1)};
  bool anyKnown = false;
  for (std::size_t column = 0; column < heading.fields.size(); ++column) {
    const int field = fieldOfHeading(format, heading.fields[column].text);
    if (field < 0) {
      report("Spalte " + std::to_string(column + 1) + " " + quote(utf8(heading.fields[column].text)) +
             " ist kein Feld einer " + std::string(format.title) + "; sie wird übergangen");
      continue;
    }
    int& columnOfField = mapping.columnOf[static_cast<std::size_t>(field)];
    if (columnOfField >= 0) {
      report("Spalte " + std::to_string(column + 1) + ": das Feld " +
             std::string(format.fields[static_cast<std::size_t>(field)].name) + " steht schon in Spalte " +
             std::to_string(columnOfField + 1));
      return std::nullopt;
    }
    columnOfField = static_cast<int>(column);
    anyKnown = true;
  }
  if (!anyKnown) {
    reportNoField(format, heading, report);
    return std::nullopt;
  }
  reportUnfilled(format, mapping, report);
  return mapping;
}

}  // namespace zpa::daten
