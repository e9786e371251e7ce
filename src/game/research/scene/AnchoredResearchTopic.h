#pragma once

#include "game/progression/nodepage/AnchoredNodeTopic.h"
#include "game/research/scene/ResearchEffects.h"

namespace veldrane {

class ResearchViewModel;

/// The label of one research node: its image in its frame, its title and level, the lock mark or the awareness icon,
/// the reward gift, the running mark and, for alliance research, the alliance's important mark.
class AnchoredResearchTopic final : public AnchoredNodeTopic {
public:
    /// The lock mark that the awareness icon may replace.
    static constexpr std::string_view kLockMark = "lock2_icon.svg";
    static constexpr std::string_view kLockMarkClass = "research_topic_block";

    using AnchoredNodeTopic::AnchoredNodeTopic;

    void formatTemplate(rml::Element& elem) override;

    void formatResearch(rml::Element& elem, const ResearchViewModel& view_model);
    void formatAwareness(rml::Element& elem, const ResearchViewModel& view_model);
    void formatReward(rml::Element& elem, const ResearchViewModel& view_model);
    void formatProgress(rml::Element& elem, const ResearchViewModel& view_model);
};

/// This build's settings of the research pages.
namespace ResearchPageVariant {

/// A tap opens the popup first.
inline constexpr bool FULLPAGE_DETAILS = false;
/// Empty: the popup is the view "research_popup_v3".
inline constexpr std::string_view RESEARCH_DETAIL_RML = {};
inline constexpr ResearchEffects::UnlockEffectSettings UnlockEffect{.always_show_effect = false,
                                                                    .scroll_to_lowest = true};
/// No particle effect on a node after an instant completion.
inline constexpr bool InstantUpgradeEffect = false;

/// The level line of a topic: nothing at level 0, no progress bar.
void UpdateResearchProgress(rml::Element& elem, int level, int max);

} // namespace ResearchPageVariant

} // namespace veldrane
