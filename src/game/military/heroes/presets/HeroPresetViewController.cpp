/*
 * Decides what a tap on a loadout slot does by comparing the slot's number with the count of open
 * slots that `updatePresetSlots` last stored. An action supplied by the page replaces the built-in
 * answer for its case. Otherwise a locked slot brings up the research notice, and an open one
 * starts the equip flow with the page's preview actions wired in as callbacks. The page is held
 * weakly, so updates first check that it is still there.
 */
#include "game/military/heroes/presets/HeroPresetViewController.h"

#include "framework/data/SheetConstants.h"
#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "game/city/City.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/presets/HeroPresetController.h"
#include "game/military/heroes/presets/HeroPresetUI.h"
#include "game/military/heroes/screens/HeroEquipmentV3Variant.h"

namespace veldrane {

namespace {

constexpr std::string_view kPresetPage = "hero_presets.rml";

/// The notice whose one button leads somewhere; the cancel button is hidden.
void showNotice(const DisplayText& content, const DisplayText& button, std::function<void()> action) {
    CommonPopups::Confirm({.title = CommonPopups::kNoticeTitle,
                           .content = content,
                           .ok_title = button,
                           .cancel_btn_class = "hide",
                           .ok_btn_class = "hero_preset_goresearch",
                           .ok_func = std::move(action)});
}

} // namespace

HeroPresetViewController::HeroPresetViewController(const Ref<DocumentController>& document, Ref<Hero> hero,
                                                   Actions actions)
    : _document(document), _hero(std::move(hero)), _actions(std::move(actions)) {}

bool HeroPresetViewController::validateDocument() const {
    // The lock covers a page already destroyed, `isClosed` one that is closed but still held
    // elsewhere.
    const Ref<DocumentController> document = _document.lock();
    return document && !document->isClosed();
}

void HeroPresetViewController::updatePresetSlots() {
    if (!validateDocument())
        return;
    DocumentController& document = *_document.lock();
    if (HeroPresetController::ShowPreset()) {
        // Slots run from 1 without gaps, so the size of the list is also the highest open slot:
        // with 3 entries, slot 3 is open and slot 4 is locked. While presets are hidden, the
        // earlier count stays.
        _presetSlotOwned = static_cast<int>(HeroPresetController::GetInstance().getAllPresets().size());
        HeroEquipmentV3Variant::showPresetElements(document);
    } else {
        HeroEquipmentV3Variant::hidePresetElements(document);
    }
    if (_actions.updated)
        _actions.updated();
}

void HeroPresetViewController::show(Ref<Hero> hero) {
    if (!validateDocument())
        return;
    if (hero)
        _hero = std::move(hero);
    updatePresetSlots();
}

void HeroPresetViewController::onTouchPresetSlot(const Value& touched) {
    const int slot = touched.integer();
    // The count is 0 until the first update that shows presets; up to then slot 1 and above are
    // treated as locked.
    if (slot > _presetSlotOwned) {
        if (_actions.onLockedSlot)
            return _actions.onLockedSlot(slot);
        showNotice("hero_preset_go_research_desc", "hero_preset_go_research_btn", [] {
            if (const Ref<City> city = City::current())
                city->openAcademy(SheetConstants::Get("HERO"_k, "PRESET_RESEARCH_REQUIRED"_k, ""));
        });
        return;
    }
    if (_actions.onUnlockedSlot)
        return _actions.onUnlockedSlot(slot);
    HeroPresetRequest request{.preset_slot_id = slot,
                              ._onError =
                                  [cancel = _actions.cancelPreview](const Value&) {
                                      // An empty `std::function` throws when called, and the page
                                      // may have supplied no cancel action.
                                      if (cancel)
                                          cancel();
                                  },
                              ._onCancel = _actions.cancelPreview,
                              .open_store_callback = _actions.preview};
    request.popupParams.set("is_small_popup"_k, true);
    if (HeroEquipmentV3Variant::showEditPreset) {
        // Copies the action and the slot instead of capturing `this`, so the popup may outlive
        // this controller. The preview is cancelled before the edit page opens.
        request.showPresetPage = [cancel = _actions.cancelPreview, slot] {
            if (cancel)
                cancel();
            pushDocument(kPresetPage, {{"preset_slot_id", slot}});
        };
    }
    HeroPresetController::GetInstance().equipPresetFromSlot(request);
}

void HeroPresetViewController::HeroPresetRequirementNotMet() {
    const std::optional<const HeroPresetUI*> row = HeroPresetUI::GetCurrentPresetUIData();
    // The first test covers a hero without a kind, the second a kind that names no row; neither
    // gets a popup.
    if (!row || !*row)
        return;
    // The handler is empty for an unknown location; the popup still opens, but its button leads
    // nowhere.
    showNotice((*row)->popup_description(), (*row)->goto_button_text(), [handler = (*row)->getHandler()] {
        if (handler)
            handler();
    });
}

} // namespace veldrane
