#include "framework/startup/launch/ArgParse.h"

#include "base/Log.h"

#include <span>

namespace veldrane::ArgParse {
namespace {

using Words = std::span<const std::string>;

const std::string& takeFirst(Words& words) {
    return std::exchange(words, words.subspan(1)).front();
}

void scanLetters(std::string_view letters, Words& following, std::string_view format, ParsedArgs& parsed) {
    while (!letters.empty()) {
        const char letter = letters.front();
        letters.remove_prefix(1);
        const std::size_t place = letter == ':' ? format.npos : format.find(letter);
        if (place == format.npos)
            return log::warning("Ignoring the unknown option -%s", letter);
        if (!format.substr(place + 1).starts_with(':')) {
            parsed.options[letter].emplace_back();
            continue;
        }
        if (letters.empty() && following.empty())
            return log::warning("Ignoring the option -%s, which lacks its argument", letter);
        parsed.options[letter].emplace_back(letters.empty() ? takeFirst(following) : letters);
        return;
    }
}

} // namespace

ParsedArgs parseArgs(const std::vector<std::string>& arguments, std::string_view format) {
    ParsedArgs parsed;
    Words words(arguments);
    while (!words.empty()) {
        const std::string_view word = takeFirst(words);
        if (word == "--")
            break;
        if (word.size() > 1 && word.starts_with('-'))
            scanLetters(word.substr(1), words, format, parsed);
        else
            parsed.positional.emplace_back(word);
    }
    parsed.positional.insert(parsed.positional.end(), words.begin(), words.end());
    return parsed;
}

} // namespace veldrane::ArgParse
