#include "host/printout/PrintoutNotice.h"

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
  constexpr std::string_view REQUEST = "request id is ";
  const std::size_t at = lpSaid.find(REQUEST);
  if (at == std::string_view::npos) return d;
  std::string_view id = lpSaid.substr(at + REQUEST.size());
  id = id.substr(0, id.find(' '));
  // QUEUE-NUMBER: the queue's own name may hold dashes, the number does not.
  const std::size_t dash = id.rfind('-');
  if (dash == std::string_view::npos || dash == 0 || dash + 1 == id.size()) return d;
  d.queue = std::string(id.substr(0, dash));
  d.job = std::string(id.substr(dash + 1));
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
