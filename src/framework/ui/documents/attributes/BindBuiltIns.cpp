/*
 * Implements the built-in attributes as handlers that take a bind site and answer whether binding
 * goes on to the element's children. Values flow from the scope to the element through _bindAny,
 * while events flow the other way and run parsed actions or expressions in an event scope. Clicks
 * and long presses share one slot of element data, which is how a long press cancels the click
 * that ends it. Handlers that parse their own text log a failure and still let the children be
 * bound.
 */
#include "base/Errors.h"
#include "base/Log.h"
#include "framework/data/Watcher.h"
#include "framework/ui/documents/attributes/Attributes.h"
#include "framework/ui/documents/binding/BindingRegistry.h"
#include "framework/ui/documents/expressions/Iteration.h"
#include "framework/ui/documents/scripts/DocumentScopes.h"
#include "platform/app/SystemTime.h"

namespace veldrane {

namespace {

using Result = RMLBinding::HandlerResult;

// Element data written by qd-longpress and read by qd-click on the same element.
constexpr Key kLongPressInfo = "long_press_info"_k;
// In the units of systemTime().
constexpr double kClickSuppressionTime = 0.5;

struct LongPress final : Object {
    explicit LongPress(const rml::Event& event)
        : mouse_x(event.GetParameter("mouse_x").integer()), mouse_y(event.GetParameter("mouse_y").integer()) {}

    /// Whether the click comes from the lifting of the finger that pressed.
    bool swallows(const rml::Event& click) const {
        // The click is measured by building a second LongPress from it. Both coordinates must
        // match exactly and the limit itself is outside: a press noted at 10.0 swallows a click at
        // 10.4, but not one at 10.5.
        const LongPress now(click);
        return now.mouse_x == mouse_x && now.mouse_y == mouse_y && clock + kClickSuppressionTime > now.clock;
    }

    int mouse_x, mouse_y;
    // Read when the object is built, not taken from the event.
    double clock = systemTime();
};

// Gives null after logging, so callers must check the result before they capture it.
Ref<BindingActions> parseActions(const BindSite& site, std::string_view complaint) {
    Ref<BindingActions> actions = BindingActions::Parse(site.value);
    if (!actions)
        log::error(complaint, site.value);
    return actions;
}

Result bindValue(const BindSite& site) {
    site.binding->_bindAny(site, site.binding->_getBindValueFunc(site.element));
    return RMLBinding::BIND_CHILDREN;
}

Result bindProperties(const BindSite& site) {
    // Runs for each new value and only sets the names it finds, so a property missing from a later
    // value keeps its last setting.
    site.binding->_bindAny(site, [element = site.element](const Value& properties) {
        const Ref<Watcher> observable = watcherOf(properties);
        for (const auto& [name, value] : observable ? observable->fields() : properties.fields())
            element->SetProperty(name, value.toString());
    });
    return RMLBinding::BIND_CHILDREN;
}

Result bindClick(const BindSite& site) {
    const Ref<BindingActions> actions = parseActions(site, "Unable to bind qd-click with %s");
    if (!actions)
        return RMLBinding::BIND_CHILDREN;
    const auto onClick = [site, actions](rml::Event& click) {
        const Ref<LongPress> press = site.binding->getElementData(site.element, kLongPressInfo).as<LongPress>();
        // The note is cleared before it is judged, so one long press can swallow one click at
        // most.
        site.binding->setElementData(site.element, kLongPressInfo, {});
        if (!press || !press->swallows(click))
            actions->run(*eventScope(site.element, click, site.scope));
    };
    site.binding->keepWhileBound(site.element, site.element->AddEventListener("click", onClick));
    return RMLBinding::BIND_CHILDREN;
}

Result bindLongPress(const BindSite& site) {
    const Ref<BindingExpression> expression = parseOrComplain(site, "Unable to bind qd-longpress with %s");
    if (!expression)
        return RMLBinding::BIND_CHILDREN;
    const auto onLongPress = [site, expression](rml::Event& press) {
        expression->evaluate(*eventScope(site.element, press, site.scope));
        // Noted after the expression has run, so the time it takes does not use up the suppression
        // time.
        site.binding->setElementData(site.element, kLongPressInfo, make<LongPress>(press));
    };
    // The click of a new touch is never the long press's own.
    const auto onTouch = [site](rml::Event&) { site.binding->setElementData(site.element, kLongPressInfo, {}); };
    site.binding->keepWhileBound(site.element,
                                 site.element->AddEventListener("longpress", onLongPress, rml::Phase::Capture));
    site.binding->keepWhileBound(site.element,
                                 site.element->AddEventListener("mousedown", onTouch, rml::Phase::Capture));
    return RMLBinding::BIND_CHILDREN;
}

// The site is taken by value because its scope is replaced for this attribute alone.
Result bindCustom(BindSite site) {
    // Built before the scope is replaced, so "scope" here is the outer one, without "bind_info".
    const Value info{
        {"bind", site.binding}, {"elem", site.element}, {"scope", site.scope}, {"template_elem", site.templateElement}};
    site.scope = make<Scope>(Value{{"bind_info", info}}, site.scope);
    // A falsy result stores nothing, and an object kept earlier stays in place.
    const auto keep = [site](const Value& object) {
        if (object)
            site.binding->setCustomObject(site.element, object);
    };
    protect([&] { site.binding->_bindAny(site, keep); });
    return RMLBinding::IGNORE_CHILDREN;
}

Result bindCustomUnbind(const BindSite& site) {
    const Ref<BindingActions> actions = parseActions(site, "Not a valid binding: %s");
    if (!actions)
        return RMLBinding::BIND_CHILDREN;
    const auto onUnbind = [site, actions] {
        // Looked up at unbind time, so "obj" is found whichever of the two custom attributes was
        // handled first.
        const Value names{{"elem", site.element}, {"obj", site.binding->getCustomObject(site.element)}};
        actions->run(*make<Scope>(names, site.scope));
    };
    site.binding->addElementUnbindListener(site.element, onUnbind).keep();
    return RMLBinding::BIND_CHILDREN;
}

} // namespace

void BindBuiltIns::Register() {
    BindingRegistry& registry = BindingRegistry::GetInstance();
    registry.addBuiltIn("qd-bind", bindValue);
    registry.addBuiltIn("qd-prop", bindProperties);
    registry.addBuiltIn("qd-click", bindClick);
    registry.addBuiltIn("qd-longpress", bindLongPress);
    registry.addBuiltIn("qd-custom-bind", bindCustom);
    registry.addBuiltIn("qd-custom-unbind", bindCustomUnbind);
}

} // namespace veldrane
