#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// The lexical helpers that the markup and style readers share.
namespace veldrane::rml::tokens {

inline constexpr std::string_view kBlanks = " \t\r\n\f";

constexpr bool isBlank(char c) {
    return c == ' ' || c == '\n' || c == '\t' || c == '\r' || c == '\f';
}

/// The position of the first of `stops` that stands outside quotes and brackets, or the text's size.
size_t findOutside(std::string_view text, std::string_view stops, size_t from = 0);

/// The trimmed, non-empty parts between the separators that stand outside quotes and brackets.
std::vector<std::string_view> split(std::string_view text, std::string_view separators = kBlanks);

std::string_view unquoted(std::string_view text);

/// A number and whatever follows it, such as "px".
struct Quantity {
    double number = 0;
    std::string_view unit;
};
std::optional<Quantity> quantity(std::string_view text);

/// `name(arguments)`
struct Call {
    std::string name;
    std::vector<std::string_view> arguments;
};
std::optional<Call> call(std::string_view text);

} // namespace veldrane::rml::tokens
