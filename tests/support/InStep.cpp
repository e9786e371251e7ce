#include "support/InStep.h"

#include "base/Json.h"
#include "base/Strings.h"
#include "framework/core/containers/Collections.h"
#include "framework/data/StaticData.h"
#include "framework/data/SyncedData.h"
#include "framework/data/SyncedRegistry.h"
#include "framework/data/User.h"
#include "framework/net/NetController.h"
#include "framework/net/NetRequest.h"
#include "framework/net/NetSession.h"
#include "framework/ui/widgets/screens/NetFeedback.h"
#include "game/city/CityResource.h"
#include "game/rules/bonuses/BonusModel.h"
#include "platform/app/ServerTime.h"
#include "support/SandboxProcess.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <algorithm>
#include <cmath>
#include <fmt/core.h>
#include <gtest/gtest.h>

namespace veldrane {
namespace {

/// A field that holds a number keeps it against a text that is not one, until the server clears the field. So a number
/// that a spoilt answer put in a text field outlasts even a fetch.
bool keepsItsNumber(const Value& client, const Value& server) {
    return client.isNumber() && server.isText() && !server.view().empty() && !server.optionalNumber();
}

/// A subscription sale's page must carry the legal disclaimers, so the client adds them to its own copy of the sale's
/// text pairs. The rest of the pairs are the server's.
std::string withoutDisclaimers(std::string_view pairs) {
    std::string kept;
    for (const std::string& entry : strings::split(pairs, ",")) {
        if (strings::trim(entry).starts_with("sub_legal_disclaimer_"))
            continue;
        kept += (kept.empty() ? "" : ",") + entry;
    }
    return kept;
}

bool sameField(const Value& client, const Value& server) {
    if (server.isNumber() && client.isNumber())
        return std::abs(client.number() - server.number()) <= 1e-6 * std::max(1.0, std::abs(server.number()));
    return deepEqual(client, server) || keepsItsNumber(client, server);
}

/// How far apart the client's reading of the server's clock and the moment of its last prediction may be.
constexpr double kClockSlack = 2;
/// In real seconds: a change that the server made by itself reaches a client on a loaded machine late.
constexpr double kPatience = TestClient::kPatience;

/// How a currency's balance grows: per hour, up to a cap in whole units.
struct Rate {
    double income = 0;
    double cap = 0;
};

/// The sandbox keeps a balance as it was at the city's last catch-up, and the client counts on from there. Both count
/// by the client's reading of the server's clock, since a test moves the client's time on faster than the real one.
struct Balances {
    const Value& rates;
    double elapsed;

