/*
 * Builds the parameters of the player reports and sends them to the "biclient" controller through
 * NetController. The last referrer is shared state in Runtime: SetReferrer writes it, and
 * SendEvent and SendClickSaleItemDetails fall back to it when their caller names none, so a screen
 * must set it before it reports. Sale item clicks go to netRequest directly with its default
 * flags, while the other reports pass through sendAtOnce, which asks to skip the queue. No report
 * registers a callback, so the caller never learns whether it arrived.
 */
#include "game/diagnostics/BIClientController.h"

#include "base/Json.h"
#include "framework/net/NetController.h"
#include "framework/startup/SelfUpdate.h"

namespace veldrane {

namespace {

constexpr std::pair<std::string_view, int> REFERRER_EMBEDDED_UPGRADE_BI[] = {
    {"beast_den", BIClientController::kReferrerEmbeddedBeastDenSkill},
    {"oracle_temple", BIClientController::kReferrerEmbeddedFeatureOracleTemple},
};

// Empty until the first SetReferrer. After that it holds a number, because clearing stores
// kReferrerNone.
struct LastReferrer {
    std::optional<int> code;
};

// Only an absent referrer falls back. An explicit kReferrerNone is 0 but present, so it is sent as
// 0 and hides the stored one.
std::optional<int> orLastReferrer(std::optional<int> referrer) {
    return referrer ? referrer : BIClientController::GetLastReferrer();
}

void sendAtOnce(std::string action, Value params, bool silent = false) {
    NetController::GetInstance().netRequest({.controller = "biclient",
                                             .action = std::move(action),
                                             .params = std::move(params),
                                             ._noqueue = true,
                                             ._silent = silent});
}

} // namespace

// Called without an argument this stores 0, so later reports say "none" rather than carry on with
// the previous screen.
void BIClientController::SetReferrer(std::optional<int> referrer) {
    Runtime::get<LastReferrer>().code = referrer.value_or(kReferrerNone);
}

std::optional<int> BIClientController::GetLastReferrer() {
    return Runtime::get<LastReferrer>().code;
}

// The match is exact and respects case: "beast_den" gives its own referrer, while "Beast_Den" or
// an unlisted uid gives the general one.
int BIClientController::GetReferrerEmbeddedUpgradeBI(std::string_view uid) {
    for (const auto& [known, referrer] : REFERRER_EMBEDDED_UPGRADE_BI) {
        if (known == uid)
            return referrer;
    }
    return kReferrerEmbeddedUpgradeGeneral;
}

void BIClientController::SendEvent(int type, const Value& saleId, const Value& format, const BIEventDetails& details) {
    Value extras = details.extras;
    // The client data travels as JSON text inside the extras, not as a nested table.
    extras.set("client"_k, json::encode(SelfUpdate::getClientData()));
    extras.set("referrer"_k, {});
    // The effective referrer goes at the top level of the parameters. Custom data that is not a
    // table is replaced by an empty value, so the key is still there.
    const Value params = {
        {"type", type},     {"referrer", orLastReferrer(details.referrer)},
        {"extras", extras}, {"custom_data", details.customData.isTable() ? details.customData : Value()},
        {"fp_id", saleId},  {"format", format}};
    sendAtOnce("send_event", params, /*silent=*/true);
}

void BIClientController::SendClickSaleItemDetails(const Value& saleId, std::string_view itemUid,
                                                  std::string_view parentUid, const Value& type,
                                                  std::optional<int> referrer) {
    NetController::GetInstance().netRequest({.controller = "biclient",
                                             .action = "click_item",
                                             .params = {{"fp_id", saleId},
                                                        {"item_uid", itemUid},
                                                        {"parent_uid", parentUid},
                                                        {"referrer", orLastReferrer(referrer)},
                                                        {"type", type}}});
}

void BIClientController::SendClickCityTimerBarEvent(std::string_view clickedAction,
                                                    const std::vector<std::string>& idleActions) {
    // Starts as a list, so that with no idle actions the report still carries an empty list.
    Value idle = Value::list();
    for (const std::string& action : idleActions)
        idle.push(action);
    sendAtOnce("click_city_timer_bar_event", {{"user_action_clicked", clickedAction}, {"user_actions_idle", idle}});
}

void BIClientController::SendClickQuestBarEvent(const Value& questId) {
    // The id passes through optionalNumber, so the report carries a number or nothing, whatever
    // form the caller held it in.
    sendAtOnce("click_quest_bar_event", {{"quest_id", questId.optionalNumber()}});
}

void BIClientController::SendAlliancePopupEvent(AlliancePopup popup, AllianceAction action, const Value& cause,
                                                std::int64_t allianceId, int allianceSize, int allianceRank) {
    sendAtOnce("send_alliance_popup_event", {{"popup_id", int(popup)},
                                             {"popup_action", int(action)},
                                             {"popup_cause", cause},
                                             {"popup_alliance_id", allianceId},
                                             {"popup_alliance_size", allianceSize},
                                             {"popup_alliance_rank", allianceRank}});
}

void BIClientController::SendDownloadPopupEvent(const Value& action) {
    sendAtOnce("send_download_popup_event", {{"user_action", action}});
}

} // namespace veldrane
