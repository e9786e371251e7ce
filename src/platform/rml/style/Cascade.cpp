/*
 * Turns matching rules and an element's own declarations into computed styles. Changes only leave
 * marks: invalidate() notes how much is stale and flags the ancestors, and update() later sends
 * one StylePass from the root down the flagged paths. Parents come before children, since a style
 * starts from the parent's finished one. The pass reports to layout and the animator what changed,
 * while find() and findLocal() answer for single declarations.
 */
#include "platform/rml/style/Cascade.h"

#include "base/Sort.h"
#include "platform/gfx/Window.h"
#include "platform/rml/animation/Animator.h"
#include "platform/rml/layout/Layout.h"
#include "platform/rml/markup/Library.h"
#include "platform/rml/style/RuleSet.h"

#include <array>

namespace veldrane::rml::cascade {

namespace {

using SharedStyle = std::shared_ptr<const ComputedStyle>;

/// Offers the element's declarations from the weakest to the strongest.
template <class Take> void forEachDeclaration(const ElementStyle& style, Take take) {
    const auto offer = [&](const Declarations& list, bool important) {
        for (const Declaration& declaration : list) {
            if (declaration.important == important)
                take(declaration);
        }
    };
    // Takers let a later declaration replace an earlier one, so this order is the cascade. An
    // important rule beats a plain local value, because the second round comes after all of the
    // first.
    for (const bool important : {false, true}) {
        for (const Declarations* rule : style.rules)
            offer(*rule, important);
        offer(style.local, important);
        offer(style.animated, important);
    }
}

bool isInherit(const Declaration& declaration) {
    return std::holds_alternative<Inherit>(declaration.value);
}

/// One walk over the dirty parts of a tree.
class StylePass {
public:
    explicit StylePass(Document* document)
        : _document(document), _sheet(document ? document->GetStyleSheet() : Ref<const StyleSheet>(make<StyleSheet>())),
          _defaults(Library::GetInstance().defaultRules()), _pointScale(gfx::Window::GetInstance().getPointScale()) {}

    void visit(Element& element, StyleDirt fromAbove) {
        ElementStyle& style = element.state().style;
        // Relies on StyleDirt growing from None over Values and Rules to SubtreeRules. The
        // stronger of the element's own mark and the one from above counts.
        const StyleDirt dirt = std::max(std::exchange(style.dirt, StyleDirt::None), fromAbove);
        if (dirt >= StyleDirt::Rules)
            matchRules(element);
        const bool inheritanceChanged = dirt != StyleDirt::None && recompute(element);

        // Changed text or ink makes the children recompute their values but not match rules again;
        // only SubtreeRules passes matching down.
        const StyleDirt forChildren = dirt == StyleDirt::SubtreeRules ? dirt
                                      : inheritanceChanged            ? StyleDirt::Values
                                                                      : StyleDirt::None;
        // The exchange stands first so that the flag is cleared even when the children are visited
        // anyway.
        if (!std::exchange(style.hasDirtyDescendant, false) && forChildren == StyleDirt::None)
            return;
        for (const Ref<Node>& node : element.nodes()) {
            if (Element* child = node.get()->asElement())
                visit(*child, forChildren);
        }
    }

private:
    void matchRules(Element& element) {
        ElementStyle& style = element.state().style;
        style.rules.clear();
        // Remembered so that update() notices a change of sheet. The reference also keeps the
        // sheet alive while "rules" points at its declarations.
        style.sheet = _sheet;
        _defaults.collect(element, _matches);
        // Taken before the sheet's matches are collected, so each group is sorted by itself and
        // any sheet rule beats a default one, whatever its specificity.
        takeMatches(style);
        for (const auto& part : _sheet->parts())
            part->collect(element, _matches);
        takeMatches(style);
    }

    void takeMatches(ElementStyle& style) {
        if (_matches.size() > 1)
            sortBy(_matches, [](const auto* rule) { return rule->selector.specificity(); });
        for (const RuleSet::Rule* rule : _matches)
            style.rules.push_back(rule->declarations.get());
        _matches.clear();
    }

    /// Returns whether the children inherit anything new.
    bool recompute(Element& element) {
        // The old style is held here for the comparisons below, as the element no longer keeps it.
        const SharedStyle before = std::exchange(element.state().style.computed, styleFor(element));
        const ComputedStyle& now = styleOf(element);
        if (_document)
            ++_document->documentState().styledCount;

        const bool textChanged = now.text != before->text;
        if (textChanged || now.box != before->box)
            layout::invalidateBox(element);
        // Becoming or ceasing to be a flex container changes how the children are laid out, though
        // their own styles may be the same.
        if (now.box.isFlex() != before->box.isFlex()) {
            for (const Ref<Element>& child : element.Children())
                layout::invalidateBox(*child);
        }
        if (now.animation.name != before->animation.name)
            Animator::Of(element).followStyle(now.animation.name);
        return textChanged || now.ink != before->ink;
    }

