/*
 * Builds the declaration behind each tag. Most functions pass Binder::Of a binding type, a text
 * naming the tag and the binding's own arguments, while those for composition and tables make
 * special binders directly. Names that arrive as string views are copied into strings, since the
 * declaration can outlive the caller's buffer.
 */
#include "framework/ui/views/MVC.h"

#include "base/Strings.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/views/core/Binder.h"
#include "framework/ui/views/core/ExportBinding.h"
#include "framework/ui/views/kinds/AnimationBindings.h"
#include "framework/ui/views/kinds/AttributeBinding.h"
#include "framework/ui/views/kinds/BoundsBinding.h"
#include "framework/ui/views/kinds/InteractionBindings.h"
#include "framework/ui/views/kinds/PropertyBinding.h"
#include "framework/ui/views/kinds/StyleBinding.h"
#include "framework/ui/views/kinds/TextBinding.h"
#include "framework/ui/views/tables/FeedBinding.h"
#include "framework/ui/views/tables/RepeatBinding.h"

namespace veldrane::MVC {

ViewDeclaration TEXT() {
    return Binder::Of<TextBinding>("TEXT");
}

ViewDeclaration IMAGE() {
    return Binder::Of<ImageBinding>("IMAGE");
}

ViewDeclaration VIDEO() {
    return Binder::Of<VideoBinding>("VIDEO");
}

ViewDeclaration ATTRIBUTE(std::string_view name) {
    return Binder::Of<AttributeBinding>("ATTRIBUTE", std::string(name));
}

ViewDeclaration VISIBLE() {
    return Binder::Of<VisibleBinding>("VISIBLE");
}

// The class name becomes part of the tag's text: "open" gives "STATE.open".
ViewDeclaration STATE(std::string_view name) {
    const std::string state(name);
    return Binder::Of<StateBinding>("STATE." + state, state);
}

// The list is copied, as its elements live no longer than the call. The names "a" and "b" give the
// text "STATE(a, b)".
ViewDeclaration STATE(std::initializer_list<std::string_view> names) {
    const std::vector<std::string> states(names.begin(), names.end());
    return Binder::Of<ExclusiveStateBinding>("STATE(" + strings::join(states, ", ") + ")", states);
}

ViewDeclaration STYLE() {
    return Binder::Of<StyleBinding>("STYLE", "style");
}

// A name with dashes gets two binders that act on the same dashed style property, each told of the
// other's spelling: "font-size" is reachable as "font-size" and "font_size". The second spelling
// is derived only from dashes, so passing "font_size" gives a single binder under that name.
ViewDeclaration PROPERTY(std::string_view name) {
    const std::string dashed(name);
    const std::string underscored = strings::replaceAll(name, "-", "_");
    if (dashed == underscored)
        return Binder::Of<PropertyBinding>("PROPERTY", dashed);
    return {
        Binder::Of<PropertyBinding>("PROPERTY", dashed, dashed, std::vector{underscored}),
        Binder::Of<PropertyBinding>("PROPERTY", underscored, dashed, std::vector{dashed}),
    };
}

ViewDeclaration PERCENT_PROPERTY(std::string_view name) {
    return Binder::Of<PercentPropertyBinding>("PERCENT_PROPERTY", std::string(name));
}

ViewDeclaration BOUNDS() {
    return Binder::Of<BoundsBinding>("BOUNDS");
}

ViewDeclaration HSB() {
    return Binder::Of<HSBBinding>("");
}

ViewDeclaration ANIMATE() {
    return Binder::Of<AnimateBinding>("ANIMATE");
}

ViewDeclaration ANIMATION() {
    return Binder::Of<AnimationBinding>("ANIMATION");
}

ViewDeclaration PARTICLES() {
    return Binder::Of<ParticleEffectBinding>("PARTICLES");
}

ViewDeclaration BUSY() {
    return Binder::Of<BusyBinding>("BUSY");
}

ViewDeclaration FOCUS() {
    return Binder::Of<FocusBinding>("FOCUS");
}

ViewDeclaration HORIZONTAL_PAGE() {
    return Binder::Of<HorizontalPageBinding>("HORIZONTAL_PAGE");
}

ViewDeclaration OPTIONAL() {
    return make<OptionalBinder>();
}

// An empty parent name falls back to the child's, so "text" alone gives "EXPORT('text','text')".
ViewDeclaration EXPORT(std::string_view childName, std::string_view parentName) {
    const std::string child(childName);
    const std::string parent(parentName.empty() ? childName : parentName);
    return Binder::Of<ExportBinding>("EXPORT('" + child + "','" + parent + "')", child, parent);
}

ViewDeclaration VIEW(const char* viewName) {
    return make<SubviewBinder>(viewName);
}

// Defines a view from the declaration on the spot and wraps it in the same binder that the other
// overload makes from a name.
ViewDeclaration VIEW(ViewDeclaration declaration) {
    return make<SubviewBinder>(MVCView::Define(std::move(declaration)));
}

// Shared by TABLE and TABLE_BETA, which differ here only in the flag. The order of the cells
// matters, because templates are numbered by it.
ViewDeclaration TableOf(std::vector<ViewDeclaration> cells, bool isBeta) {
    return make<TableBinder>(isBeta, CellTemplates::Numbered(std::move(cells)));
}

ViewDeclaration REPEAT(ViewDeclaration cell) {
    return Binder::Of<RepeatBinding>("REPEAT", std::move(cell));
}

ViewDeclaration FEED() {
    return Binder::Of<FeedBinding>("FEED");
}

} // namespace veldrane::MVC
