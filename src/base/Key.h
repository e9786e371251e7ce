/*
 * Pairs a borrowed text with its hash, so that lookups can compare numbers before they compare
 * characters. The text must outlive the Key.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace veldrane {

/// A borrowed field name with its hash. `"level"_k` hashes at compile time; any text converts at run time.
class Key {
public:
    constexpr Key(std::string_view text) : _text(text), _hash(Hash(text)) {}
    constexpr Key(const char* text) : Key(std::string_view(text)) {}
    Key(const std::string& text) : Key(std::string_view(text)) {}
    Key(std::nullptr_t) = delete;

    // The hash must be the one that `Hash` gives for the text: equality compares hashes too, so a
    // different one makes equal texts unequal.
    static constexpr Key Prehashed(std::string_view text, std::uint32_t hash) { return {text, hash, 0}; }

    constexpr std::string_view text() const { return _text; }
    constexpr std::uint32_t hash() const { return _hash; }
    constexpr bool operator==(const Key& other) const { return _hash == other._hash && _text == other._text; }

private:
    constexpr Key(std::string_view text, std::uint32_t hash, int) : _text(text), _hash(hash) {}

    static constexpr std::uint32_t Hash(std::string_view text) {
        std::uint32_t hash = 2166136261u;
        for (const char c : text)
            hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
        // Mixes the high bits into the low ones, which are all that a table with a power of two of
        // buckets looks at, such as the key cache of the JSON decoder.
        return hash ^ (hash >> 15);
    }

    std::string_view _text;
    std::uint32_t _hash;
};

consteval Key operator""_k(const char* text, std::size_t length) {
    return std::string_view(text, length);
}

} // namespace veldrane
