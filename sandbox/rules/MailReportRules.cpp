/*
 * Builds the reports that the kingdom files for players and lets a player share one with its
 * alliance. Each public filing function turns game data into a preview, which holds text keys with
 * the data to fill them, and a payload. Both go through fileReport, which stores the message by
 * the mail rules' deliver and then announces it. Sharing runs the other way: generateSharedReport
 * finds the player's own filed copy and writes its payload to a separate shared_report record,
 * which sharedReportData later reads for alliance members and the sharer.
 */
#include "sandbox/rules/MailRules.h"
#include "sandbox/rules/MailSteps.h"

#include "base/Json.h"
#include "sandbox/rules/Alliances.h"
#include "sandbox/rules/CityRules.h"
#include "sandbox/rules/PlayerNames.h"
#include "sandbox/rules/ProfileStats.h"
#include "sandbox/rules/Quotas.h"

#include <string>

// The reports that the kingdom files in the players' reports mailboxes: battles, scouting, rewards and those of other
// types; and the reports that a player shares with its alliance.

namespace veldrane::sandbox {
namespace {

using PlayerNames::kKingdomSender;
constexpr int kReports = 2;
/// Report types, as the client's report documents number them.
constexpr int kScoutReport = 2;
constexpr int kScoutedReport = 12;
constexpr int kBattleReport = 38;
constexpr int kRewardReport = 44;
// Written on each report's attachment here and checked again before sharing, so both uses must
// keep the same text.
constexpr std::string_view kReportType = "qel/report";

// The payload is stored as encoded JSON text, not as a table; sharedReportData decodes it again.
// The list holds exactly one attachment, which is why sharing reads only the one at index 0.
Value reportAttachment(int reportType, const Value& payload) {
    return Value::list({Value{
        {"type", kReportType}, {"report_type", reportType}, {"payload", json::encode(payload)}, {"status", ""}}});
}

/// A report in the player's reports mailbox.
void fileReport(const Post& post, int userId, const Value& preview, int reportType, const Value& payload) {
    // The id comes from the same series as players' letters, so a report and a letter never get
    // the same number and findMessage can look an id up across mailboxes. The subject and body are
    // copied out of the preview, so each caller must put both there.
    const Value message = {
        {"message_id", nextId(post.kingdom, Series::Letters)},
        {"parent_id", 0},
        {"reply_to_id", 0},
        {"from", kKingdomSender},
        {"filed_report", true},
        {"subject", preview["subject"]},
        {"body", preview["body"]},
        {"timestamp", static_cast<std::int64_t>(post.now)},
        {"attachments", reportAttachment(reportType, payload)},
        {"preview", preview},
        {"is_read", 0},
    };
    // Delivery comes first because announce recounts the badges from the mailbox tally, which must
    // already include this report and leave out any older one that a full mailbox dropped.
    deliver(post, userId, kReports, message);
    announce(post, userId, kReports);
}

Value place(int provinceId, int chunkId, int tileId) {
    return {{"province_id", provinceId}, {"chunk_id", chunkId}, {"tile_id", tileId}};
}

// Gives the outcome as seen by one side. The draw is tested first, since the comparison below
// takes any result other than AttackerWon as a win for the defender. With a result that is neither
// of these, the attacker gets false == true, a defeat, and the defender false == false, a victory;
// glorious then picks the stronger wording for both.
const char* statusOf(const BattleReport& report, bool attacker) {
    if (report.result == BattleResult::Draw)
        return "battlereport_draw";
    const bool won = (report.result == BattleResult::AttackerWon) == attacker;
    if (won)
        return report.glorious ? "battlereport_glorious_victory" : "battlereport_victory";
    return report.glorious ? "battlereport_massive_defeat" : "battlereport_defeat";
}

std::string nameIn(const Post& post, int userId) {
    return post.empire(userId)["name"].text();
}

/// Tells a player whose place was scouted who came, from where, and what they saw.
void fileScoutedReport(const Post& post, int scoutId, int targetId, const Value& location) {
    // The scout must exist because its city is read below, and the target because fileReport
    // itself doesn't check its reader.
    Player* scout = post.player(scoutId);
    if (!scout || !post.player(targetId))
        return;
    // A scout without a membership record has no alliance to look up, and the report then carries
    // an empty tag.
    const Value membership = post.kingdom.record("membership", std::to_string(scoutId));
    const Value alliance = membership ? post.kingdom.record("alliance", membership["alliance_id"].text()) : Value();
    const Value home = scout->record("city", kCityKey)["map"];
    const Value payload = {
        {"scout_name", nameIn(post, scoutId)},
        {"scout_alliance_tag", alliance ? alliance["tag"].text() : std::string()},
        {"scout_location", place(home["province_id"].integer(), home["chunk_id"].integer(), home["tile_id"].integer())},
        {"location", location},
    };
    const Value preview = {
        {"title", "scoutedreport_title"},     {"title_data", {{"name", nameIn(post, scoutId)}}},
        {"subject", "scoutedreport_subject"}, {"subject_data", location},
        {"body", "scoutedreport_body"},       {"body_data", Value::map()},
    };
    fileReport(post, targetId, preview, kScoutedReport, payload);
}

} // namespace

/// Whether the kingdom filed this copy as a report. Reports filed before the mark came lie in the reports mailbox,
/// where no player's letter goes.
bool isFiledReport(const Value& message) {
    // The mark is what still identifies a report copied into another mailbox, since deliver
    // overwrites mailbox_id on each copy but leaves filed_report alone.
    return message["filed_report"].truthy() || message["mailbox_id"].integer() == kReports;
}

/// A report that the kingdom filed for the player, which the player shares with its alliance: the data as the kingdom
/// filed it. A letter is never shared as a report, whatever it carries.
Value generateSharedReport(Call& call) {
    const Post mail = postOf(call);
    // The search covers only the calling player's own copies, so a player can't share a report by
    // naming an id from someone else's mailbox.
    const Value found = findMessage(mail, call.player.id(), idParam(call, "message_idx"));
    require(found && isFiledReport(found), "unable_to_share_report");
    const Value attachment = found["attachments"].at(0);
    require(attachment["type"] == kReportType, "unable_to_share_report");
    const Value alliance = Alliances::allianceOf(call, call.player.id());
    require(static_cast<bool>(alliance), "unable_to_share_report");
    // Spent only after the checks above, so a request refused by them uses up none of the quota.
    Quotas::spend(call, Quotas::kSharedReports);
    const std::int64_t reportId = nextId(call.kingdom, Series::Letters);
    // The record holds its own copy of the type and payload, so the shared report stays readable
    // after the sharer archives the mail. It also fixes the alliance at the moment of sharing.
    call.kingdom.set("shared_report", std::to_string(reportId),
                     {{"report_id", reportId},
                      {"owner_id", call.player.id()},
                      {"alliance_id", alliance["id"]},
                      {"report_type", attachment["report_type"]},
                      {"payload", attachment["payload"]},
                      {"timestamp", call.now}});
    return {{"report_id", reportId},
            {"report_type", attachment["report_type"]},
            {"owner_name", empireOf(call, call.player.id())["name"]}};
}

/// A report shared with the alliance, for its members and its sharer; to anyone else it is as if there were none.
Value sharedReportData(Call& call) {
    const Value shared = call.kingdom.record("shared_report", call.text("report_id"));
    require(static_cast<bool>(shared), "bad_report_id");
    const Value alliance = Alliances::allianceOf(call, call.player.id());
    // Compares with the alliance stored at sharing time: if the sharer moves to another alliance,
    // the report stays with the old one. A reader without an alliance can pass only as the owner.
    const bool sameAlliance = alliance && alliance["id"].integer() == shared["alliance_id"].integer();
    require(sameAlliance || shared["owner_id"].integer() == call.player.id(), "bad_report_id");
    // Text that doesn't decode gives an empty map instead of a refusal; the raw text is sent as
    // attachment_content either way.
    const std::optional<Value> data = json::decode(shared["payload"].text());
    return {{"data", data ? *data : Value::map()},
            {"report_type", shared["report_type"]},
            {"report_owner", shared["owner_id"]},
            {"attachment_content", shared["payload"]},
            {"attachment_content_id", shared["report_type"]},
            {"user_id", shared["owner_id"]}};
}

// Copies the side before adding the hero, so the battle's own data stays unchanged for the next
// reader's report. The hero's name and level come from the owner's record at filing time, with
// level 1 when none is stored. Without a hero id, an owner or a hero record, nothing is added.
Value shownSide(Kingdom& kingdom, const BattleReport& report, bool attacker) {
    const Value& side = attacker ? report.attacker : report.defender;
    Value shown = side.isTable() ? deepCopy(side) : Value::map();
    const int heroId = attacker ? report.attackerHero : report.defenderHero;
    const Player* owner = heroId > 0 ? kingdom.player(attacker ? report.attackerId : report.defenderId) : nullptr;
    if (const Value hero = owner ? owner->record("hero", std::to_string(heroId)) : Value(); hero)
        shown.set("hero", {{"name", hero["name"]}, {"level", hero["level"].integer(1)}});
    return shown;
}

void fileBattleReport(Kingdom& kingdom, double now, const BattleReport& report) {
    const Post post{kingdom, nullptr, now};
    // The flag says whether the reader sees the battle from the attacker's side, and allies always
    // do. With attacker 7, defender 0 and ally 9, players 7 and 9 each get an attack report and 0
    // is skipped below.
    std::vector<std::pair<int, bool>> readers = {{report.attackerId, true}, {report.defenderId, false}};
    for (const int ally : report.allies)
        readers.emplace_back(ally, true);
    for (const auto& [userId, attacker] : readers) {
        const int otherId = attacker ? report.defenderId : report.attackerId;
        if (userId == 0 || !post.player(userId))
            continue;
        const char* status = statusOf(report, attacker);
        // Built anew for each reader, because status and is_attacker depend on the side, while the
        // two sides and the loot are the same for all readers.
        const Value combat = {{"status", status},
                              {"result", static_cast<int>(report.result)},
                              {"is_attacker", attacker},
                              {"target_type", report.targetType},
                              {"province_id", report.provinceId},
                              {"chunk_id", report.chunkId},
                              {"tile_id", report.tileId}};
        const Value payload = {{"combat_info", combat},
                               {"attacker", shownSide(kingdom, report, true)},
                               {"defender", shownSide(kingdom, report, false)},
                               {"attacker_name", nameIn(post, report.attackerId)},
                               {"defender_name", nameIn(post, report.defenderId)},
                               {"loot", report.loot.isTable() ? report.loot : Value::map()}};
        const Value preview = {
            {"title", attacker ? "battlereport_title_attack" : "battlereport_title_defend"},
            {"title_data", {{"name", nameIn(post, otherId)}}},
            {"subject", "battlereport_subject"},
            {"subject_data", place(report.provinceId, report.chunkId, report.tileId)},
            {"body", status},
            {"body_data", Value::map()},
        };
        fileReport(post, userId, preview, kBattleReport, payload);
    }
}

void fileScoutReport(Kingdom& kingdom, double now, int scoutId, int targetId, int provinceId, int chunkId, int tileId,
                     const Value& intel) {
    const Post post{kingdom, nullptr, now};
    if (!post.player(scoutId))
        return;
    // Only scouting a place that a player holds counts towards the scout's statistics.
    if (targetId != 0)
        ProfileStats::countScouting(kingdom, scoutId);
    // A deep copy, since the fields added next must not appear in the caller's intel. Intel that
    // isn't a table becomes an empty map, so the report still goes out with its name and location.
    Value payload = intel.isTable() ? deepCopy(intel) : Value::map();
    payload.set("target_name", nameIn(post, targetId));
    payload.set("location", place(provinceId, chunkId, tileId));
    // A place that no player holds has no name to tell: its title gives where the scouts went.
    const bool held = targetId != 0;
    const Value preview = {
        {"title", held ? "scoutreport_title" : "scoutreport_title_unheld"},
        {"title_data", held ? Value{{"name", nameIn(post, targetId)}} : place(provinceId, chunkId, tileId)},
        {"subject", "scoutreport_subject"},
        {"subject_data", place(provinceId, chunkId, tileId)},
        {"body", "scoutreport_body"},
        {"body_data", Value::map()},
    };
    fileReport(post, scoutId, preview, kScoutReport, payload);
    // The scouted player is told as well, in a report that names the scout but carries none of the
    // intel. It is dropped if that player doesn't exist.
    if (held)
        fileScoutedReport(post, scoutId, targetId, place(provinceId, chunkId, tileId));
}

void fileRewardReport(Kingdom& kingdom, double now, int userId, const std::string& titleKey, const Value& rewards,
                      const Value& eventId) {
    const Post post{kingdom, nullptr, now};
    if (!post.player(userId))
        return;
    const Value preview = {
        {"title", titleKey},
        {"title_data", Value::map()},
        {"subject", "rewardreport_subject"},
        {"subject_data", Value::map()},
        {"body", "rewardreport_body"},
        {"body_data", Value::map()},
    };
    Value payload = {{"rewards", rewards.isTable() ? rewards : Value::map()}};
    // The payload has an event_id only when the caller gives one, and then as text whatever its
    // type.
    if (eventId.isPresent())
        payload.set("event_id", eventId.toString());
    fileReport(post, userId, preview, kRewardReport, payload);
}

// Lets other rules file a report type of their own, as the login streak does with type 57. The
// preview must carry subject and body, which fileReport copies into the message. For a player that
// doesn't exist nothing is filed, and the caller isn't told.
void fileReportOfType(Kingdom& kingdom, double now, int userId, int reportType, const Value& preview,
                      const Value& payload) {
    const Post post{kingdom, nullptr, now};
    if (post.player(userId))
        fileReport(post, userId, preview, reportType, payload);
}

} // namespace veldrane::sandbox
