#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"
#include "game/rules/bonuses/BonusSource.h"

#include <functional>
#include <string>
#include <vector>

namespace veldrane {

namespace ICharacterDelegate {
inline constexpr std::string_view CHARACTER_NAME_CHANGED = "CHARACTER_NAME_CHANGED";
}

/// The player as a character: a name, a feature cohort, and bonuses without any hero's share.
class UlvCharacter final : public Singleton<UlvCharacter>, public BonusSource {
public:
    UlvCharacter();

    static std::string GetDefaultCohortUid();
    static constexpr int GetNameMinLength() { return 3; }
    static constexpr int GetNameMaxLength() { return 12; }
    /// Listens to the bonus classes for as long as the connections are kept.
    [[nodiscard]] static std::vector<Connection> AddBonusListener(const std::function<void()>& listener);

    std::string getName() const;
    double getCharacterBonus(std::string_view uid) const;
    double getBonusValue(std::string_view uid) const override { return getCharacterBonus(uid); }

private:
    Connection _nameObserver;
};

using Character = UlvCharacter;

} // namespace veldrane
