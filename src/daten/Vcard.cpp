/*
 * Writes an address record as the text of one vCard. addressVcard builds the card property by
 * property: vcardText escapes a field's value first, then vcardLine folds the finished line and
 * ends it with CR LF. The other way round, the line breaks of the fold would be escaped as if they
 * were text. The UID comes from VcardUids, which counts the names it has seen, so one object has
 * to serve a whole export, record by record in file order.
 */
#include "daten/Vcard.h"

#include <string_view>

#include "daten/Countries.h"
#include "daten/NameUuid.h"
#include "daten/VcardLines.h"

namespace zpa::daten {

namespace {

// Counted in bytes without the CR LF, but with the blank that starts a continuation line.
constexpr std::size_t FOLD_AT = 75;

std::string joined(std::string_view a, std::string_view b, std::string_view between) {
  if (a.empty()) return std::string(b);
  if (b.empty()) return std::string(a);
  return std::string(a) + std::string(between) + std::string(b);
}

bool isFirm(std::string_view salutation) {
  return salutation == "Firma" || salutation == "FIRMA" || salutation == "firma";
}

// The name space of the UIDs: RFC 9562's URL name space.
constexpr std::string_view URL_NAMESPACE = "6ba7b811-9dad-11d1-80b4-00c04fd430c8";

}  // namespace

VcardUids::VcardUids(std::string_view fileName) : file_(upperAscii(fileName)) {}

// Each call counts, so call it once per record: a second call for the same record gives another
// UID. The first "Muster", "Anna" is hashed without a number, the next with "\n2" at its end.
std::string VcardUids::next(std::span<const std::string> f, bool standardRecord) {
  // A line feed stands in no field, so the parts cannot run into each other.
  std::string name = "zpa-daten:" + file_ + "\n";
  if (standardRecord) {
    name += "Standardsatz";
  } else if (f.size() >= ADDRESS_FIELDS) {
    name += f[NAME] + "\n" + f[VORNAME];
  }
  const int seen = ++seen_[name];
  if (seen > 1) name += "\n" + std::to_string(seen);
  return "urn:uuid:" + nameUuid(URL_NAMESPACE, name);
}

std::string vcardText(std::string_view value, bool component) {
  std::string out;
  for (char c : value) {
    if (c == '\\' || c == ',' || (component && c == ';')) {
      out.push_back('\\');
      out.push_back(c);
    } else if (c == '\n') {
      out += "\\n";
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// 80 ASCII bytes become a line of 75 and one of a blank and 5.
std::string vcardLine(std::string_view line) {
  std::string out;
  std::size_t lineBytes = 0;
  for (std::size_t i = 0; i < line.size();) {
    std::size_t length = 1;
    // The lead byte tells how long the character is, so that a fold falls before it and not within
    // it.
    const auto lead = static_cast<unsigned char>(line[i]);
    if (lead >= 0xF0) {
      length = 4;
    } else if (lead >= 0xE0) {
      length = 3;
    } else if (lead >= 0xC0) {
      length = 2;
    }
    if (lineBytes + length > FOLD_AT) {
      out += "\r\n ";
      lineBytes = 1;
    }
    out.append(line.substr(i, length));
    lineBytes += length;
    i += length;
  }
  return out + "\r\n";
}

std::string addressVcard(std::span<const std::string> f, std::string_view uid) {
  if (f.size() < ADDRESS_FIELDS) return {};
  std::string card = "BEGIN:VCARD\r\nVERSION:4.0\r\n";
  card += vcardLine("PRODID:" + std::string(VCARD_PRODID));
  card += vcardLine("UID:" + std::string(uid));
  // With a first name the record is taken for a person, whatever its salutation says.
  const bool firm = isFirm(f[ANREDE]) && f[VORNAME].empty();
  std::string fullName = joined(f[VORNAME], f[NAME], " ");
  if (fullName.empty()) fullName = f[ZUSATZ];
  if (firm) card += vcardLine("KIND:org");
  card += vcardLine("FN:" + vcardText(fullName, false));
  if (firm) {
    card += vcardLine("ORG:" + vcardText(f[NAME], true));
  } else {
    // N has five parts: family name, first name, additional names, prefix and suffix. The
    // salutation goes in as the prefix.
    card += vcardLine("N:" + vcardText(f[NAME], true) + ";" + vcardText(f[VORNAME], true) + ";;" +
                      vcardText(f[ANREDE], true) + ";");
  }
  if (!(f[ZUSATZ].empty() && f[STRASSE].empty() && f[ORT].empty() && f[PLZ].empty() && f[LAND].empty())) {
    // Post office box and region stay empty but keep their semicolons, as ADR is read by position.
    // A country without a known name is written as the field has it.
    card += vcardLine("ADR:;" + vcardText(f[ZUSATZ], true) + ";" + vcardText(f[STRASSE], true) + ";" +
                      vcardText(f[ORT], true) + ";;" + vcardText(f[PLZ], true) + ";" +
                      vcardText(countryName(f[LAND]).value_or(f[LAND]), true));
  }
  // TEL is free text by default, which is what the field holds.
  if (!f[TELEFON].empty()) card += vcardLine("TEL:" + vcardText(f[TELEFON], false));
  // The second remark stays the second line even when the first is empty.
  const std::string note = f[BEMERKUNG_2].empty() ? f[BEMERKUNG_1] : f[BEMERKUNG_1] + "\n" + f[BEMERKUNG_2];
  if (!note.empty()) card += vcardLine("NOTE:" + vcardText(note, false));
  if (!f[BRIEFANREDE].empty()) card += vcardLine("X-ZPA-BRIEFANREDE:" + vcardText(f[BRIEFANREDE], false));
  if (!f[ANREDE].empty()) card += vcardLine("X-ZPA-ANREDE:" + vcardText(f[ANREDE], false));
  card += "END:VCARD\r\n";
  return card;
}

}  // namespace zpa::daten
