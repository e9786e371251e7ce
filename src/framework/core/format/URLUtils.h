#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace veldrane::URLUtils {

using Parameters = std::map<std::string, std::string, std::less<>>;

struct ParsedURL {
    /// With its colon: "https:".
    std::optional<std::string> scheme;
    /// These three are absent together, when nothing stands before the first "/" or "?".
    std::optional<std::string> host;
    std::optional<std::string> path;
    std::optional<std::string> query;
    /// Not decoded.
    Parameters query_parts;
};

/// Accepts incomplete URLs and never fails.
ParsedURL parseURL(std::string_view url);

/// Form encoding, as the game server reads and writes it.
std::string encode(std::string_view text);
std::string decode(std::string_view text);

/// Splits "a=1&b=2" and decodes the values.
Parameters split_components(std::string_view text);

/// Takes web addresses and words that look like domains out of text that a player wrote.
std::string censor(std::string_view text);

} // namespace veldrane::URLUtils
