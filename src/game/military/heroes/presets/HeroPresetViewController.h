#pragma once

#include "base/Ref.h"
#include "base/Value.h"

#include <functional>

namespace veldrane {

class DocumentController;
class Hero;

/// Shows or hides the loadout elements of one hero page and answers taps on its loadout slots.
class HeroPresetViewController final : public Object {
public:
    using SlotAction = std::function<void(int slot)>;
    struct Actions {
        /// Shows what the hero would look like with the loadout of that slot.
        SlotAction preview;
        std::function<void()> cancelPreview;
        /// In place of the equip flow for an open slot, and of the research notice for a locked one.
        SlotAction onUnlockedSlot;
        SlotAction onLockedSlot;
        /// After every update of the loadout elements.
        std::function<void()> updated;
    };

    HeroPresetViewController(const Ref<DocumentController>& document, Ref<Hero> hero, Actions actions = {});

    /// False once the page has closed.
    bool validateDocument() const;
    void updatePresetSlots();
    /// Updates the elements; with a hero, the page now shows that one.
    void show(Ref<Hero> hero);
    /// The slot as a number or as text.
    void onTouchPresetSlot(const Value& slot);
    int presetSlotOwned() const { return _presetSlotOwned; }

    /// The popup of the current hero's kind that says how loadouts unlock.
    static void HeroPresetRequirementNotMet();

private:
    Weak<DocumentController> _document;
    Ref<Hero> _hero;
    Actions _actions;
    int _presetSlotOwned = 0;
};

} // namespace veldrane
