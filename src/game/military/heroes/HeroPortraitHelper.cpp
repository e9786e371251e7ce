/*
 * Picks the portraits that a player may choose once the list of unlocked ones has arrived, sorts
 * them and passes them to the callback.
 */
#include "game/military/heroes/HeroPortraitHelper.h"

#include "base/Sort.h"
#include "framework/ui/documents/DocumentController.h"
#include "game/military/heroes/HeroLevel.h"
#include "game/military/heroes/UnlockedUserObjects.h"

namespace veldrane::HeroPortraitHelper {

void ProcessUnlockedHeroPortraits(DocumentController& document,
                                  std::function<void(const std::vector<const HeroPortrait*>& portraits)> callback,
                                  std::function<void()> onError) {
    // The answer is handled in a callback, so the caller must not expect portraits when this
    // function returns.
    UnlockedUserObjects::GetByType(
        UnlockedUserObjects::TYPE_HERO_IMAGE, document.guard([callback = std::move(callback)](const Value& unlocked) {
            std::vector<const HeroPortrait*> portraits;
            for (const HeroPortrait* portrait : HeroPortrait::GetAll()) {
                const Value isDefault = portrait->field("default"_k);
                // A numeric column counts only when it is exactly 1; any other kind of value
                // counts when it is truthy.
                const bool byDefault = isDefault.isNumber() ? isDefault.number() == 1 : isDefault.truthy();
                // The unlocked list is keyed by the id as text, so portrait 12 is looked up under
                // "12".
                if (byDefault || unlocked[Key(std::to_string(portrait->id()))].number() == 1)
                    portraits.push_back(portrait);
            }
            // Portraits of equal order keep the sequence of GetAll.
            stableSort(portraits, [](const HeroPortrait* a, const HeroPortrait* b) {
                return a->number("order"_k) > b->number("order"_k);
            });
            callback(portraits);
        }),
        std::move(onError));
}

} // namespace veldrane::HeroPortraitHelper
