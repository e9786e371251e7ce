/*
 * Maps each slot to its icon's document, held weakly, and the name it was loaded from. Showing an
 * icon closes the slot's previous one first, and every lookup treats an unloaded document as none.
 */
#include "game/hud/HudIcon.h"

#include "framework/scene/SceneManager.h"
#include "game/app/GlobalDocRequirements.h"

namespace veldrane::HudIcon {

namespace {

struct Icon {
    Weak<rml::Document> document;
    std::string name;
};

std::map<std::string, Icon>& icons() {
    return Runtime::get<std::map<std::string, Icon>>();
}

} // namespace

void showHudIcons(std::string_view documentName, const Value& params, std::string_view slot) {
    if (documentName.empty() || !params || !GlobalDocRequirements::CheckDocRequirements(documentName))
        return;
    // Only the name is compared: asking again for the same document with other parameters keeps
    // the loaded one as it is.
    if (GetVisibleHudIconById(slot) && icons()[std::string(slot)].name == documentName)
        return;
    // The old icon goes before the new one loads, so a failed load leaves the slot empty.
    HideIconsById(slot);
    if (const Ref<rml::Document> icon = SceneManager::GetInstance().getUIContext().loadDocument(documentName, params)) {
        icons()[std::string(slot)] = {icon, std::string(documentName)};
        icon->PushToBack();
    }
}

void HideIconsById(std::string_view slot) {
    // Taken before the slot is cleared, as the lookup would find nothing afterwards.
    const Ref<rml::Document> icon = GetVisibleHudIconById(slot);
    ClearIconsById(slot);
    if (icon)
        icon->Close();
}

Ref<rml::Document> GetVisibleHudIconById(std::string_view slot) {
    const auto found = icons().find(std::string(slot));
    const Ref<rml::Document> icon = found != icons().end() ? found->second.document.lock() : nullptr;
    // Loaded is enough here, even if hidden; ShownIcons() also asks IsShown().
    return icon && !icon->IsUnloaded() ? icon : nullptr;
}

std::vector<Ref<rml::Document>> ShownIcons() {
    std::vector<Ref<rml::Document>> shown;
    for (const auto& [slot, icon] : icons()) {
        if (Ref<rml::Document> document = GetVisibleHudIconById(slot); document && document->IsShown())
            shown.push_back(std::move(document));
    }
    return shown;
}

void ClearIconsById(std::string_view slot) {
    icons().erase(std::string(slot));
}

void InitEventIcons() {
    icons().clear();
}

} // namespace veldrane::HudIcon
