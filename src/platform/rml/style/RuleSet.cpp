#include "platform/rml/style/RuleSet.h"

#include "platform/rml/Element.h"

#include <algorithm>

namespace veldrane::rml {

void RuleSet::add(Rule rule) {
    const auto& steps = rule.selector.steps();
    const Selector::Step& last = steps.back();
    auto& bucket = !last.id.empty()        ? _byId[last.id]
                   : !last.classes.empty() ? _byClass[last.classes.back()]
                                           : _byTag[last.tag];
    bucket.push_back(_rules.size());

    for (const Selector::Step& step : std::span(steps).first(steps.size() - 1)) {
        _ancestorNames.insert(step.classes.begin(), step.classes.end());
        if (!step.id.empty())
            _ancestorNames.insert(step.id);
        if (step.pseudoClasses)
            _ancestorNames.insert(":");
    }
    _hasPseudoClasses = _hasPseudoClasses || last.pseudoClasses != 0 || asksAncestorsFor(":");
    _rules.push_back(std::move(rule));
}

void RuleSet::collect(const Element& element, std::vector<const Rule*>& matches) const {
    const auto first = std::ssize(matches);
    const auto search = [&](const Index& index, const std::string& key) {
        const auto bucket = index.find(key);
        if (bucket == index.end())
            return;
        for (const std::size_t position : bucket->second) {
            if (_rules[position].selector.matches(element))
                matches.push_back(&_rules[position]);
        }
    };
    search(_byTag, {});
    search(_byTag, element.GetTagName());
    search(_byId, element.GetId());
    for (const std::string& name : element.classes())
        search(_byClass, name);
    std::sort(matches.begin() + first, matches.end());
}

const Keyframes* RuleSet::findKeyframes(std::string_view name) const {
    const auto found = _keyframes.find(name);
    return found == _keyframes.end() ? nullptr : &found->second;
}

} // namespace veldrane::rml
