/*
 * Shows a modal popup that tells the player what is missing and offers up to three ways to get it.
 * Show packs the texts and callbacks into document parameters, and onLoad reads them back when the
 * document opens. Register ties onLoad to the document's name, so it has to run before the first
 * Show.
 */
#include "game/rules/screens/RequirementPopup.h"

#include "framework/ui/documents/Documents.h"
#include "framework/ui/documents/scripts/ScriptFunction.h"
#include "framework/ui/widgets/Popup.h"

namespace veldrane::RequirementPopup {

namespace {

constexpr std::string_view kDocument = "requirement_popup.rml";

void onLoad(DocumentController& popup) {
    popup.setText("title", popup.param("title"));
    popup.setText("message", popup.param("message"));
    const std::string icon = popup.param("icon").text();
    popup.setVisible("icon", !icon.empty());
    if (!icon.empty())
        popup.setImage("icon", icon);
    popup.closeOnClick("close");

    // Each name serves as callback key, element id and end of the label's key, as in
    // "requirement_button_on_goto", so the three must change together.
    for (const char* name : {"on_goto", "on_get_more", "on_sales"}) {
        const Value callback = popup.param("btn_callbacks")[name];
        popup.setVisible(name, callback.isFunction());
        if (!callback.isFunction())
            continue;
        popup.setLocalizedText(name, std::string("requirement_button_") + name);
        popup.onClick(name, [&popup, callback] {
            // The popup closes before the callback runs, so whatever the callback opens does not
            // appear beneath it.
            popup.close();
            callback();
        });
    }
}

} // namespace

void Register() {
    Documents::Register(kDocument, onLoad);
}

void Show(std::string_view title, std::string_view message, std::string_view icon,
          RequirementFlow::ButtonCallbacks buttons, const Value& mesh) {
    // A button left without a function does not arrive as one, and onLoad hides it.
    const Value callbacks = {{"on_goto", functionOrAbsent(std::move(buttons.on_goto))},
                             {"on_get_more", functionOrAbsent(std::move(buttons.on_get_more))},
                             {"on_sales", functionOrAbsent(std::move(buttons.on_sales))}};
    Popup::LoadModal(
        kDocument,
        {{"title", title}, {"message", message}, {"icon", icon}, {"btn_callbacks", callbacks}, {"mesh", mesh}});
}

} // namespace veldrane::RequirementPopup
