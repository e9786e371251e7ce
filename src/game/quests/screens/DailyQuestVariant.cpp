/*
 * Builds the markup for one timed quest's cell in each of its states: done, running or waiting to
 * start. The cell generators share one frame and differ mainly in what they put at its right end.
 * Parts that the page fills later carry the quest's id in their element id, so the page can find
 * them again without rebuilding the cell. A finished quest takes two steps: its cell holds an
 * empty slot, and the claim button's markup is set into it afterwards.
 */
#include "game/quests/screens/DailyQuestVariant.h"

#include "framework/engine/Localizator.h"
#include "game/app/Globals.h"
#include "game/quests/model/PackedQuest.h"

namespace veldrane::DailyQuestVariant {
namespace {

// Qualities count from 1 and the table from 0, so quality 3 reads entry 2. The range check comes
// first because quality 0, once unsigned, would wrap to a huge index.
std::string_view colourOf(int quality) {
    return quality >= 1 && quality <= 6 ? g_questQuality[static_cast<std::size_t>(quality) - 1] : std::string_view();
}

std::string qualityNameOf(int quality) {
    return quality >= 1 && quality <= 6 ? localize(g_questQualityNames[static_cast<std::size_t>(quality) - 1])
                                        : std::string();
}

/// The cell around a quest, with what its right end shows.
Markup cell(const PackedQuest& quest, const Markup& qualityImage, const Markup& end) {
    const std::string id = std::to_string(quest.id);
    // The detail at the end starts empty. The page's fillDetail finds it as "hide_" plus the id,
    // "hide_12" for quest 12, so both sides must change together.
    return markup("<div id='{}' class='content_table_cell' onclick=\"onToggleQuestDetail({})\">"
                  "<div class='inside_cell'><div id='arrow_{}' class='arrow1_right'/>"
                  "<h3 class='quest_task'>{}<span class='quest_name_text dark_text'>{}</span></h3>{}</div>"
                  "<div id='hide_{}' class='quest_detail'/></div>",
                  id, id, id, qualityImage, qualityNameOf(quest.quality), end, id);
}

Markup qualityImage(const PackedQuest& quest) {
    return markup("<img class='doc' src='questdot_{}.png'/>", colourOf(quest.quality));
}

} // namespace

// The slot's id, such as "claim_btn_12", is what the page looks up to insert the button, so the
// cell has to be appended first.
Markup generateQuestCompletedRML(const PackedQuest& quest) {
    return cell(quest, qualityImage(quest), markup("<div id='claim_btn_{}'/>", quest.id));
}

Markup generateQuestClaimButtonRML(const PackedQuest& quest) {
    return markup("<div class='arrow2'><component id='claim_button_{}' src='button'>"
                  "<data id='claim_button_{}' name='button' class='green_btn claim' onclick=\"onDirectClaim({})\">"
                  "<h3>alliancequest_claim</h3></data></component></div>",
                  quest.uid, quest.id, quest.id);
}

// Shared by the cell that writes the id and the page's tick that rewrites its text every second;
// quest 7 gives "quest_time_7".
std::string startedTimeId(int questId) {
    return "quest_time_" + std::to_string(questId);
}

Markup generateStartedQuestRML(const PackedQuest& quest) {
    return cell(quest, qualityImage(quest),
                markup("<div class='quest_running'><img class='sign_icon' src='inprogress_icon.png'/>"
                       "<span id='{}' class='quest_time'/></div>",
                       startedTimeId(quest.id)));
}

Markup generateGivenQuestRML(const PackedQuest& quest, std::string_view buttonClasses, const Markup& buttonMarkup,
                             std::string_view clickAction, int index) {
    // Built here instead of through qualityImage because this image also carries an id of its own.
    const Markup image =
        markup("<img id='quest_quality_{}' class='doc' src='questdot_{}.png'/>", quest.id, colourOf(quest.quality));
    return cell(quest, image,
                markup("<div class='arrow3'><component src='button'>"
                       "<data id='start_button_{}' name='button' class='{}' onclick='{}'>"
                       "<div id='start_index_{}' class='instant_favor_cost'>{}</div></data></component></div>",
                       quest.id, buttonClasses, clickAction, index, buttonMarkup));
}

} // namespace veldrane::DailyQuestVariant
