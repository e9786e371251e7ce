#include "base/Strings.h"

#include "base/Value.h"

#include <algorithm>

#include <algorithm>

namespace veldrane::strings {

namespace {

std::string shiftLetters(std::string_view text, char fromA, char toA) {
    std::string result(text);
    for (char& c : result) {
        if (c >= fromA && c < fromA + 26)
            c = static_cast<char>(c - fromA + toA);
    }
    return result;
}

} // namespace

std::string_view trim(std::string_view text) {
    constexpr std::string_view kSpace = " \t\n\r\f\v";
    const std::size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos)
        return {};
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::vector<std::string> split(std::string_view text, std::string_view separator, EmptyParts empty) {
    std::vector<std::string> parts;
    while (true) {
        const std::size_t end = separator.empty() ? text.size() : std::min(text.find(separator), text.size());
        if (end > 0 || empty == EmptyParts::Keep)
            parts.emplace_back(text.substr(0, end));
        if (end == text.size())
            return parts;
        text.remove_prefix(end + separator.size());
    }
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string result;
    for (const std::string& part : parts) {
        if (&part != &parts.front())
            result += separator;
        result += part;
    }
    return result;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

std::string replaceAll(std::string_view text, std::string_view from, std::string_view to) {
    return join(split(text, from), to);
}

std::string interp(std::string_view text, const Value& values) {
    std::string result;
    while (true) {
        const std::size_t open = text.find("${");
        const std::size_t close = text.find('}', open);
        if (close == std::string_view::npos)
            return result += text;
        const Value value = values[text.substr(open + 2, close - open - 2)];
        result += text.substr(0, value.isPresent() ? open : close + 1);
        if (value.isPresent())
            result += value.toString();
        text.remove_prefix(close + 1);
    }
}

bool containsNonASCII(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c > 0x7F; });
}

std::string lower(std::string_view text) {
    return shiftLetters(text, 'A', 'a');
}

std::string upper(std::string_view text) {
    return shiftLetters(text, 'a', 'A');
}

} // namespace veldrane::strings
