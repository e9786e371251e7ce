#include "game/devtools/screens/IdOverlays.h"

#include "base/Markup.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Documents.h"
#include "platform/rml/Document.h"

#include <fmt/core.h>

namespace veldrane::IdOverlays {

namespace {

constexpr std::string_view kDocument = "id_overlay.rml";
constexpr double kRefreshSeconds = 0.5;

struct Switches final : Singleton<Switches> {
    bool clickIds = false;
    bool automationIds = false;
    Weak<rml::Document> overlay;
};

bool& switchOf(Kind kind) {
    Switches& switches = Switches::GetInstance();
    return kind == Kind::ClickIds ? switches.clickIds : switches.automationIds;
}

/// The label that the element gets, if any.
std::string labelOf(rml::Element& element) {
    std::string label;
    if (Switches::GetInstance().automationIds)
        label = element.GetAttribute("aid");
    const bool clickable = element.HasEventListener("click") || element.HasAttribute("onclick");
    if (label.empty() && Switches::GetInstance().clickIds && clickable)
        label = element.GetId();
    return label;
}

/// Puts a label at the top left of each element that has one, over all the other shown documents.
class Overlay final : public DocumentController {
    void onLoad() override {
        every(kRefreshSeconds, [this] { refresh(); });
    }

    void refresh() {
        removeChildren("labels");
        for (const Ref<rml::Document>& shown : SceneManager::GetInstance().getUIContext()->GetDocuments())
            if (shown.get() != &document() && shown->IsVisible())
                label(shown);
    }

    void label(const Ref<rml::Element>& element) {
        for (const Ref<rml::Element>& child : element->Children()) {
            if (!child->IsVisible())
                continue;
            if (const std::string text = labelOf(*child); !text.empty()) {
                const PointF at = child->GetAbsoluteOffset();
                const Subtree tag = append("labels", markup("<div class='id_label'/>"));
                tag.root()->SetProperty("left", fmt::format("{}px", at.x));
                tag.root()->SetProperty("top", fmt::format("{}px", at.y));
                tag.root()->SetInnerText(text);
            }
            label(child);
        }
    }
};

void updateOverlay() {
    Switches& switches = Switches::GetInstance();
    const Ref<rml::Document> open = switches.overlay.lock();
    const bool wanted = switches.clickIds || switches.automationIds;
    if (open && !wanted) {
        open->Close();
        switches.overlay = nullptr;
    } else if (!open && wanted) {
        const Ref<rml::Document> overlay = SceneManager::GetInstance().getUIContext().loadDocument(kDocument);
        if (overlay)
            overlay->Show(rml::FocusStyle::None);
        switches.overlay = overlay;
    }
}

} // namespace

void Toggle(Kind kind) {
    bool& shown = switchOf(kind);
    shown = !shown;
    updateOverlay();
}

bool IsShown(Kind kind) {
    return switchOf(kind);
}

void Register() {
    Documents::Register<Overlay>(kDocument);
}

} // namespace veldrane::IdOverlays
