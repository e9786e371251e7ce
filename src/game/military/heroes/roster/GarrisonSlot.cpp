/*
 * Looks up what a garrison slot offers at a given level; benefits and unlock requirements both go
 * through levelAt, whose bounds check turns an unknown level into an empty result.
 */
#include "game/military/heroes/roster/GarrisonSlot.h"

#include "base/Sort.h"

#include <utility>

namespace veldrane {

std::vector<const GarrisonSlot*> GarrisonSlot::GetAllOrdered() {
    std::vector<const GarrisonSlot*> slots = GetAll();
    Sort(slots);
    return slots;
}

void GarrisonSlot::Sort(std::vector<const GarrisonSlot*>& garrisonSlots) {
    // The id breaks ties, so slots of equal priority still come out in one fixed order.
    sortBy(garrisonSlots, [](const GarrisonSlot* slot) { return std::pair(slot->priority(), slot->id()); });
}

double GarrisonSlot::priority() const {
    return field("priority"_k).optionalNumber().value_or(0);
}

std::optional<Fields> GarrisonSlot::levelAt(int level) const {
    const std::vector<Fields> all = levels();
    if (level < 1 || level > static_cast<int>(all.size()))
        return std::nullopt;
    // Levels count from 1 but rows from 0: level 3 reads all[2], and level 0 was turned away
    // above.
    return all[level - 1];
}

CountMap GarrisonSlot::getBenefits(int level) const {
    const std::optional<Fields> found = levelAt(level);
    return found ? found->counts("benefits"_k) : CountMap{};
}

Value GarrisonSlot::getUnlockRequirements(std::optional<int> level) const {
    const std::optional<Fields> found = levelAt(level.value_or(1));
    // A level that exists but states no requirements gives the empty list too.
    return found && found->has("unlock_requirements"_k) ? found->field("unlock_requirements"_k) : Value::list();
}

} // namespace veldrane
