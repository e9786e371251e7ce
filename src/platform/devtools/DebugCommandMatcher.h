#pragma once

#include "base/Runtime.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace veldrane::platform {

/// Tests typed text against the patterns of the developer commands. A pattern is compiled the first time text is
/// tested against it, so that registering costs nothing at start.
class DebugCommandMatcher final : public Singleton<DebugCommandMatcher> {
public:
    struct Match {
        std::string name;
        /// One per group of the pattern, in order; empty where the group took part in no match.
        std::vector<std::optional<std::string>> captures;
    };

    DebugCommandMatcher();
    ~DebugCommandMatcher();

    /// The pattern is an ECMAScript regular expression that must cover the whole text. False when the name is taken.
    bool add(std::string name, std::string pattern);
    void remove(const std::string& name);
    /// Matching takes stack in proportion to the text, so a longer text fits nothing.
    static constexpr std::size_t kMaxTextLength = 1024;

    /// The first command, in the order of adding, whose pattern covers the whole text; letter case counts. A pattern
    /// that does not compile is logged once and fits nothing.
    std::optional<Match> match(const std::string& text);

    std::size_t size() const { return _entries.size(); }

private:
    struct Entry;
    std::vector<std::unique_ptr<Entry>> _entries;
};

} // namespace veldrane::platform
