/*
 * Settles which of the icons in a slot may show. Static records give each slot its candidates and
 * priorities, while a registry of weak references, keyed by icon name, tells which of them have a
 * view at present. Views enter it through initCityIcon and leave when they unbind; each such
 * change, and each time an icon shows or hides itself, runs Refresh over all slots. The manager's
 * verdict and the icon's own wish are two separate flags with a class each, so neither overwrites
 * the other.
 */
#include "game/cityscene/CitySceneIcon.h"

#include "base/Log.h"
#include "base/Sort.h"
#include "framework/ui/views/MVCView.h"
#include "platform/rml/Document.h"

namespace veldrane {

namespace {

struct Icons {
    // Weak, so the registry keeps no view alive; findView treats an expired entry like an unknown
    // name.
    std::map<std::string, Weak<CitySceneIconView>, std::less<>> views;
    std::map<const rml::Document*, Ref<ViewModel>> legacy_docs_to_views;
};

Ref<CitySceneIconView> findView(std::string_view name) {
    const auto& views = Runtime::get<Icons>().views;
    const auto found = views.find(name);
    return found != views.end() ? found->second.lock() : nullptr;
}

} // namespace

void CitySceneIconView::initCityIcon(std::string name) {
    _name = std::move(name);
    CitySceneIcon::AddIcon(*this);
}

void CitySceneIconView::set_manager_icon_hidden(bool hidden) {
    _hiddenByManager = hidden;
    applyClasses();
}

bool CitySceneIconView::isVisible() const {
    return model().hasImpl() && model().getImpl()->IsVisible();
}

void CitySceneIconView::onBind() {
    applyClasses();
    // The name is still empty when binding comes before initCityIcon, as in AddLegacyDoc. AddIcon
    // then does the refresh.
    if (!_name.empty())
        CitySceneIcon::Refresh();
}

void CitySceneIconView::onUnbind() {
    CitySceneIcon::RemoveIcon(*this);
}

void CitySceneIconView::setOwnVisibility(bool visible) {
    _hiddenByItself = !visible;
    applyClasses();
    CitySceneIcon::Refresh();
}

void CitySceneIconView::applyClasses() {
    // Without an element only the flags change, and onBind applies them later.
    if (const Ref<rml::Element> element = model().getImpl()) {
        element->SetClass("city_icon_hidden", _hiddenByItself);
        element->SetClass("manager_icon_hidden", _hiddenByManager);
    }
}

void CitySceneIcon::Refresh() {
    for (const auto& [slot, group] : GetSortedGroups())
        ShowTopIcon(group);
}

std::map<std::string, CitySceneIcon::Group> CitySceneIcon::GetSortedGroups() {
    std::map<std::string, Group> groups;
    for (const CitySceneIcon* icon : GetAll()) {
        // An icon without a slot joins no group, so the manager never hides it.
        if (const std::optional<std::string> slot = icon->slot_name())
            groups[*slot].push_back({icon->icon_name(), icon->priority()});
    }
    for (auto& [slot, group] : groups) {
        // The tutorial has the default priority 0. Put in front, it stays ahead of a record that
        // also has 0, because the sort is stable.
        group.insert(group.begin(), {std::string(TUTORIAL_NAME)});
        stableSort(group, [](const Entry& a, const Entry& b) { return a.priority < b.priority; });
    }
    return groups;
}

void CitySceneIcon::ShowTopIcon(const Group& group) {
    bool chosen = false;
    for (const Entry& entry : group) {
        const Ref<CitySceneIconView> view = findView(entry.icon_name);
        if (!view)
            continue;
        // Lifted before the check, so that the class left by an earlier pass cannot count against
        // the icon in isVisible.
        view->set_manager_icon_hidden(false);
        if (!chosen && view->isVisible())
            chosen = true;
        else
            view->set_manager_icon_hidden(true);
    }
}

void CitySceneIcon::AddIcon(CitySceneIconView& view) {
    const std::string& name = view.city_icon_name();
    if (findView(name))
        log::error("pre-existing icon name with \"%s\" detected. icon names must be unique", name);
    Runtime::get<Icons>().views[name] = &view;
    Refresh();
}

void CitySceneIcon::RemoveIcon(const CitySceneIconView& view) {
    Runtime::get<Icons>().views.erase(view.city_icon_name());
    Refresh();
}

void CitySceneIcon::AddLegacyDoc(const Ref<rml::Document>& document, std::string name) {
    const Ref<ViewModel> model = MVCView::Instance(CitySceneIconView::kViewName);
    model->bind(document);
    model->view<CitySceneIconView>()->initCityIcon(std::move(name));
    Runtime::get<Icons>().legacy_docs_to_views[document.get()] = model;
}

void CitySceneIcon::RemoveLegacyDoc(const rml::Document& document) {
    // Extracting takes the entry out of the map but keeps the model alive until unbind has
    // returned.
    if (const auto entry = Runtime::get<Icons>().legacy_docs_to_views.extract(&document))
        entry.mapped()->unbind();
    else
        log::warning("could not find view associated with document");
}

} // namespace veldrane
