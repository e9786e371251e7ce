#pragma once

#include "base/Markup.h"
#include "base/Ref.h"

#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

class LazyView;

namespace rml {
class Element;
}

/// Where a referral came from, as the server numbers it. There is no source 3.
namespace ReferralCode {
inline constexpr int SourceUnknown = 0;
inline constexpr int SourceOther = 1;
inline constexpr int SourceFacebook = 2;
inline constexpr int SourceAppStore = 4;
/// The text key of a source; empty for one without.
std::string_view sourceIdToStr(int source);
} // namespace ReferralCode

/// One card of the referral rewards: for joining, or for a stronghold level that a friend reaches.
struct ReferralRewardCard {
    std::string title;
    std::string desc;
    /// Empty for the joining rewards.
    std::string strongholdTxt;
    std::vector<Markup> payouts;
    std::vector<Markup> bonus_rewards;

    Value toValue() const;
};

/// The referral code screen's list of reward cards.
class ReferCommons final : public Object {
public:
    ReferCommons(Markup rml, Ref<rml::Element> root_element);

    /// By level, the joining rewards first.
    static std::vector<ReferralRewardCard> GenerateRewards();
    void appendRewards(const std::vector<ReferralRewardCard>& rewards);

private:
    Markup _rml;
    Ref<rml::Element> _root;
    Ref<LazyView> _list;
};

/// The card layout of this deployment.
namespace ReferralCodeHomeVariant {
Markup rewardsRml();
std::string_view getShade(int index);
Markup buildBonusRML(const Markup& itemIcon, const std::string& itemName, double amount, std::string_view shade);
} // namespace ReferralCodeHomeVariant

} // namespace veldrane
