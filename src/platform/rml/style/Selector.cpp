#include "platform/rml/style/Selector.h"

#include "base/Strings.h"
#include "platform/rml/ElementState.h"
#include "platform/rml/style/Tokens.h"

namespace veldrane::rml {

namespace {

constexpr std::size_t kMaxSelectorLength = 1024;

std::string takeName(std::string_view& text) {
    const auto isNameCharacter = [](unsigned char c) { return std::isalnum(c) || c == '-' || c == '_' || c >= 0x80; };
    const std::string name(text.begin(), std::ranges::find_if_not(text, isNameCharacter));
    text.remove_prefix(name.size());
    return name;
}

std::uint8_t pseudoClassNamed(std::string_view name) {
    return name == "hover" ? kHover : name == "active" ? kActive : name == "focus" ? kFocus : 0;
}

bool readStep(std::string_view text, Selector::Step& step, int& specificity) {
    constexpr int kIdWeight = 1 << 20, kClassWeight = 1 << 10;

    if (text.starts_with('*'))
        text.remove_prefix(1);
    else
        step.tag = strings::lower(takeName(text));
    specificity += step.tag.empty() ? 0 : 1;

    while (!text.empty()) {
        const char mark = text.front();
        text.remove_prefix(1);
        std::string name = takeName(text);
        if (name.empty())
            return false;
        if (mark == '#')
            step.id = std::move(name);
        else if (mark == '.')
            step.classes.push_back(std::move(name));
        else if (mark == ':' && pseudoClassNamed(name))
            step.pseudoClasses |= pseudoClassNamed(name);
        else
            return false;
        specificity += mark == '#' ? kIdWeight : kClassWeight;
    }
    return true;
}

bool meets(const Element& element, const Selector::Step& step) {
    return (step.tag.empty() || step.tag == element.GetTagName()) && (step.id.empty() || step.id == element.GetId()) &&
           (step.pseudoClasses & ~element.state().style.pseudoClasses) == 0 &&
           std::ranges::all_of(step.classes, [&](const std::string& name) { return element.IsClassSet(name); });
}

} // namespace

std::optional<Selector> Selector::Parse(std::string_view text) {
    if (text.size() > kMaxSelectorLength)
        return std::nullopt;
    Selector selector;
    bool isChild = false;
    const std::string spaced = strings::replaceAll(text, ">", " > ");
    for (const std::string_view word : tokens::split(spaced)) {
        if (word == ">") {
            if (selector._steps.empty() || std::exchange(isChild, true))
                return std::nullopt;
            continue;
        }
        Step& step = selector._steps.emplace_back();
        step.isChild = std::exchange(isChild, false);
        if (!readStep(word, step, selector._specificity))
            return std::nullopt;
    }
    return selector._steps.empty() || isChild ? std::nullopt : std::optional(std::move(selector));
}

Selector::Match Selector::match(const Element& element, std::size_t index) const {
    if (!meets(element, _steps[index]))
        return Match::No;
    if (index == 0)
        return Match::Yes;
    for (const Element* ancestor = element.parent(); ancestor; ancestor = ancestor->parent()) {
        const Match result = match(*ancestor, index - 1);
        if (result != Match::No || _steps[index].isChild)
            return result;
    }
    return Match::Never;
}

} // namespace veldrane::rml
