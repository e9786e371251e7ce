/*
 * Wraps OpenSSL's digests, random numbers and Ed25519 signatures in functions that take and return
 * bytes in strings, and adds hexadecimal, base64 and UUID text on top. The hexadecimal helpers
 * share one digest routine, and the UUID and the group hash are built from the same pieces. A
 * digest or random source that fails throws, whereas bad keys, signatures or base64 text are
 * reported through the return value. Keys and contexts are held by owning pointers, so they are
 * freed on every path.
 */
#include "platform/device/Digest.h"

#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <memory>
#include <stdexcept>

namespace veldrane::platform {
namespace {

constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::size_t kKeySize = 32;
constexpr std::size_t kSignatureSize = 64;

using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
using Context = std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)>;

const unsigned char* in(std::string_view bytes) {
    // An empty view may hold a null pointer, so a valid address is passed in its place.
    return reinterpret_cast<const unsigned char*>(bytes.empty() ? "" : bytes.data());
}

unsigned char* out(std::string& bytes) {
    return reinterpret_cast<unsigned char*>(bytes.data());
}

std::string toHex(std::string_view bytes) {
    constexpr std::string_view kDigits = "0123456789abcdef";
    std::string text;
    for (const char character : bytes) {
        // `char` may be signed; without the cast a byte such as 0xff would turn negative and the
        // shift would give a wrong index.
        const auto byte = static_cast<unsigned char>(character);
        text += kDigits[byte >> 4];
        text += kDigits[byte & 15];
    }
    return text;
}

std::string digest(const EVP_MD* algorithm, std::string_view bytes) {
    std::string result(static_cast<std::size_t>(EVP_MD_get_size(algorithm)), '\0');
    if (EVP_Digest(in(bytes), bytes.size(), out(result), nullptr, algorithm, nullptr) != 1)
        throw std::runtime_error("The system does not offer this digest");
    return result;
}

Key privateKeyFrom(std::string_view bytes) {
    return {EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, in(bytes), bytes.size()), EVP_PKEY_free};
}

/// A failure must not stay in the thread's error queue, where the TLS code would find it.
bool succeeded(bool outcome) {
    // The argument was evaluated before this body runs, so the OpenSSL calls are done and the
    // errors they left can be cleared.
    ERR_clear_error();
    return outcome;
}

} // namespace

std::string md5Hex(std::string_view bytes) {
    return toHex(digest(EVP_md5(), bytes));
}

std::string sha256Hex(std::string_view bytes) {
    return toHex(digest(EVP_sha256(), bytes));
}

std::string base64Encode(std::string_view bytes) {
    // Every started group of 3 bytes takes 4 characters, and `EVP_EncodeBlock` also writes a
    // terminating zero, hence the 1. For 4 bytes that is 6 / 3 * 4 + 1 = 9; the resize then cuts
    // the text to the 8 characters that the call reports.
    std::string text((bytes.size() + 2) / 3 * 4 + 1, '\0');
    text.resize(static_cast<std::size_t>(EVP_EncodeBlock(out(text), in(bytes), static_cast<int>(bytes.size()))));
    return text;
}

std::optional<std::string> base64Decode(std::string_view text) {
    std::string bytes;
    std::uint32_t bits = 0;
    int bitCount = 0;
    int padding = 0;
    for (const char character : text) {
        if (std::string_view(" \t\r\n").find(character) != std::string_view::npos)
            continue;
        if (character == '=') {
            ++padding;
            continue;
        }
        const auto digit = kBase64Alphabet.find(character);
        // Once padding has begun, only more padding or white space may follow.
        if (digit == std::string_view::npos || padding > 0)
            return std::nullopt;
        // Each character adds 6 bits, and a byte is taken from the top as soon as 8 are there.
        // Older bits that shift out of the 32 have already been written.
        bits = bits << 6 | static_cast<std::uint32_t>(digit);
        bitCount += 6;
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes += static_cast<char>(bits >> bitCount & 0xff);
        }
    }
    // The bits left over tell how the text ended: 0 after a full group, 4 after two characters, 2
    // after three, and 6 after a lone character, which cannot make a byte. Halving gives the most
    // padding allowed, so "TQ==" leaves 4 and may have 2, while "TWE=" leaves 2 and may have 1.
    const bool endsMidByte = bitCount == 6;
    if (endsMidByte || padding > bitCount / 2)
        return std::nullopt;
    return bytes;
}

std::string randomBytes(std::size_t count) {
    std::string bytes(count, '\0');
    if (RAND_bytes(out(bytes), static_cast<int>(count)) != 1)
        throw std::runtime_error("The system has no source of randomness");
    return bytes;
}

std::string makeUuid() {
    std::string bytes = randomBytes(16);
    // The high half of byte 6 holds the version, 4, and the top two bits of byte 8 hold the
    // variant, binary 10. The other 122 bits stay random.
    bytes[6] = static_cast<char>((bytes[6] & 0x0f) | 0x40);
    bytes[8] = static_cast<char>((bytes[8] & 0x3f) | 0x80);
    std::string text = toHex(bytes);
    // Going from the back keeps the earlier positions valid, as each insertion shifts only what
    // follows it. The 32 digits become groups of 8, 4, 4, 4 and 12.
    for (const std::size_t position : {20U, 16U, 12U, 8U})
        text.insert(position, 1, '-');
    return text;
}

std::uint32_t hashForRandom(std::int64_t value, std::int64_t a, std::int64_t b, std::int64_t c) {
    std::string text;
    // The comma after each number keeps 1, 23 apart from 12, 3. Changing this text or the order of
    // the numbers would move players to other groups.
    for (const std::int64_t number : {value, a, b, c})
        text += std::to_string(number) + ",";
    // Eight hexadecimal digits are exactly 32 bits, so the cast loses nothing.
    return static_cast<std::uint32_t>(std::stoul(sha256Hex(text).substr(0, 8), nullptr, 16));
}

bool verifySignature(std::string_view message, std::string_view signature, std::string_view publicKey) {
    const Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, in(publicKey), publicKey.size()),
                  EVP_PKEY_free);
    const Context context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    // The chain stops at the first failure, so a key that OpenSSL rejected, which is null, is
    // never used. Ed25519 hashes the message itself, which is why no digest is named.
    return succeeded(key && context && EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
                     EVP_DigestVerify(context.get(), in(signature), signature.size(), in(message), message.size()) ==
                         1);
}

std::optional<std::string> signMessage(std::string_view message, std::string_view privateKey) {
    const Key key = privateKeyFrom(privateKey);
    const Context context(EVP_MD_CTX_new(), EVP_MD_CTX_free);
    std::string signature(kSignatureSize, '\0');
    // Goes in as the room available and comes back as the length written.
    std::size_t size = signature.size();
    if (!succeeded(key && context && EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) == 1 &&
                   EVP_DigestSign(context.get(), out(signature), &size, in(message), message.size()) == 1)) {
        return std::nullopt;
    }
    return signature;
}

std::optional<std::string> publicKeyOf(std::string_view privateKey) {
    const Key key = privateKeyFrom(privateKey);
    std::string publicKey(kKeySize, '\0');
    std::size_t size = publicKey.size();
    if (!succeeded(key && EVP_PKEY_get_raw_public_key(key.get(), out(publicKey), &size) == 1))
        return std::nullopt;
    return publicKey;
}

} // namespace veldrane::platform
