#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/EmpireNotices.h"

namespace veldrane::sandbox {

namespace {

/// The notices kept for a player: at most this many, the oldest going first.
constexpr std::size_t kMostKept = 50;

Value noticesOf(const Call& call) {
    Value notices = call.player.notes()["notices"];
    if (!notices.isPresent())
        call.player.notes().set("notices", notices = Value::list());
    return notices;
}

Value signIn(Call& call) {
    const int id = call.integer("receipt_id");
    for (Value notice : noticesOf(call).items()) {
        if (notice["id"].integer() == id) {
            notice.set("signed", true);
            return Value::map();
        }
    }
    throw Refusal("error_request_failed");
}

/// A notice that no session signed for is told once more, at the next login, by its kind; it counts as told then.
void listMissed(Call& call, Value& answer) {
    Value missed = Value::map();
    bool any = false;
    for (Value notice : noticesOf(call).items()) {
        if (notice["signed"].truthy())
            continue;
        missed.set(std::to_string(notice["reason"].integer()), true);
        notice.set("signed", true);
        any = true;
    }
    if (any)
        answer.set("missed_events", missed);
}

} // namespace

void EmpireNotices::send(Call& call, int reason) {
    Value notes = call.player.notes();
    const int id = notes["last_notice_id"].integer(0) + 1;
    notes.set("last_notice_id", id);
    const Value notices = noticesOf(call);
    Value kept = Value::list();
    const std::size_t skip = notices.size() >= kMostKept ? notices.size() - kMostKept + 1 : 0;
    std::size_t index = 0;
    for (const Value& notice : notices.items()) {
        if (index++ >= skip)
            kept.push(notice);
    }
    kept.push({{"id", id}, {"reason", reason}, {"time", call.now}, {"signed", false}});
    notes.set("notices", kept);
    call.player.pushEvent("EVENT_EMPIRE_RECEIVED_NOTICE", {{"id", id}, {"reason", reason}});
}

void addEmpireNoticeRules(Rules& rules) {
    rules.actions["EventReceipt/sign_in"] = signIn;
    rules.onLogin.push_back(listMissed);
}

} // namespace veldrane::sandbox
