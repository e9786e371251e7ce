#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/MailRules.h"
#include "sandbox/rules/QuestRewards.h"

#include <string>

namespace veldrane::sandbox {

namespace {

constexpr double kDay = 24 * 3600;
/// The report of a day's login reward, as the client's report documents number it.
constexpr int kDailyLoginReport = 57;

Value streakRow(const Call& call, const Value& record) {
    return call.findRow("LoginStreak", "uid", record["streak_uid"]);
}

std::size_t stepCount(const Value& streak) {
    return streak["steps"].isList() ? streak["steps"].size() : 0;
}

/// Each player has every streak of the sheet, from its first step.
void openStreaks(Call& call) {
    if (call.player.isBot())
        return;
    for (const Value& streak : call.content.sheet("LoginStreak").items()) {
        const std::string key = streak["id"].text();
        if (!call.player.record("UserLoginStreak", key).isPresent())
            call.player.set("UserLoginStreak", key,
                            {{"streak_uid", streak["uid"]}, {"streak_step", 1}, {"claimed", 0}, {"next_ts", 0}});
    }
}

/// A claimed step gives way to the next once its day has come; a day missed starts the streak again.
void advanceStreaks(Call& call) {
    for (const auto& [key, record] : call.player.records("UserLoginStreak").fields()) {
        if (record["claimed"].integer() != 1 || call.now < record["next_ts"].number())
            continue;
        const Value streak = streakRow(call, record);
        const int step = record["streak_step"].integer();
        const bool missed = call.now >= record["next_ts"].number() + kDay;
        const bool finished = static_cast<std::size_t>(step) >= stepCount(streak);
        call.player.set("UserLoginStreak", key,
                        {{"streak_step", missed || finished ? 1 : step + 1}, {"claimed", 0}, {"next_ts", 0}});
    }
}

/// Tells the player what the day's step of the streak gave. Each streak's report is titled by the streak's own texts,
/// since two streaks reach the same day side by side.
void fileDailyLoginReport(Call& call, const Value& streak, int step, const Value& paid) {
    const Value preview = {
        {"title", streak["report_title"].text("dailyloginreport_title")},
        {"title_data", {{"day", step}}},
        {"subject", streak["report_subject"].text("dailyloginreport_subject")},
        {"subject_data", {{"day", step}}},
        {"body", "dailyloginreport_body"},
        {"body_data", Value::map()},
    };
    const Value payload = {{"streak_uid", streak["uid"]}, {"name", streak["name"]}, {"step", step}, {"rewards", paid}};
    fileReportOfType(call.kingdom, call.now, call.player.id(), kDailyLoginReport, preview, payload);
}

Value claim(Call& call) {
    const std::string uid = call.text("streak_uid");
    for (const auto& [key, record] : call.player.records("UserLoginStreak").fields()) {
        if (record["streak_uid"].text() != uid)
            continue;
        require(record["claimed"].integer() == 0, "login_streak_already_claimed");
        const Value streak = streakRow(call, record);
        const int step = record["streak_step"].integer();
        require(step >= 1 && static_cast<std::size_t>(step) <= stepCount(streak), "login_streak_not_found");
        const Value paid = grantRewards(call, streak["steps"].at(static_cast<std::size_t>(step) - 1)["rewards"]);
        call.player.set("UserLoginStreak", key, {{"claimed", 1}, {"next_ts", call.now + kDay}});
        fileDailyLoginReport(call, streak, step, paid);
        return {{"rewards", paid}};
    }
    throw Refusal("login_streak_not_found");
}

Value refresh(Call& call) {
    openStreaks(call);
    advanceStreaks(call);
    return {};
}

} // namespace

void addLoginStreakRules(Rules& rules) {
    rules.onLogin.push_back([](Call& call, Value&) { refresh(call); });
    rules.actions["login_streak/claim"] = claim;
    rules.actions["login_streak/refresh"] = refresh;
    rules.actions["login_streak/refresh_sale"] = [](Call& call) {
        call.row("LoginStreak", "uid", call.text("streak_uid"));
        return refresh(call);
    };
}

} // namespace veldrane::sandbox
