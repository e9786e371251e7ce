#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane::ArgParse {

struct ParsedArgs {
    /// By letter, the argument of each occurrence; an empty text for an option that takes none.
    std::map<char, std::vector<std::string>> options;
    std::vector<std::string> positional;
};

/// The format lists the letters, each followed by ":" if it takes an argument, which may be attached ("-cfile") or be
/// the next word. Letters may be grouped, and "--" ends the options. An unknown letter or a missing argument is logged,
/// and the rest of that word is skipped.
ParsedArgs parseArgs(const std::vector<std::string>& arguments, std::string_view format);

} // namespace veldrane::ArgParse
