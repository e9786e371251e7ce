#pragma once

#include "platform/rml/Document.h"
#include "platform/rml/Hooks.h"
#include "platform/rml/Scroller.h"
#include "platform/rml/StyleSheet.h"
#include "platform/rml/layout/Box.h"
#include "platform/rml/style/Properties.h"

namespace veldrane::rml {

class Animator;
struct Painting;

/// Deeper trees are refused, since styling, layout and drawing all recurse.
inline constexpr int kMaxDepth = 96;

enum PseudoClass : std::uint8_t { kHover = 1, kActive = 2, kFocus = 4 };

/// How much of an element's style is out of date; each level includes those before it.
enum class StyleDirt : std::uint8_t { None, Values, Rules, SubtreeRules };

struct ElementStyle {
    /// Shared among elements that have the same rules and inheritance. Never null.
    std::shared_ptr<const ComputedStyle> computed;
    /// The matching rules, weakest first. They live in `sheet` or in the default sheet.
    std::vector<const Declarations*> rules;
    Ref<const StyleSheet> sheet;
    Declarations local;
    /// What keyframes of the sheet put over everything else.
    Declarations animated;
    std::uint8_t pseudoClasses = 0;
    StyleDirt dirt = StyleDirt::SubtreeRules;
    bool hasDirtyDescendant = false;
};

struct Marquee {
    double speed = 0;
    double travelled = 0;
};

/// The side of an element that only the engine sees.
struct ElementState {
    ElementState();
    ~ElementState();

    ElementStyle style;
    Box box;
    std::unique_ptr<Scroller> scroller;
    std::unique_ptr<Animator> animator;
    Ref<Picture> particles;
    std::optional<Marquee> marquee;
    bool wantsFrames = false;
    bool isHolder = false;
};

/// The side of a document that only the engine sees.
struct DocumentState {
    DocumentState();
    ~DocumentState();

    std::vector<Weak<Element>> advancing;
    /// Elements with listeners or fields, which the unload must reach even if they have left the tree.
    std::vector<Weak<Element>> holders;
    /// Boxes whose content has changed without a say in their size.
    std::vector<Weak<Element>> isolatedChanges;
    std::vector<Weak<Element>> resized;
    std::optional<PointF> offset;
    SizeF viewport;
    double pointScale = 0;
    /// The last painting of the document, shown again while nothing on it changes.
    std::unique_ptr<Painting> painting;
    /// Changes that may show although no style or layout follows from them, such as an attribute that an element
    /// draws from.
    std::size_t changeCount = 0;
    /// Running totals of the work done, for tests and figures.
    std::size_t styledCount = 0, laidOutCount = 0, paintedCount = 0;
};

/// Whether an attribute's text still holds a binding expression, as in "{{icon}}.png".
inline bool awaitsBinding(std::string_view text) {
    return text.find("{{") != std::string_view::npos;
}

inline const ComputedStyle& styleOf(const Element& element) {
    return *element.state().style.computed;
}

inline Box& boxOf(const Element& element) {
    return element.state().box;
}

} // namespace veldrane::rml
