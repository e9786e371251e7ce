/*
 * Implements the attributes that switch an element's state or content by a value of the scope.
 * Showing and hiding go through setKeptClass, which sets the class and leaves a note of it in the
 * element data. The busy state puts up and takes down a spinner. The handlers for conditional
 * children and inner markup bind the children themselves, so they tell the binding to leave them
 * alone.
 */
#include "framework/ui/documents/RocketUtils.h"
#include "framework/ui/documents/attributes/Attributes.h"
#include "framework/ui/documents/binding/BindingRegistry.h"

namespace veldrane {

namespace {

using Result = RMLBinding::HandlerResult;

/// Also notes the class where a bound "class" attribute finds it.
void setKeptClass(const BindSite& site, Key note, std::string_view name, bool on) {
    // The leading space lets the note be appended to other class names: "invisible" is kept as "
    // invisible", and switching off leaves an empty text.
    site.binding->setElementData(site.element, note, on ? " " + std::string(name) : "");
    site.element->SetClass(name, on);
}

// Shared by qd-show and qd-bind-if, so with both on one element the later update decides.
// Visibility has a note of its own.
void setShown(const BindSite& site, bool shown) {
    setKeptClass(site, RMLBinding::EXTRA_CLASS, rml::Element::kHideClass, !shown);
}

Result bindBusy(const BindSite& site) {
    const Ref<BindingExpression> condition = parseOrComplain(site, "Not a valid qd-busy binding: %s");
    if (!condition)
        return RMLBinding::BIND_CHILDREN;
    // Connected for as long as this attribute has a spinner up.
    const auto hideOnUnbind = std::make_shared<Connection>();
    // Copies of this function share the one connection through the pointer.
    const auto update = [site, condition, hideOnUnbind] {
        const bool busy = condition->evaluate(*site.scope).truthy();
        // Acts only on a real change: a condition going from 1 to 2 stays truthy and does not put
        // up a second spinner.
        if (busy == hideOnUnbind->connected())
            return;
        if (busy) {
            showLoadingSpinner(site.element);
            *hideOnUnbind = site.binding->addElementUnbindListener(
                site.element, [element = site.element, hideOnUnbind] { hideLoadingSpinner(element); });
        } else {
            hideLoadingSpinner(site.element);
            // The spinner is already down, so the unbind must not hide it again.
            site.binding->removeElementUnbindListener(*hideOnUnbind);
        }
    };
    // Sets the first state, since the listeners only report later changes.
    update();
    site.binding->_handleListeners(site, {condition}, update);
    return RMLBinding::BIND_CHILDREN;
}

Result bindVisible(const BindSite& site) {
    site.binding->_bindAny(
        site, [site](const Value& visible) { setKeptClass(site, RMLBinding::INVISIBLE_CLASS, "invisible", !visible); });
    return RMLBinding::BIND_CHILDREN;
}

Result bindShow(const BindSite& site) {
    site.binding->_bindAny(site, [site](const Value& shown) { setShown(site, shown.truthy()); });
    return RMLBinding::BIND_CHILDREN;
}

Result bindIf(const BindSite& site) {
    site.binding->_bindAny(site, [site](const Value& holds) {
        setShown(site, holds.truthy());
        if (holds)
            site.binding->bindChildren(site.element, site.scope, site.templateElement);
        else
            site.binding->unbindChildren(site.element, true);
    });
    return RMLBinding::IGNORE_CHILDREN;
}

/// Only a value that is `Markup` counts as markup; a text is escaped.
Result bindInnerRml(const BindSite& site) {
    // The old children are unbound before they are removed, and the new ones must be in the
    // element before they can be bound. A falsy value leaves the element empty.
    const bool bound = site.binding->_bindAny(site, [site](const Value& rml) {
        site.binding->unbindChildren(site.element, true);
        site.element->RemoveAllChildren();
        site.element->AppendChildFromRML(rml ? Markup::fromValue(rml) : Markup());
        site.binding->bindChildren(site.element, site.scope);
    });
    // Without a binding the element keeps its own children, which are then bound as usual.
    return bound ? RMLBinding::IGNORE_CHILDREN : RMLBinding::BIND_CHILDREN;
}

} // namespace

void BindBusy::Register() {
    RMLBinding::AddTagHandler(RMLBinding::kAnyTag, "qd-busy", bindBusy);
}

void BindVisible::Register() {
    RMLBinding::AddTagHandler(RMLBinding::kAnyTag, "qd-visible", bindVisible);
}

void BindShow::Register() {
    RMLBinding::AddTagHandler(RMLBinding::kAnyTag, "qd-show", bindShow);
}

void BindIf::Register() {
    RMLBinding::AddTagHandler(RMLBinding::kAnyTag, "qd-bind-if", bindIf);
    RMLBinding::IgnoreBindChildrenOnAttr("qd-bind-if");
}

void BindInnerRml::Register() {
    RMLBinding::AddTagHandler(RMLBinding::kAnyTag, "qd-inner-rml", bindInnerRml);
}

} // namespace veldrane
