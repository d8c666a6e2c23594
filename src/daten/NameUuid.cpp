/*
 * Makes a repeatable UUID from a namespace and a name: the namespace's 16 bytes and the name are
 * hashed together with SHA-1, and the first 16 of the 20 digest bytes are kept. Equal inputs
 * therefore give the same UUID.
 */
#include "daten/NameUuid.h"

namespace zpa::daten {

namespace {

std::uint32_t rotated(std::uint32_t x, int n) {
  // n must lie between 1 and 31, as a shift by 32 bits is undefined.
  return (x << n) | (x >> (32 - n));
}

// Mixes one block into h; 64 bytes must be readable from block.
void compress(std::array<std::uint32_t, 5>& h, const std::uint8_t* block) {
  std::array<std::uint32_t, 80> w{};
  for (std::size_t t = 0; t < 16; ++t) {
    w[t] = std::uint32_t{block[4 * t]} << 24 | std::uint32_t{block[4 * t + 1]} << 16 |
           std::uint32_t{block[4 * t + 2]} << 8 | std::uint32_t{block[4 * t + 3]};
  }
  for (std::size_t t = 16; t < 80; ++t) w[t] = rotated(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);
  std::uint32_t a = h[0], b = h[1], c = h[2], d = h[3], e = h[4];
  for (std::size_t t = 0; t < 80; ++t) {
    std::uint32_t f = 0;
    std::uint32_t k = 0;
    if (t < 20) {
      f = (b & c) | (~b & d);
      k = 0x5A827999;
    } else if (t < 40) {
      f = b ^ c ^ d;
      k = 0x6ED9EBA1;
    } else if (t < 60) {
      f = (b & c) | (b & d) | (c & d);
      k = 0x8F1BBCDC;
    } else {
      f = b ^ c ^ d;
      k = 0xCA62C1D6;
    }
    const std::uint32_t next = rotated(a, 5) + f + e + k + w[t];
    e = d;
    d = c;
    c = rotated(b, 30);
    b = a;
    a = next;
  }
  // The block's result is added to the earlier state, so the blocks must be taken in order.
  h[0] += a;
  h[1] += b;
  h[2] += c;
  h[3] += d;
  h[4] += e;
}

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

Sha1Digest sha1(std::string_view bytes) {
  std::array<std::uint32_t, 5> h = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0};
  std::string message(bytes);
  const std::uint64_t bits = static_cast<std::uint64_t>(bytes.size()) * 8;
  // Padding fills the last block: 0x80, zeros up to 56 modulo 64, then the bit count in eight
  // bytes, highest first. Three bytes of text make one block; 56 bytes make two, because the count
  // no longer fits in the first.
  message.push_back(static_cast<char>(0x80));
  while (message.size() % 64 != 56) message.push_back('\0');
  for (int shift = 56; shift >= 0; shift -= 8) message.push_back(static_cast<char>((bits >> shift) & 0xFF));
  for (std::size_t i = 0; i < message.size(); i += 64)
    compress(h, reinterpret_cast<const std::uint8_t*>(message.data() + i));
  Sha1Digest digest{};
  // Each word gives its highest byte first: byte 5 is h[1] shifted right by 16.
  for (std::size_t i = 0; i < 20; ++i) digest[i] = static_cast<std::uint8_t>(h[i / 4] >> (24 - 8 * (i % 4)));
  return digest;
}

std::string nameUuid(std::string_view namespaceUuid, std::string_view name) {
  std::string input;
  // Hyphens may stand only between whole bytes, since the two digits of a byte are read as
  // neighbours. Other characters are not rejected.
  for (std::size_t i = 0; i + 1 < namespaceUuid.size(); ++i) {
    if (namespaceUuid[i] == '-') continue;
    const int high = hexValue(namespaceUuid[i]);
    const int low = hexValue(namespaceUuid[++i]);
    input.push_back(static_cast<char>(high << 4 | low));
  }
  input += name;
  Sha1Digest d = sha1(input);
  // The upper four bits are replaced and the lower kept: 0xAB becomes 0x5B.
  d[6] = static_cast<std::uint8_t>((d[6] & 0x0F) | 0x50);  // version 5
  d[8] = static_cast<std::uint8_t>((d[8] & 0x3F) | 0x80);  // the RFC's variant
  constexpr std::string_view DIGITS = "0123456789abcdef";
  std::string uuid;
  for (std::size_t i = 0; i < 16; ++i) {
    // Hyphens before these bytes give groups of 8, 4, 4, 4 and 12 digits.
    if (i == 4 || i == 6 || i == 8 || i == 10) uuid.push_back('-');
    uuid.push_back(DIGITS[d[i] >> 4]);
    uuid.push_back(DIGITS[d[i] & 15]);
  }
  return uuid;
}

}  // namespace zpa::daten