    std::optional<Rate> rate(std::string_view recordKey) const {
        const int currencyId = Value(SyncedData::_unpackKey(recordKey).back()).integer();
        const StaticData* currency = StaticData::FindClass("Currency")->Get(currencyId);
        const Value rate = currency ? rates[Key(currency->uid())] : Value();
        if (!rate.isTable())
            return std::nullopt;
        return Rate{rate["income"].number(), rate["cap"].number()};
    }
};

/// The cap stops the count, but the second in which the store fills up counts in full.
double balanceByNow(const Value& server, const Rate& rate, double elapsed) {
    const double room = rate.cap * CityResource::kAmountScale - server.number();
    if (!(rate.income > 0) || !(room > 0) || !(elapsed > 0))
        return server.number();
    return server.number() + rate.income * std::min(elapsed, std::ceil(room / rate.income));
}

bool sameBalance(const Value& client, const Value& server, const Rate& rate, double elapsed) {
    return std::abs(client.number() - balanceByNow(server, rate, elapsed)) <= rate.income * kClockSlack + 1;
}

/// Adds a line for each disagreement.
void compareClass(const SyncedClass& records, const Value& saved, const Balances& balances,
                  std::vector<std::string>& differences) {
    for (const auto& [key, fields] : saved.fields()) {
        const Ref<SyncedData> record = records.Get(key);
        if (!record || record->isDeleted()) {
            differences.push_back("The client lacks " + records.serverKey() + " " + std::string(key) + ": " +
                                  json::encode(fields));
            continue;
        }
        const auto* bonuses = dynamic_cast<const BonusModel*>(record.get());
        const std::optional<Rate> rate = records.serverKey() == "CityResource" ? balances.rate(key) : std::nullopt;
        for (const auto& [name, value] : fields.fields()) {
            const Value held =
                bonuses ? Value(collections::valueOr(bonuses->bonuses(), name)) : record->getField(Key(name));
            bool same =
                rate && name == "amount" ? sameBalance(held, value, *rate, balances.elapsed) : sameField(held, value);
            if (!same && records.serverKey() == "empireinappsale" && name == "text_pairs" && held.isText() &&
                value.isText())
                same = withoutDisclaimers(held.view()) == withoutDisclaimers(value.view());
            if (same)
                continue;
            std::string difference = records.serverKey() + " " + std::string(key) + "." + std::string(name) + " is " +
                                     json::encode(held) + " on the client and " + json::encode(value) +
                                     " on the server";
            if (rate && name == "amount")
                difference +=
                    fmt::format(", which comes to {:.0f} by now", balanceByNow(value, *rate, balances.elapsed));
            differences.push_back(std::move(difference));
        }
    }
    for (const Ref<SyncedData>& record : records.GetAll()) {
        if (!record->isDeleted() && !saved[Key(record->key())].isTable())
            differences.push_back("The server has no " + records.serverKey() + " " + record->key());
    }
}

/// Every class that the sandbox saved, or only those of `serverKeys` when it is given.
std::vector<std::string> differencesFrom(const Value& saved, const std::vector<std::string>* serverKeys) {
    const double elapsed = serverTime() - saved["records"]["city"]["1"]["last_catchup_ts"].number();
    const Balances balances{saved["notes"]["resource_rates"], elapsed};
    std::vector<std::string> differences;
    for (const auto& [serverKey, records] : saved["records"].fields()) {
        if (serverKeys && std::ranges::find(*serverKeys, serverKey) == serverKeys->end())
            continue;
        const SyncedClass* synced = SyncedRegistry::GetInstance().findByServerKey(serverKey);
        // A class that the client fetches only when a page asks for it is the server's alone until then, as after a
        // restart before the page opens again.
        if (synced && !(synced->mode() == SyncMode::SyncManual && synced->count() == 0))
            compareClass(*synced, records, balances, differences);
    }
    return differences;
}

bool expectInStepFor(TestClient& client, SandboxProcess& sandbox, const std::vector<std::string>* serverKeys) {
    EXPECT_TRUE(client.runUntil([] { return NetController::GetInstance().pendingCount() == 0; }))
        << "The client still waits for an answer";
    const Ref<User> user = User::current();
    if (!user) {
        ADD_FAILURE() << "The client has no player";
        return false;
    }
    // What the server changes by itself, such as work that ends, reaches the client a moment later.
    std::vector<std::string> differences;
    const bool agreed = client.runUntil(
        [&] {
            const Value saved = sandbox.savedPlayer(user->id());
            differences = saved["records"].isTable() ? differencesFrom(saved, serverKeys)
                                                     : std::vector<std::string>{"The sandbox has no such player"};
            return differences.empty();
        },
        kPatience);
    for (const std::string& difference : differences)
        ADD_FAILURE() << difference;
    return agreed;
}

} // namespace

bool expectInStep(TestClient& client, SandboxProcess& sandbox) {
    return expectInStepFor(client, sandbox, nullptr);
}

bool expectInStep(TestClient& client, SandboxProcess& sandbox, const std::vector<std::string>& serverKeys) {
    return expectInStepFor(client, sandbox, &serverKeys);
}

bool fetchClasses(TestClient& client, const std::vector<std::string>& classKeys) {
    bool applied = false;
    bool failed = false;
    NetSession::GetCurrent().fetchClasses(classKeys, [&] { applied = true; }, [&](const NetError&) { failed = true; });
    return client.runUntil([&] { return applied || failed; }) && applied;
}

bool fetchAll(TestClient& client, SandboxProcess& sandbox) {
    const Ref<User> user = User::current();
    if (!user)
        return false;
    std::vector<std::string> classKeys;
    for (const auto& [serverKey, records] : sandbox.savedPlayer(user->id())["records"].fields()) {
        if (SyncedRegistry::GetInstance().findByServerKey(serverKey))
            classKeys.emplace_back(serverKey);
    }
    return fetchClasses(client, classKeys);
}

void expectSettled(const Screen& screen) {
    EXPECT_FALSE(screen.isOpen(NetFeedback::kBusyDocument) && screen.document(NetFeedback::kBusyDocument)->IsShown())
        << "The busy indicator shows";
    for (const std::string_view name : {"rotating_spinner", "global_small_loading_spinner", "ignore-clicks"}) {
        for (const Ref<rml::Element>& element : screen.visibleWithClass(name))
            ADD_FAILURE() << "'" << element->GetId() << "' of the class " << name << " shows in "
                          << element->GetOwnerDocument()->GetSourceURL();
    }
}

} // namespace veldrane
