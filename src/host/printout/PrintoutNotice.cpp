#include "host/printout/PrintoutNotice.h"

#include <algorithm>
#include <filesystem>

namespace zpa {

namespace {

std::size_t characters(std::string_view utf8) {
  std::size_t n = 0;
  for (char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return n;
}

}  // namespace

PrintoutDelivery spoolerDelivery(std::string_view lpSaid, std::string_view queue) {
  PrintoutDelivery d;
  d.queue = std::string(queue);
  // lp names the job QUEUE-NUMBER, in "request id is PDF-42 (1 file(s))" or
  // its translation ("Anfrage-ID ist PDF-42 (1 Datei(en))"): the first word of
  // that form. The queue's own name may hold dashes, the number does not.
  for (std::size_t at = 0; at < lpSaid.size();) {
    const std::size_t end = std::min(lpSaid.find(' ', at), lpSaid.size());
    const std::string_view word = lpSaid.substr(at, end - at);
    at = end + 1;
    const std::size_t dash = word.rfind('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == word.size()) continue;
    const std::string_view number = word.substr(dash + 1);
    if (number.find_first_not_of("0123456789") != std::string_view::npos) continue;
    d.queue = std::string(word.substr(0, dash));
    d.job = std::string(number);
    break;
  }
  return d;
}

std::string printoutNotice(const PrintoutDelivery& delivery, int width) {
  const auto fits = [width](const std::string& text) {
    return characters(text) <= static_cast<std::size_t>(width);
  };
  std::string text;
  if (!delivery.file.empty()) {
    // The whole path where it fits, else the file's name alone.
    text = "Ihr Text steht nun in " + delivery.file + ".";
    if (!fits(text))
      text = "Ihr Text steht nun in " + std::filesystem::path(delivery.file).filename().string() + ".";
  } else {
    const std::string queue = delivery.queue.empty() ? "des Standard-Druckers" : delivery.queue;
    text = delivery.job.empty()
               ? "Ihr Text ist an die Warteschlange " + queue + " übergeben."
               : "Ihr Text ist Auftrag " + delivery.job + " der Warteschlange " + queue + ".";
  }
  if (fits(text)) return text;
  std::string cut;
  std::size_t n = 0;
  for (char c : text) {
    if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && ++n > static_cast<std::size_t>(width)) break;
    cut.push_back(c);
  }
  return cut;
}

}  // namespace zpa
