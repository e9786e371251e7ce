#include "platform/device/Digest.h"
#include "sandbox/rules/AllRules.h"

namespace veldrane::sandbox {
namespace {

constexpr int kStartingFavor = 1000;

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

/// The sandbox sends no mail: the address counts as confirmed the first time the client asks.
Value isEmailConfirmed(Call& call) {
    Value email = call.player.notes()["email"];
    if (!email.isTable())
        return 0;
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

/// Seconds; -1 when the trial never ends. A test sets the note `trial_remaining`.
Value remainingTrial(Call& call) {
    const Value remaining = call.player.notes()["trial_remaining"];
    return remaining.isPresent() ? remaining : Value(-1);
}

Value sendClasses(Call& call) {
    const Value classes = call.json("classes");
    require(classes.isList(), "Malformed classes param");
    for (const Value& classKey : classes.items())
        call.player.sendClass(classKey.text());
    return {};
}

} // namespace

void addAccountRules(Rules& rules) {
    rules.onNewPlayer.push_back(createUser);
    rules.actions["sync/get"] = sendClasses;
    rules.actions["qelqdaccount/register_with_email"] = registerWithEmail;
    rules.actions["qdaccount/is_email_confirmed"] = isEmailConfirmed;
    rules.actions["account/get_linked_accounts"] = linkedAccounts;
    rules.actions["user/get_remaining_trial_duration"] = remainingTrial;
}

} // namespace veldrane::sandbox
