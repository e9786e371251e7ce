#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

/// Bytes travel in `std::string`. Nothing here needs a `Runtime`.
namespace veldrane::platform {

/// In lower-case hexadecimal.
std::string md5Hex(std::string_view bytes);
std::string sha256Hex(std::string_view bytes);

/// The standard alphabet, padded.
std::string base64Encode(std::string_view bytes);
/// Allows white space and missing padding; anything else that is not base64 gives nothing.
std::optional<std::string> base64Decode(std::string_view text);

/// Good enough for secrets.
std::string randomBytes(std::size_t count);
/// A random (version 4) UUID in lower case.
std::string makeUuid();

/// An evenly spread hash that is the same on every platform and in every version, for sorting players into groups.
std::uint32_t hashForRandom(std::int64_t value, std::int64_t a, std::int64_t b, std::int64_t c);

/// Ed25519 with raw keys of 32 bytes and signatures of 64. A malformed key or signature does not verify.
bool verifySignature(std::string_view message, std::string_view signature, std::string_view publicKey);
/// For servers and tests. Any 32 random bytes are a private key; a key of another length gives nothing.
std::optional<std::string> signMessage(std::string_view message, std::string_view privateKey);
std::optional<std::string> publicKeyOf(std::string_view privateKey);

} // namespace veldrane::platform
