/*
 * Makes the address record's row from the values gathered of one card. addressRow copies the card,
 * decides whether it is a firm's, and then lets takeAddress, takeNames and takeRest fill the cells
 * through setCell. The address comes first because the cell ZUSATZ is shared: it takes the
 * address's extra line, and a firm or department goes there only when it is still free. Values for
 * which there is no field or no room go to the report through reportLeftOut, with the card and
 * line they stand on.
 */
#include "daten/VcardCard.h"

#include <array>
#include <vector>

#include "daten/Countries.h"
#include "daten/RecordLayout.h"
#include "daten/StandIn.h"
#include "daten/Vcard.h"
#include "daten/VcardLines.h"

namespace zpa::daten {

namespace {

// A cell keeps as many characters as a CSV field does; no field is wider.
constexpr std::size_t MAX_CELL_CHARACTERS = 4096;

// Gives a view into the text passed in, so a result that is to outlive that text has to be copied.
std::u32string_view trimmed(std::u32string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.remove_suffix(1);
  return text;
}

// Empty parts are skipped, so no separator stands at the start, at the end or twice in a row.
// Joined with an empty separator, it tells whether there is any text at all.
std::u32string joined(const std::vector<std::u32string>& parts, std::u32string_view between) {
  std::u32string out;
  for (const std::u32string& part : parts) {
    if (part.empty()) continue;
    if (!out.empty()) out += between;
    out += part;
  }
  return out;
}

// A value as the report shows it, a long one shortened.
std::string shown(std::u32string_view text) {
  constexpr std::size_t SHOWN = 40;
  // Cut by characters and only then turned into UTF-8, so the cut cannot split a character.
  std::u32string one(text.substr(0, SHOWN));
  for (char32_t& c : one) {
    if (c == '\n') c = ' ';
  }
  return quote(utf8(one) + (text.size() > SHOWN ? "…" : ""));
}

// The card and the row being made of it.
struct Card : VcardCard {
  // Indexed by AddressField; cells and places go into the row in this order.
  std::array<SourceCell, ADDRESS_FIELDS> cells{};
  std::array<std::string, ADDRESS_FIELDS> places{};
};

std::size_t fieldWidth(AddressField field) {
  return static_cast<std::size_t>(recordFormat(RecordKind::ADDRESS).fields[field].width);
}

// Replaces what the cell held, so callers that must keep an earlier value check the cell first.
// The length counts what is no longer in the text, too: 5000 characters with 10 lost before give a
// length of 5010 and a text of 4096.
void setCell(Card& card, AddressField field, std::u32string text, long line, std::size_t lost = 0) {
  SourceCell& cell = card.cells[field];
  cell.length = text.size() + lost;
  if (text.size() > MAX_CELL_CHARACTERS) text.resize(MAX_CELL_CHARACTERS);
  cell.text = std::move(text);
  card.places[field] = cardPlace(card, line);
}

// A card may leave out components at the end; those read as empty.
const std::vector<std::u32string>& part(const VcardComponents& components, std::size_t i) {
  // Static because a reference to it is returned.
  static const std::vector<std::u32string> NONE;
  return i < components.size() ? components[i] : NONE;
}

enum class Form { NONE, HERR, FRAU, FIRMA };

// Compares the whole word without regard to ASCII case; a form with other signs attached, such as
// "Herr,", is not recognized.
Form formOf(std::u32string_view word) {
  const std::string w = upperAscii(utf8(word));
  if (w == "HERR" || w == "HERRN" || w == "HR." || w == "HR" || w == "MR" || w == "MR.") return Form::HERR;
  if (w == "FRAU" || w == "FR." || w == "FR" || w == "MRS" || w == "MRS." || w == "MS" || w == "MS.")
    return Form::FRAU;
  if (w == "FIRMA") return Form::FIRMA;
  return Form::NONE;
}

// The name prefixes of another program's card: the form of address ("Herr",
// "Mrs.") the way the address form has it, titles ("Dr.", "Prof.") in front
// of the first name, as in "Frau" / "Dr. Lotte".
struct Prefixes {
  Form form = Form::NONE;
  std::u32string anrede;
  std::u32string titles;
};

// Only the first form of address counts, a further one is kept among the titles. "Herr Prof. Dr."
// gives "Herrn" and the titles "Prof. Dr.".
Prefixes prefixesOf(const std::vector<std::u32string>& values) {
  Prefixes out;
  const std::u32string all = joined(values, U" ");
  std::size_t k = 0;
  while (k < all.size()) {
    // Without a further blank, find gives npos, and the minimum makes the word end with the text.
    const std::size_t end = std::min(all.find(U' ', k), all.size());
    const std::u32string_view word = std::u32string_view(all).substr(k, end - k);
    k = end + 1;
    if (word.empty()) continue;
    const Form form = formOf(word);
    if (form != Form::NONE && out.form == Form::NONE) {
      out.form = form;
      out.anrede = form == Form::HERR ? U"Herrn" : form == Form::FRAU ? U"Frau" : U"Firma";
    } else {
      out.titles += (out.titles.empty() ? U"" : U" ") + std::u32string(word);
    }
  }
  return out;
}

// Runs after takeAddress, as it looks at whether ZUSATZ is taken. A firm's card is finished in the
// first branch; a person's takes its names from N, or from FN when N names nobody.
void takeNames(Card& card, Reports& report) {
  // An N can be there and still name nobody, as ";;;Dr.;" does: only a family name or a first name
  // counts.
  const bool hasNames = card.n && [&] {
    const VcardComponents n = vcardComponents(card.n->text, !card.version21);
    return !joined(part(n, 0), U"").empty() || !joined(part(n, 1), U"").empty();
  }();
  if (card.anrede) setCell(card, ANREDE, card.anrede->text, card.anrede->line, card.anrede->lost);
  if (card.company) {
    // The salutation is made up here, so its place is the line of the ORG that made the card a
    // firm's, or else the card's own line.
    if (!card.anrede) setCell(card, ANREDE, U"Firma", card.org ? card.org->line : card.line);
    if (card.org) {
      const VcardComponents org = vcardComponents(card.org->text, !card.version21);
      // The first component of ORG is the firm, those after it are its units. "Muster
      // GmbH;Einkauf;Team 2" gives the name "Muster GmbH" and the extra line "Einkauf, Team 2".
      setCell(card, NAME, joined(part(org, 0), U", "), card.org->line, card.org->lost);
      std::vector<std::u32string> units;
      for (std::size_t i = 1; i < org.size(); ++i) units.push_back(joined(org[i], U", "));
      if (!joined(units, U"").empty()) {
        if (card.cells[ZUSATZ].text.empty()) {
          setCell(card, ZUSATZ, joined(units, U", "), card.org->line);
        } else {
          reportLeftOut(card, card.org->line, "ORG, Abteilung", joined(units, U", "),
                        "der Zusatz ist schon belegt", report);
        }
      }
    } else if (card.fn) {
      setCell(card, NAME, std::u32string(trimmed(card.fn->text)), card.fn->line, card.fn->lost);
    }
    if (hasNames) reportLeftOut(card, card.n->line, "N", card.n->text, "die Karte ist eine Firma", report);
    return;
  }
  // For a person the firm is only an addition, so its name and units go into ZUSATZ together.
  if (card.org) {
    const VcardComponents org = vcardComponents(card.org->text, !card.version21);
    std::vector<std::u32string> parts;
    for (const auto& values : org) parts.push_back(joined(values, U", "));
    const std::u32string firm = joined(parts, U", ");
    if (card.cells[ZUSATZ].text.empty()) {
      setCell(card, ZUSATZ, firm, card.org->line, card.org->lost);
    } else if (!firm.empty()) {
      reportLeftOut(card, card.org->line, "ORG", firm, "der Zusatz ist schon belegt", report);
    }
  }
  // An N that names nobody leaves the name to FN, but its other parts, such as a title, are still
  // used below. A card with the mark ours keeps its empty name instead, because the record had it
  // that way.
  if (!card.n || (!hasNames && !card.ours)) {
    if (card.fn) setCell(card, NAME, std::u32string(trimmed(card.fn->text)), card.fn->line, card.fn->lost);
    if (!card.n) return;
  }
  const VcardComponents n = vcardComponents(card.n->text, !card.version21);
  const long line = card.n->line;
  // Skipped when FN has just filled the name, which the empty N would wipe out.
  if (hasNames || card.ours) setCell(card, NAME, joined(part(n, 0), U" "), line, card.n->lost);
  std::u32string given = joined(part(n, 1), U" ");
  const std::u32string additional = joined(part(n, 2), U" ");
  // The record has one field for first names, so the additional names follow the given one.
  if (!additional.empty()) given += (given.empty() ? U"" : U" ") + additional;
  const std::u32string suffixes = joined(part(n, 4), U" ");
  if (!suffixes.empty()) reportLeftOut(card, line, "N, Namenszusatz", suffixes, VCARD_NO_FIELD, report);
  if (card.ours || card.anrede) {
    // The record's own salutation, as it was.
    if (!card.anrede) setCell(card, ANREDE, joined(part(n, 3), U" "), line);
    setCell(card, VORNAME, given, line);
    return;
  }
  // Here the prefixes are another program's and have to be taken apart: "Frau Dr." with the first
  // name Lotte becomes "Frau" and "Dr. Lotte".
  const Prefixes prefixes = prefixesOf(part(n, 3));
  setCell(card, ANREDE, prefixes.anrede, line);
  if (!prefixes.titles.empty()) given = prefixes.titles + (given.empty() ? U"" : U" ") + given;
  setCell(card, VORNAME, given, line);
  const std::u32string name = joined(part(n, 0), U" ");
  // A letter salutation is formed only when the card brings none and the form of address tells
  // which one fits. Herr, Dr. and Muster give "Sehr geehrter Herr Dr. Muster,".
  if (!card.briefanrede && !name.empty() && (prefixes.form == Form::HERR || prefixes.form == Form::FRAU)) {
    const std::u32string letter =
        (prefixes.form == Form::HERR ? U"Sehr geehrter Herr " : U"Sehr geehrte Frau ") +
        (prefixes.titles.empty() ? U"" : prefixes.titles + U" ") + name + U",";
    // Left out rather than cut, since half a salutation would end up in letters.
    if (letter.size() > fieldWidth(BRIEFANREDE)) {
      report(
          cardPlace(card, line) + " (Briefanrede): " + quote(utf8(letter)) +
          " wäre aus Anrede und Name zu bilden, ist für das Feld aber zu lang; die Briefanrede bleibt leer");
    } else {
      setCell(card, BRIEFANREDE, letter, line);
      report(cardPlace(card, line) + " (Briefanrede): " + quote(utf8(letter)) +
             " aus Anrede und Name gebildet");
    }
  }
}

// The first line of a text; the rest, when there is more, reported.
std::u32string firstLine(const std::u32string& text) {
  return text.substr(0, text.find(U'\n'));
}
std::u32string laterLines(const std::u32string& text) {
  const auto br = text.find(U'\n');
  if (br == std::u32string::npos) return {};
  std::u32string rest = text.substr(br + 1);
  for (char32_t& c : rest) {
    if (c == '\n') c = ' ';
  }
  return rest;
}

// Sets ZUSATZ without looking whether it is taken, so it has to run before takeNames.
void takeAddress(Card& card, Reports& report) {
  if (!card.adr) return;
  const VcardComponents adr = vcardComponents(card.adr->text, !card.version21);
  const long line = card.adr->line;
  const std::u32string poBox = joined(part(adr, 0), U", ");
  if (!poBox.empty()) reportLeftOut(card, line, "ADR, Postfach", poBox, VCARD_NO_FIELD, report);
  const std::u32string extended = joined(part(adr, 1), U", ");
  const std::u32string street = joined(part(adr, 2), U", ");
  setCell(card, ZUSATZ, firstLine(extended), line);
  if (!laterLines(extended).empty())
    reportLeftOut(card, line, "ADR, Zusatz", laterLines(extended), "der Zusatz hat eine Zeile", report);
  // What the reader lost of the whole ADR is counted on the street, the one cell that carries it.
  setCell(card, STRASSE, firstLine(street), line, card.adr->lost);
  // A second line of the street ("Hinterhaus") is the address's extra line when that is free.
  if (const std::u32string more = laterLines(street); !more.empty()) {
    if (card.cells[ZUSATZ].text.empty()) {
      setCell(card, ZUSATZ, more, line);
    } else {
      reportLeftOut(card, line, "ADR, Straße", more,
                    "die Straße hat eine Zeile und der Zusatz ist schon belegt", report);
    }
  }
  setCell(card, ORT, joined(part(adr, 3), U", "), line);
  const std::u32string region = joined(part(adr, 4), U", ");
  if (!region.empty()) reportLeftOut(card, line, "ADR, Region", region, VCARD_NO_FIELD, report);
  setCell(card, PLZ, joined(part(adr, 5), U" "), line);
  const std::u32string country(trimmed(joined(part(adr, 6), U" ")));
  // Three steps: a country that is known gives its code, other text that fits the field stays as
  // it is, and longer text is reported while the field stays empty.
  if (const auto code = countryCode(utf8(country))) {
    setCell(card, LAND, std::u32string(code->begin(), code->end()), line);
  } else if (country.size() <= fieldWidth(LAND)) {
    setCell(card, LAND, country, line);
  } else {
    reportLeftOut(card, line, "ADR, Land", country,
                  "kein bekanntes Land, und als Kürzel ist es für das Feld Land (" +
                      std::to_string(fieldWidth(LAND)) + " Zeichen) zu lang",
                  report);
  }
}

void takeRest(Card& card) {
  if (card.tel) {
    std::u32string number(trimmed(card.tel->text));
    // The number may be written as a URI: "tel:123" becomes "123".
    if (number.size() >= 4 && upperAscii(utf8(std::u32string_view(number).substr(0, 4))) == "TEL:")
      number.erase(0, 4);
    setCell(card, TELEFON, number, card.tel->line, card.tel->lost);
  }
  if (card.note) {
    std::u32string first = firstLine(card.note->text);
    std::u32string second = laterLines(card.note->text);
    // A note of one long line goes on in the second remark, broken at a blank.
    const std::size_t width = fieldWidth(BEMERKUNG_1);
    if (second.empty() && first.size() > width) {
      // The search starts at width itself, since a blank there leaves exactly width characters
      // before it. With a width of 10, "Bitte nach Absprache" becomes "Bitte nach" and
      // "Absprache".
      const std::size_t blank = first.rfind(U' ', width);
      // Without a blank, or with one only at the very start, the text is cut hard at the width; a
      // cut at 0 would leave the first remark empty.
      const std::size_t cut = blank == std::u32string::npos || blank == 0 ? width : blank;
      second = std::u32string(trimmed(std::u32string_view(first).substr(cut)));
      first.resize(cut);
    }
    setCell(card, BEMERKUNG_1, first, card.note->line);
    // The lost characters stood at the end of the note, so they count for the second remark.
    setCell(card, BEMERKUNG_2, second, card.note->line, card.note->lost);
  }
  if (card.briefanrede)
    setCell(card, BRIEFANREDE, card.briefanrede->text, card.briefanrede->line, card.briefanrede->lost);
}

// Properties that carry nothing of the address, or what the card's other
}  // namespace

std::string cardPlace(const VcardCard& card, long line) {
  return "Karte " + std::to_string(card.number) + ", Zeile " + std::to_string(line);
}

void reportLeftOut(const VcardCard& card, long line, std::string_view what, std::u32string_view value,
                   std::string_view why, Reports& report) {
  // An empty value is not shown, so the message has no empty quotes.
  report(cardPlace(card, line) + " (" + std::string(what) +
         "): " + (value.empty() ? "" : shown(value) + " ") + "nicht übernommen; " + std::string(why));
}

SourceRow addressRow(const VcardCard& in, Reports& report) {
  Card card{in};
  // Another program's card of only a firm: its name is the firm's.
  if (!card.company && card.org && !card.ours) {
    // An N without family and first name counts like a missing one. This has to be settled before
    // takeNames, which branches on company.
    const VcardComponents n = card.n ? vcardComponents(card.n->text, !card.version21) : VcardComponents{};
    if (joined(part(n, 0), U"").empty() && joined(part(n, 1), U"").empty()) card.company = true;
  }
  // Cells that nothing fills still need a place for reports: the card's first line stands in until
  // setCell names a better one.
  for (std::string& place : card.places) place = cardPlace(card, card.line);
  takeAddress(card, report);
  takeNames(card, report);
  takeRest(card);
  SourceRow row;
  row.line = card.line;
  row.fields.assign(card.cells.begin(), card.cells.end());
  row.places.assign(card.places.begin(), card.places.end());
  row.fieldCount = row.fields.size();
  return row;
}

}  // namespace zpa::daten