    SharedStyle styleFor(const Element& element) {
        const ElementStyle& style = element.state().style;
        if (!element.parent() || !style.local.empty() || !style.animated.empty())
            return compute(element);
        // Siblings that match the same rules share one style: a hundred plain list rows cost one
        // computation. The parent's address can serve as a key because its style is settled before
        // its children are visited. Local or animated values are not in the key, so such elements
        // are computed separately above.
        SharedStyle& shared = _shared[&styleOf(*element.parent())][style.rules];
        if (!shared)
            shared = compute(element);
        return shared;
    }

    SharedStyle compute(const Element& element) const {
        auto style = std::make_shared<ComputedStyle>();
        if (const Element* parent = element.parent()) {
            style->text = styleOf(*parent).text;
            style->ink = styleOf(*parent).ink;
        } else {
            // A root has nothing to inherit, so the default size is brought to pixels here: 14 at
            // a point scale of 2 gives 28.
            style->text.size *= _pointScale;
        }
        style->units = {_pointScale, style->text.size};

        // One slot per property, indexed by its place in allProperties(). The last declaration
        // offered takes the slot, and the winners are then applied in table order, not in the
        // order written.
        std::array<const Declaration*, kMaxProperties> winners{};
        forEachDeclaration(element.state().style, [&](const Declaration& declaration) {
            if (declaration.property)
                winners[static_cast<std::size_t>(declaration.property - allProperties().data())] = &declaration;
        });
        for (const Declaration* winner : winners) {
            if (winner && isInherit(*winner))
                winner = winner->property->inherited ? nullptr : find(element, winner->name);
            if (winner)
                winner->property->apply(*style, winner->value);
        }
        return style;
    }

    Document* _document;
    Ref<const StyleSheet> _sheet;
    const RuleSet& _defaults;
    double _pointScale;
    std::vector<const RuleSet::Rule*> _matches;
    std::unordered_map<const ComputedStyle*, std::map<std::vector<const Declarations*>, SharedStyle>> _shared;
};

} // namespace

void invalidate(Element& element, StyleDirt dirt) {
    ElementStyle& style = element.state().style;
    style.dirt = std::max(style.dirt, dirt);
    for (Element* ancestor = element.parent(); ancestor; ancestor = ancestor->parent()) {
        // A flagged ancestor has all of its own ancestors flagged already, so the climb can stop.
        if (std::exchange(ancestor->state().style.hasDirtyDescendant, true))
            break;
    }
}

void invalidateForName(Element& element, std::string_view name) {
    const Ref<const StyleSheet>& sheet = element.state().style.sheet;
    // With a selector like ".open .item", gaining "open" can change the match of any descendant,
    // so the whole subtree is matched again. If no selector asks ancestors for the name, the
    // element alone is enough.
    const bool reachesDown =
        sheet && std::ranges::any_of(sheet->parts(), [&](const auto& part) { return part->asksAncestorsFor(name); });
    invalidate(element, reachesDown ? StyleDirt::SubtreeRules : StyleDirt::Rules);
}

void setPseudoClass(Element& element, PseudoClass pseudoClass, bool on) {
    std::uint8_t& set = element.state().style.pseudoClasses;
    if (((set & pseudoClass) != 0) == on)
        return;
    // The bit is known to differ from "on", so flipping it sets it right.
    set ^= pseudoClass;
    const Ref<const StyleSheet>& sheet = element.state().style.sheet;
    if (sheet && std::ranges::any_of(sheet->parts(), &RuleSet::hasPseudoClasses))
        invalidateForName(element, ":");
}

void update(Element& element) {
    Element* root = &element;
    while (root->parent())
        root = root->parent();
    ElementStyle& style = root->state().style;
    Document* document = root->owner();
    // Also true before the first pass, when no sheet has been remembered.
    if (document && style.sheet != document->GetStyleSheet())
        style.dirt = StyleDirt::SubtreeRules;
    if (style.dirt != StyleDirt::None || style.hasDirtyDescendant)
        StylePass(document).visit(*root, StyleDirt::None);
}

const Declaration* findLocal(const Element& element, std::string_view name) {
    const Declaration* winner = nullptr;
    forEachDeclaration(element.state().style, [&](const Declaration& declaration) {
        if (declaration.name == name)
            winner = &declaration;
    });
    return winner;
}

const Declaration* find(const Element& element, std::string_view name) {
    const Property* property = findProperty(name);
    for (const Element* current = &element; current; current = current->parent()) {
        const Declaration* local = findLocal(*current, name);
        // Goes up for an explicit "inherit", or when nothing is declared and the property inherits
        // by itself. Names without a known property stop at the first element that lacks them.
        if (local ? !isInherit(*local) : !property || !property->inherited)
            return local;
    }
    return nullptr;
}

gfx::Typeface fontOf(const ComputedStyle& style) {
    return gfx::Typeface(style.text.family, style.text.size, {.bold = style.text.bold, .italic = style.text.italic});
}

double lineHeightOf(const ComputedStyle& style, const gfx::Typeface& font) {
    const LineHeight& lineHeight = style.text.lineHeight;
    if (lineHeight.isNormal)
        return font.lineHeight();
    // A factor of 1.5 at font size 20 gives 30; negative results become 0.
    return std::clamp(lineHeight.px + lineHeight.factor * style.text.size, 0.0, kMaxLength);
}

} // namespace veldrane::rml::cascade
