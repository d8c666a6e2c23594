#pragma once
// Name-based UUIDs (RFC 9562 version 5: SHA-1 over a namespace and a name),
// for identifiers that come out the same every time for the same name.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zpa::daten {

using Sha1Digest = std::array<std::uint8_t, 20>;
Sha1Digest sha1(std::string_view bytes);

// "xxxxxxxx-xxxx-5xxx-yxxx-xxxxxxxxxxxx" in lower case; the namespace in that
// form too.
std::string nameUuid(std::string_view namespaceUuid, std::string_view name);

}  // namespace zpa::daten
