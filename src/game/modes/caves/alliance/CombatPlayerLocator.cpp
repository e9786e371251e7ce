/*
 * Places frontline heroes by writing a position and a rotation into their watcher objects. The own
 * hero takes the middle and uses up no side place; other users claim the first free side place and
 * keep it until removeFromFrontline frees it.
 */
#include "game/modes/caves/alliance/CombatPlayerLocator.h"

#include "framework/data/Watcher.h"
#include "game/city/Empire.h"
#include "game/scene/objects/Vector3Updater.h"

namespace veldrane {

namespace {

void put(const Ref<Watcher>& object, const CombatPlayerLocator::Place& place) {
    object->set("position"_k, Vector3Updater::Write(place.position));
    object->set("rotation"_k, Vector3Updater::Write(place.rotation));
}

} // namespace

void CombatPlayerLocator::updateFrontLineHeroPos(const Ref<Watcher>& object) {
    const std::int64_t user = object->get("user_id"_k).integer64();
    const Ref<Empire> empire = Empire::current();
    if (empire && user == empire->user_id())
        return put(object, MIDDLE);
    // Looking for a held place first keeps a repeated update from claiming a second one.
    for (std::size_t index = 0; index < SIDES.size(); ++index) {
        if (front_location_priority[index] == user)
            return put(object, SIDES[index]);
    }
    // With the four places taken, a further hero gets no position from here.
    for (std::size_t index = 0; index < SIDES.size(); ++index) {
        if (!front_location_priority[index]) {
            front_location_priority[index] = user;
            return put(object, SIDES[index]);
        }
    }
}

void CombatPlayerLocator::removeFromFrontline(const Ref<Watcher>& object) {
    const std::int64_t user = object->get("user_id"_k).integer64();
    for (std::optional<std::int64_t>& holder : front_location_priority) {
        if (holder == user)
            holder.reset();
    }
}

} // namespace veldrane
