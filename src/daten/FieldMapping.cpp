/*
 * Finds out which column of a table fills which field of a record. mapColumns works once on the
 * first row: it gives each heading a meaning through the field names and the alias table, lets the
 * choices of the command line override it, and refuses where two columns claim the same place. The
 * FieldMapping it returns holds a main column for each field and, where headings such as "Work
 * Phone" occur, further columns in order of preference. columnsForRow then settles for each data
 * row which of these columns is used. Column and field numbers count from 0 inside and from 1 in
 * reports, and -1 stands for none.
 */
#include "daten/FieldMapping.h"

#include <algorithm>
#include <array>
#include <string>

#include "base/Text.h"
#include "codepage/Utf8.h"
#include "daten/StandIn.h"

namespace zpa::daten {

namespace {

// Fields of one group change over together: street, town, postcode and country come from the
// private address or from the business one, not from a mixture. The telephone is a group of its
// own, so a business number can stand beside a private address. Group 0 means no group.
constexpr int ADDRESS_GROUP = 1;
constexpr int PHONE_GROUP = 2;

// Another program's name for a field. choice 0 is a name for the field
// itself; 1 and 2 are names for the second and third choice of its group.
struct Alias {
  RecordKind kind;
  // Must be spelled exactly as the format names the field, because fieldNamed compares without
  // key(). A name that differs gives -1, and the heading then counts as unknown.
  std::string_view field;
  // Written as other programs show it; meaningOf passes it through key(), so "Zip Code" also
  // covers "ZIP-Code" and "zipcode", and such variants need no row of their own.
  std::string_view name;
  // Choice 0 fills FieldMapping::columnOf, choice n fills alternatives[n - 1]. The lower number is
  // preferred: private 0, business 1, mobile 2.
  int choice = 0;
  int group = 0;
};

constexpr RecordKind A = RecordKind::ADDRESS;
constexpr RecordKind R = RecordKind::ARTICLE;
constexpr RecordKind T = RecordKind::TEXT_BLOCK;

// Names as they are compared: see key().
constexpr std::array ALIASES = {
    Alias{A, "Anrede", "Salutation"},
    Alias{A, "Anrede", "Title"},
    Alias{A, "Anrede", "Prefix"},
    Alias{A, "Vorname", "Vornamen"},
    Alias{A, "Vorname", "First Name"},
    Alias{A, "Vorname", "Given Name"},
    Alias{A, "Name", "Nachname"},
    Alias{A, "Name", "Familienname"},
    Alias{A, "Name", "Zuname"},
    Alias{A, "Name", "Last Name"},
    Alias{A, "Name", "Surname"},
    Alias{A, "Name", "Family Name"},
    Alias{A, "Zusatz", "Firma"},
    Alias{A, "Zusatz", "Adresszusatz"},
    Alias{A, "Zusatz", "Organisation"},
    Alias{A, "Zusatz", "Organization"},
    Alias{A, "Zusatz", "Company"},
    Alias{A, "Zusatz", "Unternehmen"},
    Alias{A, "Straße", "Str."},
    Alias{A, "Straße", "Straße und Hausnummer"},
    Alias{A, "Straße", "Anschrift"},
    Alias{A, "Straße", "Adresse"},
    Alias{A, "Straße", "Street"},
    Alias{A, "Straße", "Address"},
    Alias{A, "Straße", "Privat: Adresse", 0, ADDRESS_GROUP},
    Alias{A, "Straße", "Privat: Straße", 0, ADDRESS_GROUP},
    Alias{A, "Straße", "Home Address", 0, ADDRESS_GROUP},
    Alias{A, "Straße", "Home Street", 0, ADDRESS_GROUP},
    Alias{A, "Straße", "Dienstlich: Adresse", 1, ADDRESS_GROUP},
    Alias{A, "Straße", "Dienstlich: Straße", 1, ADDRESS_GROUP},
    Alias{A, "Straße", "Work Address", 1, ADDRESS_GROUP},
    Alias{A, "Straße", "Work Street", 1, ADDRESS_GROUP},
    // Outlook's export, German and English.
    Alias{A, "Straße", "Straße privat", 0, ADDRESS_GROUP},
    Alias{A, "Straße", "Straße geschäftlich", 1, ADDRESS_GROUP},
    Alias{A, "Straße", "Business Street", 1, ADDRESS_GROUP},
    Alias{A, "Ort", "Ort privat", 0, ADDRESS_GROUP},
    Alias{A, "Ort", "Ort geschäftlich", 1, ADDRESS_GROUP},
    Alias{A, "Ort", "Business City", 1, ADDRESS_GROUP},
    Alias{A, "PLZ", "Postleitzahl privat", 0, ADDRESS_GROUP},
    Alias{A, "PLZ", "Postleitzahl geschäftlich", 1, ADDRESS_GROUP},
    Alias{A, "PLZ", "Business Postal Code", 1, ADDRESS_GROUP},
    Alias{A, "Land", "Land/Region privat", 0, ADDRESS_GROUP},
    Alias{A, "Land", "Home Country/Region", 0, ADDRESS_GROUP},
    Alias{A, "Land", "Land/Region geschäftlich", 1, ADDRESS_GROUP},
    Alias{A, "Land", "Business Country/Region", 1, ADDRESS_GROUP},
    Alias{A, "Telefon", "Telefon geschäftlich", 1, PHONE_GROUP},
    Alias{A, "Telefon", "Business Phone", 1, PHONE_GROUP},
    Alias{A, "Telefon", "Mobile Phone", 2, PHONE_GROUP},
    Alias{A, "Land", "Staat"},
    Alias{A, "Land", "Country"},
    Alias{A, "Land", "Privat: Land", 0, ADDRESS_GROUP},
    Alias{A, "Land", "Home Country", 0, ADDRESS_GROUP},
    Alias{A, "Land", "Dienstlich: Land", 1, ADDRESS_GROUP},
    Alias{A, "Land", "Work Country", 1, ADDRESS_GROUP},
    Alias{A, "PLZ", "Postleitzahl"},
    Alias{A, "PLZ", "Zip"},
    Alias{A, "PLZ", "Zip Code"},
    Alias{A, "PLZ", "Postal Code"},
    Alias{A, "PLZ", "Postcode"},
    Alias{A, "PLZ", "Privat: PLZ", 0, ADDRESS_GROUP},
    Alias{A, "PLZ", "Home ZipCode", 0, ADDRESS_GROUP},
    Alias{A, "PLZ", "Home Postal Code", 0, ADDRESS_GROUP},
    Alias{A, "PLZ", "Dienstlich: PLZ", 1, ADDRESS_GROUP},
    Alias{A, "PLZ", "Work ZipCode", 1, ADDRESS_GROUP},
    Alias{A, "PLZ", "Work Postal Code", 1, ADDRESS_GROUP},
    Alias{A, "Ort", "Stadt"},
    Alias{A, "Ort", "Wohnort"},
    Alias{A, "Ort", "City"},
    Alias{A, "Ort", "Town"},
    Alias{A, "Ort", "Privat: Ort", 0, ADDRESS_GROUP},
    Alias{A, "Ort", "Home City", 0, ADDRESS_GROUP},
    Alias{A, "Ort", "Dienstlich: Ort", 1, ADDRESS_GROUP},
    Alias{A, "Ort", "Work City", 1, ADDRESS_GROUP},
    Alias{A, "Briefanrede", "Letter Salutation"},
    Alias{A, "Telefon", "Tel."},
    Alias{A, "Telefon", "Telefonnummer"},
    Alias{A, "Telefon", "Phone"},
    Alias{A, "Telefon", "Telephone"},
    Alias{A, "Telefon", "Tel. privat", 0, PHONE_GROUP},
    Alias{A, "Telefon", "Telefon privat", 0, PHONE_GROUP},
    Alias{A, "Telefon", "Privat: Telefon", 0, PHONE_GROUP},
    Alias{A, "Telefon", "Home Phone", 0, PHONE_GROUP},
    Alias{A, "Telefon", "Tel. dienstlich", 1, PHONE_GROUP},
    Alias{A, "Telefon", "Telefon dienstlich", 1, PHONE_GROUP},
    Alias{A, "Telefon", "Dienstlich: Telefon", 1, PHONE_GROUP},
    Alias{A, "Telefon", "Work Phone", 1, PHONE_GROUP},
    Alias{A, "Telefon", "Mobil-Tel.-Nr.", 2, PHONE_GROUP},
    Alias{A, "Telefon", "Mobiltelefon", 2, PHONE_GROUP},
    Alias{A, "Telefon", "Mobil", 2, PHONE_GROUP},
    Alias{A, "Telefon", "Handy", 2, PHONE_GROUP},
    Alias{A, "Telefon", "Mobile Number", 2, PHONE_GROUP},
    Alias{A, "Bemerkung 1", "Bemerkung"},
    Alias{A, "Bemerkung 1", "Notizen"},
    Alias{A, "Bemerkung 1", "Notiz"},
    Alias{A, "Bemerkung 1", "Notes"},
    Alias{A, "Bemerkung 1", "Note"},
    Alias{R, "Artikelnummer", "Art.-Nr."},
    Alias{R, "Artikelnummer", "Artikel-Nr."},
    Alias{R, "Artikelnummer", "Nr."},
    Alias{R, "Artikelnummer", "Nummer"},
    Alias{R, "Artikelnummer", "Item Number"},
    Alias{R, "Artikelnummer", "Item No."},
    Alias{R, "Artikelnummer", "Article Number"},
    Alias{R, "Artikelnummer", "SKU"},
    Alias{R, "Bezeichnung", "Artikelbezeichnung"},
    Alias{R, "Bezeichnung", "Artikel"},
    Alias{R, "Bezeichnung", "Beschreibung"},
    Alias{R, "Bezeichnung", "Description"},
    Alias{R, "Bezeichnung", "Name"},
    Alias{R, "Warengruppe", "Gruppe"},
    Alias{R, "Warengruppe", "Kategorie"},
    Alias{R, "Warengruppe", "Category"},
    Alias{R, "Verkaufspreis", "VK"},
    Alias{R, "Verkaufspreis", "VK-Preis"},
    Alias{R, "Verkaufspreis", "Preis"},
    Alias{R, "Verkaufspreis", "Einzelpreis"},
    Alias{R, "Verkaufspreis", "Price"},
    Alias{R, "Verkaufspreis", "Sales Price"},
    Alias{R, "Einkaufspreis", "EK"},
    Alias{R, "Einkaufspreis", "EK-Preis"},
    Alias{R, "Einkaufspreis", "Purchase Price"},
    Alias{R, "Einkaufspreis", "Cost"},
    Alias{R, "Lieferant", "Supplier"},
    Alias{R, "Lieferant", "Vendor"},
    Alias{R, "Bestellnummer", "Bestell-Nr."},
    Alias{R, "Bestellnummer", "Order Number"},
    Alias{R, "Telefon", "Tel."},
    Alias{R, "Telefon", "Telefonnummer"},
    Alias{R, "Telefon", "Phone"},
    Alias{R, "Mindestbestand", "Mindestmenge"},
    Alias{R, "Mindestbestand", "Meldebestand"},
    Alias{R, "Mindestbestand", "Minimum Stock"},
    Alias{R, "Lagerbestand", "Bestand"},
    Alias{R, "Lagerbestand", "Menge"},
    Alias{R, "Lagerbestand", "Stock"},
    Alias{R, "Lagerbestand", "Quantity"},
    Alias{R, "Bemerkung 1", "Bemerkung"},
    Alias{R, "Bemerkung 1", "Notizen"},
    Alias{R, "Bemerkung 1", "Notes"},
    Alias{T, "Name", "Kürzel"},
    Alias{T, "Name", "Kurzname"},
    Alias{T, "Text", "Inhalt"},
    Alias{T, "Text", "Textbaustein"},
};

// A name as names are compared: letters and digits only, lower case, ß as ss.
std::string key(std::string_view utf8Name) {
  // Examples: "Straße" and "STRASSE" both give "strasse", "Mobil-Tel.-Nr." gives "mobiltelnr".
  // Umlauts stay umlauts, so "Kuerzel" is not "Kürzel". Other letters drop out like punctuation,
  // and a name without any letter or digit known here gives an empty key.
  std::string out;
  std::size_t position = 0;
  char32_t c = 0;
  while (position < utf8Name.size()) {
    // Where the bytes do not decode, one is passed over, so the loop moves on and a damaged
    // heading is compared by what can still be read.
    if (!decodeUtf8(utf8Name, position, c)) {
      ++position;
      continue;
    }
    if (c >= U'A' && c <= U'Z') c = c - U'A' + U'a';
    // The three capitals lie at the same distance from their small letters, so the offset of Ä
    // serves Ö and Ü as well.
    if (c == U'Ä' || c == U'Ö' || c == U'Ü') c = c - U'Ä' + U'ä';
    if (c == U'ß') {
      out += "ss";
    } else if ((c >= U'a' && c <= U'z') || (c >= U'0' && c <= U'9')) {
      out.push_back(static_cast<char>(c));
    } else if (c == U'ä' || c == U'ö' || c == U'ü') {
      out += utf8(std::u32string(1, c));
    }
  }
  return out;
}

int fieldNamed(const RecordFormat& format, std::string_view name) {
  for (std::size_t i = 0; i < format.fields.size(); ++i) {
    if (format.fields[i].name == name) return static_cast<int>(i);
  }
  return -1;
}

struct Meaning {
  // A default Meaning is the answer "no field", which callers test with field < 0.
  int field = -1;
  int choice = 0;
  int group = 0;
};

Meaning meaningOf(const RecordFormat& format, std::string_view utf8Heading) {
  const std::string name = key(utf8Heading);
  // A heading of blanks or punctuation has no key to compare and so no meaning.
  if (name.empty()) return {};
  // The format's own names come before the aliases, so an alias cannot take a heading away from a
  // field that bears that name. Such a match is choice 0 without a group.
  for (std::size_t i = 0; i < format.fields.size(); ++i) {
    if (key(format.fields[i].name) == name) return {static_cast<int>(i)};
  }
  for (const Alias& alias : ALIASES) {
    // The kind is compared too, because a name can mean different things: "Name" is an alias of
    // Bezeichnung for articles and of nothing for addresses. The first row that fits wins.
    if (alias.kind == format.kind && key(alias.name) == name) {
      return {fieldNamed(format, alias.field), alias.choice, alias.group};
    }
  }
  return {};
}

// "Name, Vorname, …": what the first row may name.
std::string fieldNames(const RecordFormat& format) {
  std::string names;
  for (const FieldInfo& field : format.fields) names += (names.empty() ? "" : ", ") + std::string(field.name);
  return names;
}

void reportNoField(const RecordFormat& format, Reports& report) {
  report("die erste Zeile nennt kein Feld einer " + std::string(format.title) +
         "; sie muss Feldnamen enthalten: " + fieldNames(format) +
         " (oder die Felder mit --column zuordnen)");
}

bool filled(const FieldMapping& mapping, std::size_t field) {
  // A main column is not required. With "Mobil" alone the alternatives are {-1, column}, so the
  // list has to be searched for a real column; that it has entries is not enough.
  if (mapping.columnOf[field] >= 0) return true;
  const auto& more = mapping.alternatives[field];
  return std::any_of(more.begin(), more.end(), [](int column) { return column >= 0; });
}

void reportUnfilled(const RecordFormat& format, const FieldMapping& mapping, Reports& report) {
  std::string missing;
  // A field without a column is only reported; the mapping is still used.
  for (std::size_t i = 0; i < mapping.columnOf.size(); ++i) {
    if (!filled(mapping, i)) missing += (missing.empty() ? "" : ", ") + std::string(format.fields[i].name);
  }
  if (!missing.empty()) report("keine Spalte für " + missing + "; diese Felder bleiben leer");
}

// The choice of the command line for a column, if any.
const ColumnChoice* choiceFor(const std::vector<ColumnChoice>& chosen, const SourceRow& heading,
                              std::size_t column) {
  for (const ColumnChoice& choice : chosen) {
    // The column is given by its number, counted from 1, or by its heading as key() compares it:
    // "3" fits the third column and also one headed "3". If several choices fit, the first on the
    // command line is taken. The result points into chosen and is valid no longer than that
    // vector.
    if (choice.column == std::to_string(column + 1) ||
        key(choice.column) == key(utf8(heading.fields[column].text))) {
      return &choice;
    }
  }
  return nullptr;
}

// Every choice names a column of the first row and a field of the file.
bool checkChoices(const RecordFormat& format, const std::vector<ColumnChoice>& chosen,
                  const SourceRow& heading, Reports& report) {
  // Done before columns are mapped, so a mistyped --column stops the work with a message where it
  // would otherwise have no effect. The first wrong choice ends the check.
  for (const ColumnChoice& choice : chosen) {
    bool found = false;
    // choiceFor is asked about a temporary list of this one choice, so that an earlier choice for
    // the same column cannot answer in its place. Its pointer is only compared with nullptr, since
    // the list is gone after the statement.
    for (std::size_t column = 0; column < heading.fields.size() && !found; ++column)
      found = choiceFor({choice}, heading, column) != nullptr;
    if (!found) {
      report("--column " + quote(choice.column) + ": keine solche Spalte in der ersten Zeile");
      return false;
    }
    // An empty field is allowed: it asks for the column to be passed over.
    if (!choice.field.empty() && meaningOf(format, choice.field).field < 0) {
      report("--column: " + quote(choice.field) + " ist kein Feld einer " + std::string(format.title) +
             "; Felder: " + fieldNames(format));
      return false;
    }
  }
  return true;
}

}  // namespace

int fieldOfHeading(const RecordFormat& format, std::u32string_view heading) {
  // Gives the field's number or -1. The choice and group are dropped, so "Home Phone" and "Work
  // Phone" give the same answer.
  return meaningOf(format, utf8(heading)).field;
}

std::optional<FieldMapping> mapColumns(const RecordFormat& format, const SourceRow& heading, Reports& report,
                                       const std::vector<ColumnChoice>& chosen) {
  if (!checkChoices(format, chosen, heading, report)) return std::nullopt;
  const std::size_t fields = format.fields.size();
  // Three lists with one entry per field: no main column, no alternatives, no group. columnsForRow
  // relies on their equal length.
  FieldMapping mapping{std::vector<int>(fields, -1), std::vector<std::vector<int>>(fields),
                       std::vector<int>(fields, 0)};
  bool anyKnown = false;
  for (std::size_t column = 0; column < heading.fields.size(); ++column) {
    const std::string name = utf8(heading.fields[column].text);
    Meaning meaning = meaningOf(format, name);
    if (const ColumnChoice* choice = choiceFor(chosen, heading, column)) {
      // Only the field number is taken over, so a column chosen by hand becomes the main column
      // without a group, even if the choice names the field by an alias such as "Work Phone".
      meaning = choice->field.empty() ? Meaning{} : Meaning{meaningOf(format, choice->field).field};
      // checkChoices has already refused unknown fields, so what is left here is the empty field
      // that passes the column over.
      if (meaning.field < 0) {
        report("Spalte " + std::to_string(column + 1) + " " + quote(name) + " wird übergangen (--column)");
        continue;
      }
    }
    // A column without a name gets a message of its own, as there is no name to quote.
    if (meaning.field < 0 && withoutTrailingBlanks(name).find_first_not_of(' ') == std::string::npos) {
      report("Spalte " + std::to_string(column + 1) + " hat keinen Namen; sie wird übergangen");
      continue;
    }
    if (meaning.field < 0) {
      report("Spalte " + std::to_string(column + 1) + " " + quote(name) + " ist kein Feld einer " +
             std::string(format.title) + "; sie wird übergangen");
      continue;
    }
    const auto field = static_cast<std::size_t>(meaning.field);
    auto& more = mapping.alternatives[field];
    // The list grows as far as the choice needs, with -1 in the gaps: "Mobil", choice 2, makes two
    // entries and fills the second; the first stays -1 until a business number turns up. This must
    // come before the reference below is taken, because resizing can move the entries.
    if (meaning.choice > 0 && more.size() < static_cast<std::size_t>(meaning.choice))
      more.resize(static_cast<std::size_t>(meaning.choice), -1);
    int& columnOfField =
        meaning.choice == 0 ? mapping.columnOf[field] : more[static_cast<std::size_t>(meaning.choice - 1)];
    // Two columns for the same choice are refused, for nothing says which is meant: "Telefon" and
    // "Home Phone" are both choice 0. "Home Phone" and "Work Phone" have different places and can
    // stand side by side.
    if (columnOfField >= 0) {
      report("Spalte " + std::to_string(column + 1) + ": das Feld " + std::string(format.fields[field].name) +
             " steht schon in Spalte " + std::to_string(columnOfField + 1) +
             " (mit --column SPALTE= lässt sich eine übergehen)");
      return std::nullopt;
    }
    columnOfField = static_cast<int>(column);
    // A heading without a group leaves the entry alone, so "Ort" next to "Work City" keeps the
    // address group in whichever order the two columns come.
    if (meaning.group != 0) mapping.groupOf[field] = meaning.group;
    anyKnown = true;
  }
  // One known column is enough to go on; a first row without any is probably data and not
  // headings, so the mapping is refused.
  if (!anyKnown) {
    reportNoField(format, report);
    return std::nullopt;
  }
  reportUnfilled(format, mapping, report);
  return mapping;
}

std::vector<int> columnsForRow(const FieldMapping& mapping, const SourceRow& row) {
  // The row needs a cell for each mapped column, since hasValue indexes the cells directly.
  // Example: "Home Phone" is column 2 and "Mobil" column 4, so columnOf is 2 and the alternatives
  // are {-1, 4}. If cell 2 is blank, choice 0 finds nothing, choice 1 has no column, and choice 2
  // gives column 4.
  const std::size_t fields = mapping.columnOf.size();
  const auto columnAt = [&](std::size_t field, std::size_t choice) {
    if (choice == 0) return mapping.columnOf[field];
    const auto& more = mapping.alternatives[field];
    // A field may have fewer choices than another of its group; past the end of its list it has no
    // column.
    return choice <= more.size() ? more[choice - 1] : -1;
  };
  const auto hasValue = [&](int column) {
    if (column < 0) return false;
    const std::u32string& text = row.fields[static_cast<std::size_t>(column)].text;
    // A cell of blanks counts as empty, so it does not keep a later choice from being used.
    return text.find_first_not_of(U' ') != std::u32string::npos;
  };
  // The main columns are the starting point. They stand for fields without alternatives and also
  // where no choice gives the group a value.
  std::vector<int> columns(mapping.columnOf);
  for (std::size_t field = 0; field < fields; ++field) {
    if (mapping.alternatives[field].empty()) continue;
    // The first choice that gives the field's group any value.
    const int group = mapping.groupOf[field];
    for (std::size_t choice = 0; choice <= mapping.alternatives[field].size(); ++choice) {
      bool any = false;
      for (std::size_t other = 0; other < fields && !any; ++other) {
        // The field itself always counts, the others only if they share a real group; without the
        // test for 0 all ungrouped fields would act as one.
        if (other == field || (group != 0 && mapping.groupOf[other] == group))
          any = hasValue(columnAt(other, choice));
      }
      if (any) {
        // The choice is taken because the group has a value there, even if this field's own cell
        // is blank. With a private town but only a business postcode, the postcode stays empty:
        // choice 0 already wins through the town, so the business postcode is not put beside the
        // private town.
        columns[field] = columnAt(field, choice);
        break;
      }
    }
  }
  return columns;
}

}  // namespace zpa::daten
