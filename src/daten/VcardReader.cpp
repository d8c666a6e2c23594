/*
 * Turns a stream of vCard lines into table rows. The first call of next gives the address file's
 * field names; each later one reads a card from BEGIN to END, collects its values in a VcardCard
 * and lets addressRow build the row. A report lets reading go on, for instance when a name or
 * address comes twice, whereas fail stores an error that ends the import, since next then refuses
 * every later call.
 */
#include "daten/VcardReader.h"

#include <string_view>

#include "codepage/Utf8.h"
#include "daten/StandIn.h"
#include "daten/Vcard.h"
#include "daten/VcardCard.h"

namespace zpa::daten {

namespace {

// A byte that does not decode becomes U+FFFD and is skipped alone, so the loop moves on and the
// text after it is still read.
std::u32string decodedUtf8(std::string_view text) {
  std::u32string out;
  for (std::size_t i = 0; i < text.size();) {
    char32_t c = 0;
    if (!decodeUtf8(text, i, c)) {
      c = 0xFFFD;
      ++i;
    }
    out.push_back(c);
  }
  return out;
}

// properties already say (FN beside N).
bool technical(std::string_view name) {
  for (std::string_view t :
       {"VERSION", "PRODID", "UID", "REV", "CLIENTPIDMAP", "X-ABUID", "X-ABLABEL", "X-ABADR"}) {
    if (name == t) return true;
  }
  return false;
}

// The name alone decides for PHOTO, LOGO, SOUND and KEY, so one that holds only a URI is left out
// too.
bool binary(const VcardProperty& p) {
  return p.has("ENCODING", "B") || p.has("ENCODING", "BASE64") || p.name == "PHOTO" || p.name == "LOGO" ||
         p.name == "SOUND" || p.name == "KEY";
}

}  // namespace

bool looksLikeVcard(std::string_view start) {
  if (start.starts_with("\xEF\xBB\xBF")) start.remove_prefix(3);
  while (!start.empty() &&
         (start.front() == ' ' || start.front() == '\t' || start.front() == '\r' || start.front() == '\n'))
    start.remove_prefix(1);
  constexpr std::string_view BEGIN = "BEGIN:VCARD";
  return start.size() >= BEGIN.size() && upperAscii(start.substr(0, BEGIN.size())) == BEGIN;
}

bool VcardReader::fail(std::string message) {
  error_ = std::move(message);
  return false;
}

bool VcardReader::next(SourceRow& row) {
  row = SourceRow{};
  if (error_) return false;
  if (!headingGiven_) {
    headingGiven_ = true;
    for (const FieldInfo& field : recordFormat(RecordKind::ADDRESS).fields) {
      const std::u32string name = decodedUtf8(field.name);
      row.fields.push_back({name, name.size()});
    }
    row.fieldCount = row.fields.size();
    return true;
  }
  VcardProperty p;
  // Between cards only blank lines.
  for (;;) {
    // False is either the plain end of the input or a line error; error() tells them apart through
    // lines_.
    if (!lines_.next(p, false)) return false;
    if (p.name.empty() && !p.noColon) continue;
    if (p.name == "BEGIN" && upperAscii(p.value) == "VCARD") break;
    const std::string text = p.name.empty() ? p.value : p.name + ":" + p.value;
    return fail("Zeile " + std::to_string(p.line) + ": " + quote(text.substr(0, 40)) +
                " steht außerhalb einer vCard (BEGIN:VCARD … END:VCARD)");
  }
  VcardCard card;
  card.number = ++cards_;
  card.line = p.line;
  // Counts the open BEGIN lines: an embedded card raises it to 2, its END brings it back to 1, and
  // only the outer END reaches 0.
  int depth = 1;
  for (;;) {
    // The flag is passed anew for every line, so a VERSION line governs the folding of those after
    // it.
    if (!lines_.next(p, card.version21)) {
      if (lines_.error()) return false;
      return fail(cardPlace(card, card.line) + ": die Karte endet nicht, END:VCARD fehlt");
    }
    if (p.name.empty()) {
      if (p.noColon && depth == 1)
        report_(cardPlace(card, p.line) + ": " + quote(p.value.substr(0, 40)) +
                " ist keine vCard-Zeile (kein Doppelpunkt); übergangen");
      continue;
    }
    if (p.name == "BEGIN") {
      if (++depth == 2) report_(cardPlace(card, p.line) + ": eine eingebettete vCard; nicht übernommen");
      continue;
    }
    if (p.name == "END") {
      if (--depth == 0) break;
      continue;
    }
    // Skips an embedded card's VERSION as well, which must not change how the outer card is read.
    if (depth > 1) continue;
    if (p.name == "VERSION") {
      card.version21 = p.value.starts_with("2.");
      continue;
    }
    // Has to come before the decoding: image bytes read as characters could fail and end the whole
    // import.
    if (binary(p)) {
      reportLeftOut(card, p.line, p.name, U"", VCARD_NO_FIELD, report_);
      continue;
    }
    std::string problem;
    auto characters = vcardCharacters(p, problem);
    if (!characters) return fail(cardPlace(card, p.line) + " (" + p.name + "): " + problem);
    VcardValue value{std::move(*characters), p.line, p.lostBytes};
    if (technical(p.name)) {
      if (p.name == "PRODID" && utf8(value.text) == VCARD_PRODID) card.ours = true;
      continue;
    }
    // Moves value into an empty slot; a repeat leaves the first one in place and is reported with
    // the reason given.
    auto once = [&](std::optional<VcardValue>& slot, std::string_view why) {
      if (!slot) {
        slot = std::move(value);
      } else {
        reportLeftOut(card, p.line, p.name, vcardUnescaped(value.text), why, report_);
      }
    };
    if (p.name == "N") {
      // N, ORG and ADR go in with their escapes, because a "\;" undone too early would look like
      // the ";" between components.
      once(card.n, "die Karte nennt ihren Namen schon");
    } else if (p.name == "FN") {
      value.text = vcardUnescaped(value.text);
      once(card.fn, "die Karte nennt ihren Namen schon");
    } else if (p.name == "ORG") {
      once(card.org, "die Karte nennt ihre Firma schon");
    } else if (p.name == "KIND") {
      const std::string kind = upperAscii(utf8(value.text));
      if (kind == "ORG") card.company = true;
    } else if (p.name == "X-ABSHOWAS") {
      if (upperAscii(utf8(value.text)) == "COMPANY") card.company = true;
    } else if (p.name == "ADR") {
      once(card.adr, "nur die erste Anschrift hat Felder");
    } else if (p.name == "TEL") {
      value.text = vcardUnescaped(value.text);
      once(card.tel, "nur die erste Telefonnummer hat ein Feld");
    } else if (p.name == "NOTE") {
      value.text = vcardUnescaped(value.text);
      once(card.note, "nur die erste Notiz hat Felder (Bemerkung 1 und 2)");
    } else if (p.name == "X-ZPA-ANREDE") {
      card.ours = true;
      value.text = vcardUnescaped(value.text);
      once(card.anrede, "die Karte nennt die Anrede schon");
    } else if (p.name == "X-ZPA-BRIEFANREDE") {
      card.ours = true;
      value.text = vcardUnescaped(value.text);
      once(card.briefanrede, "die Karte nennt die Briefanrede schon");
    } else {
      reportLeftOut(card, p.line, p.name, vcardUnescaped(value.text), VCARD_NO_FIELD, report_);
    }
  }
  // Reached only after the closing END, so a card that fails midway leaves the row empty.
  row = addressRow(card, report_);
  return true;
}

}  // namespace zpa::daten
