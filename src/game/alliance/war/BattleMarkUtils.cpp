/*
 * Chooses the icons and popup texts for a battle mark's hero, teleport and truce intelligence, and
 * sends the request that places a mark. Feature switches and the mark's own fields decide
 * together: the icon and popup functions for teleport and truce first ask whether the detailed
 * form may be shown, and otherwise fall back to a plain one. Nothing is stored here, so each call
 * reads the switches and the mark afresh. The boost checks look at the current city instead of a
 * mark.
 */
#include "game/alliance/war/BattleMarkUtils.h"

#include "framework/data/GameFeatureProvince.h"
#include "framework/ui/widgets/CommonPopups.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/alliance/AllianceController.h"
#include "game/alliance/war/AllianceBattleMark.h"
#include "game/city/City.h"
#include "platform/rml/Document.h"

namespace veldrane::BattleMarkUtils {

namespace {

// Without a current city the bonus is 0, which the boost checks read as no boost running.
double cityBonus(std::string_view uid) {
    const Ref<City> city = City::current();
    return city ? city->getHeroBonus(uid) : 0;
}

/// A second line of a popup: a key with its values, or nothing for an empty key.
DisplayText lineOf(std::string_view key, const Value& values = {}) {
    // Lets callers pass a key that was never chosen: the popup then gets an empty second line.
    if (key.empty())
        return {};
    return values.isPresent() ? DisplayText(key, values) : DisplayText(key);
}

void showPopup(std::string_view title, std::string_view description, DisplayText second = {}) {
    CommonPopups::Message({.title = title, .description = description, .description_2 = std::move(second)});
}

} // namespace

bool CanShowHeroStatusIcon() {
    return GameFeatureProvince::isActive("BattleMarkingHeroCapturedFeature");
}

bool CanShowTeleportIcon() {
    return GameFeatureProvince::isActive("BattleMarkingTeleportFeature");
}

bool CanShowTruceIcon() {
    return GameFeatureProvince::isActive("BattleMarkingPeaceShieldFeature");
}

bool IsHeroStatusIconLocked(const AllianceBattleMark& mark) {
    return mark.hero_status() == "locked";
}

bool IsTeleportIconLocked(const AllianceBattleMark& mark) {
    return mark.teleported() == "locked";
}

bool IsTruceIconLocked(const AllianceBattleMark& mark) {
    return mark.has_truce() == "locked";
}

// The exact opposite of IsHeroStatusIconLocked. For teleport and truce, locked and active are
// separate tests, and a mark may meet neither.
bool IsHeroStatusIconActive(const AllianceBattleMark& mark) {
    return mark.hero_status() != "locked";
}

// A known range is enough, whatever teleported() says. This holds with the detailed feature
// switched off too.
bool IsTeleportIconActive(const AllianceBattleMark& mark) {
    return mark.teleported() == "active" || mark.range().has_value();
}

// A duration of any value counts, even "inactive", so ShowTrucePopup has to rule that one out
// itself.
bool IsTruceIconActive(const AllianceBattleMark& mark) {
    return mark.has_truce() == "active" || mark.truce_duration().has_value();
}

// Needs both the switch and a range. Callers that passed this test can rely on the range being
// present.
bool CanShowTeleportDirection(const AllianceBattleMark& mark) {
    return GameFeatureProvince::isActive("BattleMarkingTeleportV2Feature") && mark.range().has_value();
}

bool CanShowTruceDuration(const AllianceBattleMark& mark) {
    return GameFeatureProvince::isActive("BattleMarkingTruceV2Feature") && mark.truce_duration().has_value();
}

std::string GetHeroStatusIcon(const AllianceBattleMark& mark) {
    const std::string status = mark.hero_status();
    if (status == "captured")
        return "pi_hero_captured_notif.png";
    if (status == "executed")
        return "pi_hero_dead_notif.png";
    if (status == "city")
        return "pi_hero_home_notif.png";
    // Takes in each status not named above, "marched" and "locked" among them.
    return "pi_hero_away_notif.png";
}

std::string GetTeleportIcon(const AllianceBattleMark& mark) {
    if (!CanShowTeleportDirection(mark))
        return "pi_teleport_notif.png";
    // The range is present after the check above, so the fallback only unwraps the optional.
    const std::string range = mark.range().value_or("");
    if (range == "near")
        return "pi_teleport_notif_near.png";
    if (range == "far")
        return "pi_teleport_notif_far.png";
    // The asset names and text keys say kingdom where the mark's value says "province"; both
    // spellings must stay as they are.
    if (range == "province")
        return "pi_teleport_notif_kingdom.png";
    // A range that is present but none of the three shows as no teleport.
    return "pi_teleport_notif_no_teleport.png";
}

std::string GetTruceIcon(const AllianceBattleMark& mark) {
    if (!CanShowTruceDuration(mark))
        return "pi_peace_shield_notif.png";
    const std::string duration = mark.truce_duration().value_or("");
    if (duration == "low")
        return "pi_peaceshield_notif_low.png";
    if (duration == "medium")
        return "pi_peaceshield_notif_medium.png";
    if (duration == "high")
        return "pi_peaceshield_notif_high.png";
    // "inactive" ends here, as does a value that is not known.
    return "pi_peaceshield_notif_inactive.png";
}

void ShowHeroStatusPopup(const AllianceBattleMark& mark) {
    const std::string status = mark.hero_status();
    // The default stands for a hero at home, so "city" needs no branch; a status without a branch
    // reads the same.
    std::string_view description = "battlemarks_popup_status_heropresent_on";
    if (status == "locked")
        description = "battlemarks_popup_buy_combined_herostatus_desc";
    else if (status == "marched")
        description = "battlemarks_popup_status_heromissing_on";
    else if (status == "executed")
        description = "battlemarks_popup_status_herodead_on";
    else if (status == "captured")
        description = "battlemarks_popup_status_herocapture_on";
    showPopup("battlemarks_popup_status_herostatus_title", description);
}

void ShowTeleportPopup(const AllianceBattleMark& mark) {
    constexpr std::string_view title = "battlemarks_popup_status_teleport_title";
    // Without the detailed form the popup says only on or off. A mark with range "near" while the
    // feature is off still shows on, but without the distance.
    if (!CanShowTeleportDirection(mark)) {
        showPopup(title, IsTeleportIconActive(mark) ? "battlemarks_popup_status_teleport_on"
                                                    : "battlemarks_popup_status_teleport_off");
        return;
    }
    const std::string range = mark.range().value_or("");
    // Starts from off with no second line, which is what an unknown range keeps.
    std::string_view description = "battlemarks_popup_status_teleport_off";
    std::string_view second;
    if (range == "near" || range == "far") {
        description = "battlemarks_popup_status_teleport_on";
        second = range == "near" ? "battlemarks_popup_status_teleport_near" : "battlemarks_popup_status_teleport_far";
    } else if (range == "province") {
        description = "battlemarks_popup_status_teleport_kingdom";
        second = "battlemarks_popup_status_teleport_kingnum";
    }
    // The province number goes along with whichever key was chosen; lineOf drops it when there is
    // none.
    showPopup(title, description, lineOf(second, {{"number", mark.province()}}));
}

void ShowTrucePopup(const AllianceBattleMark& mark) {
    const std::optional<std::string> duration = mark.truce_duration();
    // An absent optional is unequal to any text, so a mark that is "active" without a duration
    // stays on. With duration "inactive" the first test is true and the second turns the result to
    // off.
    const bool on = IsTruceIconActive(mark) && duration != "inactive";
    std::string_view second;
    // The length is told only in the detailed form; otherwise second stays empty and the popup has
    // one line.
    if (CanShowTruceDuration(mark)) {
        if (duration == "low")
            second = "battlemarks_popup_status_peaceshield_short";
        else if (duration == "medium")
            second = "battlemarks_popup_status_peaceshield_medium";
        else if (duration == "high")
            second = "battlemarks_popup_status_peaceshield_long";
    }
    showPopup("battlemarks_popup_status_peaceshield_title",
              on ? "battlemarks_popup_status_peaceshield_on" : "battlemarks_popup_status_peaceshield_off",
              lineOf(second));
}

// Offered only while the feature is on and the city's bonus is exactly 0, so a boost that already
// runs is not offered again.
bool CanBoostTeleportInfo() {
    return GameFeatureProvince::isActive("BattleMarkingTeleportV2Feature") &&
           cityBonus("battle_mark_teleport_boost") == 0;
}

bool CanBoostPeaceShieldInfo() {
    return GameFeatureProvince::isActive("BattleMarkingTruceV2Feature") && cityBonus("battle_mark_truce_boost") == 0;
}

// One boost left to offer is enough.
bool OkToShowConsumablesPopup() {
    return CanBoostTeleportInfo() || CanBoostPeaceShieldInfo();
}

void RequestAddMark(UIDocument& document, const MarkInfo& info, bool autoClose) {
    // Built before the request and captured by value, because the answer comes later, when `info`
    // may no longer exist.
    const std::string target = AllianceController::genDisplayName(info.empire_name, info.alliance_tag);
    netRequest(document, {.controller = "alliance_battle_mark",
                          .action = "add_battle_mark",
                          .params = {{"marked_user_id", info.marked_user_id},
                                     {"marked_empire_id", info.marked_empire_id},
                                     {"marked_city_id", info.marked_city_id},
                                     {"marked_province_id", info.marked_province_id},
                                     {"marked_chunk_id", info.marked_chunk_id},
                                     {"marked_tile_id", info.marked_tile_id},
                                     {"comment", ""}},
                          .callback = document.guard([&document, target, autoClose](const Value&) {
                              // Runs with the answer, not when the request is sent. It holds the
                              // document by reference, so it must not outlive it; document.guard
                              // wraps it for that reason.
                              Toasts::pushToast("battle_mark",
                                                DisplayText("battle_mark_marked_toast", {{"empire", target}}),
                                                "battlemark_icon.png");
                              // Closing comes last, so nothing here uses the document afterwards.
                              if (autoClose)
                                  document.Close();
                          })});
}

} // namespace veldrane::BattleMarkUtils
