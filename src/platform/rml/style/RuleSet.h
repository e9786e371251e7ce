#pragma once

#include "platform/rml/style/Properties.h"
#include "platform/rml/style/Selector.h"

#include <map>
#include <memory>
#include <set>
#include <unordered_map>

namespace veldrane::rml {

struct Keyframe {
    /// From 0 to 1.
    double offset = 0;
    Declarations declarations;
};
/// In the order of their offsets.
using Keyframes = std::vector<Keyframe>;

/// The rules of one style text, indexed by what they demand of their element.
class RuleSet {
public:
    struct Rule {
        Selector selector;
        std::shared_ptr<const Declarations> declarations;
    };

    void add(Rule rule);
    void addKeyframes(std::string name, Keyframes keyframes) { _keyframes[std::move(name)] = std::move(keyframes); }

    /// Appends the rules that match, in the order in which they were added.
    void collect(const Element& element, std::vector<const Rule*>& matches) const;
    const Keyframes* findKeyframes(std::string_view name) const;
    /// Whether some rule asks an ancestor for that class or id, or for ":" any pseudo-class.
    bool asksAncestorsFor(std::string_view name) const { return _ancestorNames.contains(name); }
    bool hasPseudoClasses() const { return _hasPseudoClasses; }

private:
    using Index = std::unordered_map<std::string, std::vector<std::size_t>>;

    std::vector<Rule> _rules;
    /// Rules that name no tag stand under the empty one.
    Index _byId, _byClass, _byTag;
    std::set<std::string, std::less<>> _ancestorNames;
    std::map<std::string, Keyframes, std::less<>> _keyframes;
    bool _hasPseudoClasses = false;
};

} // namespace veldrane::rml
