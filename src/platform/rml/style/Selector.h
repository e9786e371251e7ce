#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane::rml {

class Element;

/// One selector of a rule, such as `#list > div.row:active span`.
class Selector {
public:
    /// The demands on one element.
    struct Step {
        std::string tag, id;
        std::vector<std::string> classes;
        std::uint8_t pseudoClasses = 0;
        /// Whether the step before must match the parent, and not just any ancestor.
        bool isChild = false;
    };

    static std::optional<Selector> Parse(std::string_view text);

    bool matches(const Element& element) const { return match(element, _steps.size() - 1) == Match::Yes; }
    int specificity() const { return _specificity; }
    const std::vector<Step>& steps() const { return _steps; }

private:
    /// `Never` says that no ancestor can do better, which keeps matching from backtracking.
    enum class Match { Yes, No, Never };

    Match match(const Element& element, std::size_t index) const;

    std::vector<Step> _steps;
    int _specificity = 0;
};

} // namespace veldrane::rml
