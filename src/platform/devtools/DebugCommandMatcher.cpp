/*
 * Keeps named patterns in the order they were added and returns the first that covers a given
 * text, along with its captured groups. Each pattern is compiled on its first test, and the
 * outcome, good or bad, is kept in its entry.
 */
#include "platform/devtools/DebugCommandMatcher.h"

#include "base/Log.h"

#include <algorithm>
#include <regex>

namespace veldrane::platform {

struct DebugCommandMatcher::Entry {
    std::string name;
    std::string pattern;
    std::optional<std::regex> compiled;
    bool broken = false;

    bool compile() {
        // `broken` remembers a failure, so the pattern is neither compiled nor logged again at
        // each match.
        if (compiled || broken)
            return compiled.has_value();
        try {
            compiled.emplace(pattern, std::regex::ECMAScript);
        } catch (const std::regex_error& error) {
            broken = true;
            log::error("Debug command '%s' has a pattern that does not compile: %s", name, error.what());
        }
        return compiled.has_value();
    }
};

DebugCommandMatcher::DebugCommandMatcher() = default;
DebugCommandMatcher::~DebugCommandMatcher() = default;

bool DebugCommandMatcher::add(std::string name, std::string pattern) {
    // The first pattern keeps the name. To replace it, call `remove` first; the new one then goes
    // to the end of the order.
    if (std::ranges::any_of(_entries, [&](const auto& entry) { return entry->name == name; }))
        return false;
    _entries.push_back(std::make_unique<Entry>(Entry{.name = std::move(name), .pattern = std::move(pattern)}));
    return true;
}

void DebugCommandMatcher::remove(const std::string& name) {
    std::erase_if(_entries, [&](const auto& entry) { return entry->name == name; });
}

std::optional<DebugCommandMatcher::Match> DebugCommandMatcher::match(const std::string& text) {
    // Checked before the loop, so an overlong text compiles nothing. 1024 characters are still
    // tested, 1025 are not.
    if (text.size() > kMaxTextLength) {
        log::warning("A debug command of %s characters is too long to be matched", text.size());
        return std::nullopt;
    }
    for (const auto& entry : _entries) {
        std::smatch found;
        if (!entry->compile() || !std::regex_match(text, found, *entry->compiled))
            continue;
        Match result{.name = entry->name, .captures = {}};
        // Group 0 is the whole text and is left out. The pattern `give (\w+)( \d+)?` on "give
        // gold" yields "gold" and an empty optional, so positions stay fixed even when a group is
        // unused.
        for (std::size_t group = 1; group < found.size(); ++group)
            result.captures.push_back(found[group].matched ? std::optional(found[group].str()) : std::nullopt);
        return result;
    }
    return std::nullopt;
}

} // namespace veldrane::platform
