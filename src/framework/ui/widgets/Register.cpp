/*
 * Fills the registries of documents, views, script functions and controllers, then installs the
 * implementations behind `PopupHooks` and `NetHooks`. Code that knows only those interfaces, or
 * only a registered name, reaches the widgets through what is set up here.
 */
#include "framework/ui/widgets/Register.h"

#include "framework/core/hooks/PopupHooks.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/documents/scripts/GlobalFunctions.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/widgets/BackButtonController.h"
#include "framework/ui/widgets/Popup.h"
#include "framework/ui/widgets/controls/TooltipUtils.h"
#include "framework/ui/widgets/keyboard/PresetKeyboard.h"
#include "framework/ui/widgets/screens/Dialogs.h"
#include "framework/ui/widgets/screens/KeyboardInputRow.h"
#include "framework/ui/widgets/screens/NetFeedback.h"
#include "framework/ui/widgets/screens/TooltipBox.h"

namespace veldrane::Widgets {

namespace {

// Passes its calls straight on to `Popup` and holds no state, so a caller needs the `PopupHooks`
// interface and nothing of the widgets.
class RegistryPopupHooks final : public PopupHooks {
public:
    OpenedDocument LoadModal(std::string_view documentName) override { return Popup::LoadModal(documentName); }
    void LoadWarnPopup(std::string_view message) override { Popup::LoadWarnPopup(message); }
};

// Inline handlers reach the registry under these names.
void registerGlobalFunctions() {
    // The lambda owns its copy of the parameters and can move them on.
    GlobalFunctions::Register("loadModal",
                              [](std::string name, Value params) { return Popup::LoadModal(name, std::move(params)); });
    GlobalFunctions::Register("loadPopup",
                              [](std::string name, Value params) { return Popup::Load(name, std::move(params)); });
    GlobalFunctions::Register("closePopup", [](std::string name) { Popup::Close(name); });
    GlobalFunctions::Register("closeAllPopups", [] { Popup::CloseAll(); });
    GlobalFunctions::Register("getPopupCount", [] { return Popup::Count(); });
}

} // namespace

void Register() {
    Dialogs::Register();
    // One class serves both keyboard documents. The last argument decides whether the row takes
    // text or digits.
    Documents::Register<KeyboardInputRow>(PresetKeyboard::kTextDocument, KeyboardInputRow::Takes::Text);
    Documents::Register<KeyboardInputRow>(PresetKeyboard::kNumberDocument, KeyboardInputRow::Takes::Digits);
    MVCView::Register<TooltipBox>(TooltipUtils::getDefaultTooltipViewName());
    // The declaration is left at its defaults. `Popup::AyncLoadWithBg` loads the view by this
    // name, so the two spellings must stay the same.
    MVCView::Register("bg_overlay", [] { return ViewDeclaration(); });
    registerGlobalFunctions();

    Controllers::Register<BackButtonController>();
    // The interface comes first and the class that implements it second.
    Runtime::install<PopupHooks, RegistryPopupHooks>();
    Runtime::install<NetHooks, NetFeedback>();
}

} // namespace veldrane::Widgets
