/*
 * Sorts battle report status keys by exact match against fixed lists and builds a titled block of
 * lines as RML inside an element that the caller supplies. The three status questions are
 * independent, so one key may answer yes to two of them, and a key in none of the lists is neither
 * a victory nor a defeat.
 */
#include "game/social/mail/BattleReportUtils.h"

#include "framework/engine/Localizator.h"
#include "platform/rml/Element.h"

#include <algorithm>

namespace veldrane {

namespace {

// Taking the array by reference lets N be deduced from each list, so a list can grow without a
// length to keep in step.
template <std::size_t N> bool oneOf(std::string_view status, const std::string_view (&texts)[N]) {
    return std::ranges::find(texts, status) != std::end(texts);
}

// The glorious keys are repeated here, so isVictory holds wherever isGloriousVictory does; a new
// glorious key belongs in both lists. "battlereport_wonder_victory" counts as a victory but not a
// glorious one.
constexpr std::string_view kVictories[] = {"battlereport_victory", "warreport_victory", "battlereport_glorious_victory",
                                           "warreport_glorious_victory", "battlereport_wonder_victory"};
constexpr std::string_view kGlorious[] = {"battlereport_glorious_victory", "warreport_glorious_victory"};
constexpr std::string_view kDefeats[] = {"battlereport_defeat", "warreport_defeat", "battlereport_massive_defeat",
                                         "warreport_massive_defeat"};

} // namespace

bool BattleReportUtils::isVictory(std::string_view status) {
    return oneOf(status, kVictories);
}

bool BattleReportUtils::isGloriousVictory(std::string_view status) {
    return oneOf(status, kGlorious);
}

bool BattleReportUtils::isDefeat(std::string_view status) {
    return oneOf(status, kDefeats);
}

// Replaces whatever `parent` held. With no fields in `listings`, the title stands over an empty
// block.
void BattleReportList::BuildTable(rml::Element& parent, std::string_view title, const Value& listings) {
    parent.SetInnerRML(markup("<div class='report_list'><div class='report_list_header'><div id='title'>{}</div></div>"
                              "<div class='report_list_lines'></div></div>",
                              localize(title)));
    const std::vector<Ref<rml::Element>> lines = parent.GetElementsByClassName("report_list_lines");
    if (lines.empty())
        return;
    for (const auto& [key, name] : listings.fields()) {
        if (key == "specialization")
            lines.front()->AppendChildFromRML(
                markup("<div class='report_list_line'>+ {}<img class='bonus_arrow' src='rank_up_icon.png'/></div>",
                       localize(name)),
                true);
        else
            lines.front()->AppendChildFromRML(markup("<div class='report_list_line'>+ {}</div>", localize(name)), true);
    }
}

} // namespace veldrane
