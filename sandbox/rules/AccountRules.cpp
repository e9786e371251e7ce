#include "platform/device/Digest.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/MailRules.h"
#include "sandbox/rules/QuestRewards.h"

#include <algorithm>
#include <cmath>

namespace veldrane::sandbox {
namespace {

constexpr int kStartingFavor = 1000;
/// The report of an account's registration and what it earned.
constexpr int kAccountCreatedReport = 30;

void createUser(Call& call) {
    const int id = call.player.id();
    call.player.set("user", std::to_string(id),
                    {{"install_ts", call.now}, {"favor", kStartingFavor}, {"lang_code", "en"}});
}

bool isPlausibleAddress(const std::string& address) {
    const auto at = address.find('@');
    return at != std::string::npos && at > 0 && address.find('.', at) != std::string::npos &&
           address.find_first_of(" \t\r\n") == std::string::npos;
}

/// Keeps a salted digest of the password, never the password itself. The answer "failed" is the refusal.
Value registerWithEmail(Call& call) {
    const std::string address = call.params["email_address"].text();
    const std::string password = call.params["password"].text();
    if (!isPlausibleAddress(address) || password.size() < 6)
        return "failed";
    const std::string salt = platform::makeUuid();
    call.player.notes().set("email", {{"address", address},
                                      {"salt", salt},
                                      {"password_digest", platform::sha256Hex(salt + password)},
                                      {"confirmed", false}});
    return {{"email_address", address}};
}

/// The account's first confirmed address earns the registration's reward, the sample's `QDAccountReward` rows, once:
/// it is paid at once and reported by mail. A changed address earns nothing more.
void rewardFirstRegistration(Call& call) {
    if (call.player.notes()["registration_rewarded"].truthy())
        return;
    call.player.notes().set("registration_rewarded", true);
    Value paid = Value::map();
    for (const Value& row : call.content.sheet("QDAccountReward").items())
        for (const auto& [uid, amount] : grantRewards(call, row["rewards"]).fields())
            paid.set(uid, paid[uid].number() + amount.number());
    if (paid.empty())
        return;
    const Value preview = {
        {"title", "qdaccountreport_title"}, {"title_data", Value::map()},     {"subject", "qdaccountreport_subject"},
        {"subject_data", Value::map()},     {"body", "qdaccountreport_body"}, {"body_data", Value::map()},
    };
    // The address stays out of the report, which its reader may share in chat.
    fileReportOfType(call.kingdom, call.now, call.player.id(), kAccountCreatedReport, preview, {{"rewards", paid}});
}

/// The sandbox sends no mail: the address counts as confirmed the first time the client asks.
Value isEmailConfirmed(Call& call) {
    Value email = call.player.notes()["email"];
    if (!email.isTable())
        return 0;
    if (!email["confirmed"].truthy())
        rewardFirstRegistration(call);
    email.set("confirmed", true);
    const std::string token = platform::makeUuid();
    Value digests = call.player.notes()["credential_digests"];
    if (!digests.isTable())
        call.player.notes().set("credential_digests", digests = Value::list());
    digests.push(platform::sha256Hex(token));
    return {{"email_address", email["address"]}, {"token", token}};
}

Value linkedAccounts(Call& call) {
    Value accounts = Value::list();
    for (const Value& id : call.player.notes()["linked"].items())
        accounts.push({{"user_id", id}});
    return {{"user_data", accounts}};
}

/// The account of the first city: the caller's own, or for a second city the account that it is linked to.
const Player* firstCityOf(Call& call) {
    const Value user = call.player.record("user", std::to_string(call.player.id()));
    if (user["account_tier"].number(1) <= 1)
        return &call.player;
    const Value linked = call.player.notes()["linked"];
    return linked.size() > 0 ? call.kingdom.player(linked.at(0).integer()) : nullptr;
}

double ownBonus(const Player& player, std::string_view uid) {
    double total = 0;
    for (const char* model : {"empirebonus", "citybonus"})
        for (const auto& [key, record] : player.records(model).fields())
            total += record[uid].number();
    return total;
}

/// How long the first city's trial of the second city still runs, in whole seconds: -1 when its portal is unlocked
/// for good, so that the trial never ends, and 0 when no trial runs.
Value remainingTrial(Call& call) {
    const Player* first = firstCityOf(call);
    if (!first)
        return 0;
    if (ownBonus(*first, "unlock_portal") > 0)
        return -1;
    double ends = 0;
    for (const auto& [key, buff] : first->records("citybuff").fields()) {
        const Value definition = call.findRow("Buff", "id", buff["buff_id"]);
        if (definition["benefit"]["preview_2nd_city"].number() > 0)
            ends = std::max(ends, buff["end_time"].number());
    }
    return std::max(0.0, std::ceil(ends - call.now));
}

Value sendClasses(Call& call) {
    const Value classes = call.json("classes");
    require(classes.isList(), "Malformed classes param");
    for (const Value& classKey : classes.items())
        call.player.sendClass(classKey.text());
    return {};
}

/// The newest release of the client, when one is published: the client compares it with its own version.
void offerRelease(Call& call, Value& answer) {
    const KingdomSettings& settings = call.kingdom.settings();
    if (!settings.releaseVersion.empty())
        answer.set("download_popup", {{"version", settings.releaseVersion}, {"url", settings.releaseUrl}});
}

} // namespace

void addAccountRules(Rules& rules) {
    rules.onNewPlayer.push_back(createUser);
    rules.onLogin.push_back(offerRelease);
    rules.actions["sync/get"] = sendClasses;
    rules.actions["qelqdaccount/register_with_email"] = registerWithEmail;
    rules.actions["qdaccount/is_email_confirmed"] = isEmailConfirmed;
    rules.actions["account/get_linked_accounts"] = linkedAccounts;
    rules.actions["user/get_remaining_trial_duration"] = remainingTrial;
}

} // namespace veldrane::sandbox
