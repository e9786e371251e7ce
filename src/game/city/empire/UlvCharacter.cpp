/*
 * Presents the player as a character by asking the current empire for the name and the current
 * city for bonuses. It also passes changes on: a new empire name is posted again as a character
 * name change, and changes in the bonus classes reach the given listener.
 */
#include "game/city/empire/UlvCharacter.h"

#include "framework/data/GameFeatureProvince.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

UlvCharacter::UlvCharacter()
    : _nameObserver(ZRNotificationCenter::GetInstance().addObserver(kEmpireNameChangedNotification, [] {
          ZRNotificationCenter::GetInstance().post(ICharacterDelegate::CHARACTER_NAME_CHANGED);
      })) {}

std::string UlvCharacter::GetDefaultCohortUid() {
    return GameFeatureProvince::_getCohortUid(GameFeatureProvince::GetDefaultProvinceId());
}

std::vector<Connection> UlvCharacter::AddBonusListener(const std::function<void()>& listener) {
    std::vector<Connection> connections;
    // The classes are found by name and used at once, so each string has to match a class that
    // FindClass knows.
    for (const char* name : {"HomeProvinceBonus", "EmpireProvinceBonus", "EmpireHomeProvinceBonus", "ProvinceBonus",
                             "EmpireBonus", "CityBonus", "HeroBonus"})
        connections.push_back(SyncedData::FindClass(name)->_addClassListener(listener));
    return connections;
}

std::string UlvCharacter::getName() const {
    return Empire::current()->getName();
}

double UlvCharacter::getCharacterBonus(std::string_view uid) const {
    return City::current()->getCityBonus(uid);
}

} // namespace veldrane
