#include "FuzzSeeds.h"
#include "KeptFixture.h"
#include "base/Errors.h"
#include "base/Json.h"
#include "framework/data/SyncedData.h"
#include "framework/data/SyncedRegistry.h"
#include "framework/net/Net.h"
#include "framework/net/NetSession.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Popup.h"
#include "game/buildings/actions/BuildingActions.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/items/catalogue/FavorItem.h"
#include "game/items/catalogue/costs/ItemPurchase.h"
#include "game/items/catalogue/use/ItemUse.h"
#include "platform/app/Clock.h"
#include "platform/app/ServerTime.h"
#include "support/PlainPlayer.h"
#include "support/Records.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <cstdint>
#include <optional>
#include <string>

using namespace veldrane;

// Each input is something that the game server says. Its first byte chooses how it arrives: 'r' makes the rest a frame
// of the real-time channel; any other byte makes the rest the body of the answer to a call, and picks which call (the
// digits 0 to 7 pick them in the order of `Call`).
//
// The client is the one the tests use, with the game's features and the sample sheets, logged in to a scripted server,
// with a small city: a stronghold, a farm that is set to work for the calls that need it, resource packs and speed-ups.
// Whatever the input holds, errors may be logged and script errors reported, but nothing may crash, leak or misuse
// memory; leaks are looked for once the process ends. One client takes the inputs in turn: after each, its requests,
// popups and log, its clocks and all its records are put back as they were, so that a finding replays from its file
// alone. An input from which the client would take a message number, an event, the end of the session or a message of a
// feature's own kind reaches state that nothing puts back, and the next input gets a fresh client.

namespace {

constexpr int kStronghold = 1;
constexpr int kFarm = 21;
constexpr int kPlot = 30;

/// The calls whose answers the input stands for, each with its own handling of what comes back.
enum class Call { Upgrade, Build, UseItem, BuyItem, Cancel, FreeSpeedup, Fetch, Ping, Count };

class Fixture {
public:
    Fixture() {
        // Anything may be logged: the sanitizers, not the log, judge.
        client.allowLog("");
        client.server().logIn();
        syncPlayer();
        SceneManager::GetInstance().initializeManagedScenes();
        client.frames(3);
        const platform::Clock& clock = platform::Clock::GetInstance();
        _wallTime = clock.getWallTime();
        _serverTime = clock.hasServerTime() ? std::optional(clock.getServerTime()) : std::nullopt;
    }
    ~Fixture() { client.activate(); }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    void answer(Call call, std::string body) {
        const std::size_t before = client.server().names().size();
        protect([&] { send(call); });
        client.frame();
        if (ScriptedRequest* request = firstOpenRequest(before))
            request->respond(std::move(body));
        settle();
        reset();
    }

    void push(std::string frame) {
        if (client.server().sockets.empty())
            return;
        client.server().sockets.back()->toClient.push_back(std::move(frame));
        settle();
        reset();
    }

private:
    /// The player's records, as the fixture starts and as each input finds them.
    static void syncPlayer() {
        syncPlainPlayer();
        syncBuilding(kStronghold, "building_u_stronghold", 5);
        syncBuilding(kFarm, "building_c_rural_farm", 2);
        own("pi_ore_10k", 3);
        own("pi_speedup_5m", 2);
    }

    /// Puts back what an input changed that the next one would see: its requests, popups and log lines; the clocks,
    /// which its waits and its times moved on; and every record, which the player's own records then replace, as the
    /// answer to a fetch of every class replaces them.
    void reset() {
        fuzzing::settleLeftovers(client);
        platform::Clock& clock = platform::Clock::GetInstance();
        clock.useManualTime(_wallTime, clock.getSystemTime());
        if (_serverTime || clock.hasServerTime())
            clock.setServerTime(_serverTime.value_or(_wallTime));
        SyncedRegistry& registry = SyncedRegistry::GetInstance();
        std::vector<std::string> keys;
        for (const SyncMode mode : {SyncMode::SyncRequired, SyncMode::SyncParallelToLogin, SyncMode::SyncPostLogin,
                                    SyncMode::SyncDelayed, SyncMode::SyncManual})
            for (std::string& key : registry.classKeys(mode))
                keys.push_back(std::move(key));
        registry.beginCensus(keys);
        registry.countFromHere();
        syncPlayer();
        registry.endCensus();
        client.advance(0);
    }

    static void own(std::string_view uid, double count) {
        const int id = FavorItem::GetByUID(uid)->id();
        syncRecord("EmpireInventory", std::to_string(id), {{"item_id", id}, {"item_count", count}});
    }

    /// Sets the building to an upgrade that ends within the free time. Only for the calls that need one: the queue
    /// holds one, and the others start their own.
    static Ref<SyncedBuilding> atWork(int slot) {
        syncRecord("building", SyncedData::MakeKey(1, slot),
                   {{"action", "upgrade"}, {"starts", serverTime() - 10}, {"ends", serverTime() + 60}});
        return City::current()->getBuildingAtSlot(slot);
    }

    static void send(Call call) {
        const Ref<SyncedBuilding> stronghold = City::current()->getBuildingAtSlot(kStronghold);
        switch (call) {
        case Call::Upgrade: {
            const BuildingContext context = BuildingUtils::GetCityBuildingContext(
                {.uid = stronghold->uid(), .slot_id = kStronghold, .building = stronghold}, BuildingUtils::kUpgrade);
            return BuildingUtils::Upgrade(context, {}, BuildingUtils::GetDefaultUpgradeCallbacks(context));
        }
        case Call::Build:
            return BuildingUtils::Build(BuildingUtils::GetCityBuildingContext(
                {.uid = "building_c_urban_barracks", .slot_id = kPlot}, BuildingUtils::kBuild));
        case Call::UseItem: return ItemUse::requestUse(FavorItem::GetByUID("pi_ore_10k")->id(), false);
        case Call::BuyItem: return ItemPurchase::purchaseItem(FavorItem::GetByUID("pi_speedup_5m")->id(), {.count = 1});
        case Call::Cancel: return atWork(kFarm)->cancel();
        case Call::FreeSpeedup: return atWork(kFarm)->useFreeSpeedup({});
        case Call::Fetch:
            return NetSession::GetCurrent().fetchClasses({"building", "CityResource", "EmpireInventory", "city"}, {},
                                                         {});
        case Call::Ping:
        case Call::Count: return Net::ping("time");
        }
    }

    /// The first call that went out since, leaving aside the note of a prediction, which goes out beside it.
    ScriptedRequest* firstOpenRequest(std::size_t before) {
        const std::vector<std::string> names = client.server().names();
        for (std::size_t index = before; index < names.size(); ++index) {
            if (names[index] == "city/noop")
                continue;
            ScriptedRequest& request = client.server().last(names[index]);
            if (request.isOpen())
                return &request;
        }
        return nullptr;
    }

    /// Lets the answer's callbacks, class updates, timers and any confirmation run, and then a little time pass.
    void settle() {
        client.frames(3);
        protect([] { Popup::CloseAll(); });
        client.frames(3);
        client.skip(1);
        client.skip(700);
        client.frames(2);
    }

    TestClient client{{.game = true}};
    double _wallTime = 0;
    std::optional<double> _serverTime;
};

/// Whether the client, with no message heard yet, would take something of what the server says that no reset reaches:
/// the first message number, which it then counts on from; an event, which the features' observers take in; the end
/// of the session; or a message of a kind of its own, which a feature's handler takes. An answer to a call counts only
/// when the client can read it as one.
bool reachesBeyondReset(const std::string& text, bool answer) {
    const std::optional<Value> messages = json::decode(text);
    if (!messages || !messages->isList())
        return false;
    if (answer) {
        const std::string type = messages->at(0)["type"_k].text();
        if (type != "response" && type != "error")
            return false;
    }
    for (const Value& message : messages->items()) {
        const std::string type = message["type"_k].text();
        if (message["seq"_k].optionalNumber() == 1.0 || type == "event")
            return true;
        if (type == "error" ? message["content"_k]["reason"_k] == "session" : type != "response" && type != "sync")
            return true;
    }
    return false;
}

/// What the server says in play, so that fuzzing starts from well-formed answers and frames. Times are near the tests'
/// start; ids are those of the sample sheets.
constexpr std::string_view kSeeds[] = {
    R"(0[{"type": "response", "content": {"data": {}, "time": 1700000001.25}}, {"type": "sync", "seq": 1,
        "content": {"data": {"building": {"1.1": {"action": "upgrade", "starts": 1700000001, "ends": 1700000301}},
        "CityResource": {"1.1": {"amount": 35000000, "update_ts": 1700000001}}}}}])",
    R"(0[{"type": "error", "content": {"error": "building_error_busy", "time": 1700000001}},
        {"type": "sync", "seq": 1, "content": {"data": {"building": {"1.1": {"level": 5, "action": false}}}}}])",
    R"(1[{"type": "response", "content": {"data": {}, "time": 1700000002}}, {"type": "sync", "seq": 1,
        "content": {"data": {"building": {"1.30": {"building_id": 9, "level": 0, "action": "build",
        "starts": 1700000002, "ends": 1700000062}}, "CityResource": {"1.2": {"amount": 30000000}}}}}])",
    R"(2[{"type": "response", "content": {"data": {"item_id": 232, "count": 1}, "time": 1700000002}},
        {"type": "sync", "seq": 1, "content": {"data": {"EmpireInventory": {"232": {"item_id": 232, "item_count": 2}},
        "CityResource": {"1.3": {"amount": 72000000}}}}}])",
    R"(3[{"type": "response", "content": {"data": {"items": [{"item_id": 102, "count": 1}]}, "time": 1700000003}},
        {"type": "sync", "seq": 1, "content": {"data": {"user": {"1": {"favor": 990}},
        "EmpireInventory": {"102": {"item_id": 102, "item_count": 3}}}}}])",
    R"(4[{"type": "response", "content": {"data": {"refund": 120}, "time": 1700000004}}, {"type": "sync", "seq": 1,
        "content": {"data": {"building": {"1.21": {"action": false, "starts": false, "ends": false}}}}}])",
    R"(5[{"type": "response", "content": {"data": {}, "time": 1700000005}}, {"type": "sync", "seq": 1,
        "content": {"data": {"building": {"1.21": {"level": 3, "action": false, "ends": false}}}}}])",
    R"(6[{"type": "response", "content": {"time": 1700000006}}, {"type": "sync", "seq": 1, "content": {"data": {
        "building": {"1.1": {"building_id": 1, "level": 5}, "1.21": {"building_id": 3, "level": 2}},
        "CityResource": {"1.1": {"amount": 36000000}}, "EmpireInventory": {"232": {"item_id": 232, "item_count": 3}},
        "city": {"1": {"name": "Ashford", "state": 1, "last_catchup_ts": 1700000006}}}}}])",
    R"(6[{"type": "error", "content": {"error": "Missing _session param", "reason": "session"}}])",
    R"(7[{"type": "response", "content": {"time": 1700000100}}])",
    R"(7[{"type": "error", "content": {"error": "rate_limited", "reason": "rate_limit"}}])",
    R"(r[{"type": "sync", "seq": 1, "content": {"data": {"city": {"1": {"name": "Brook"}},
        "building": {"1.21": false}}}}, {"type": "sync", "seq": 2, "content": {"data": {"user": {"1": {"favor": 5}}}}}])",
    R"(r[{"type": "event", "content": {"name": "EVENT_CITY_NAME_CHANGED", "data": {"id": 1, "name": "Brook"}}},
        {"type": "event", "content": {"name": "EVENT_RECEIVED_GIFTED_ITEM", "data": {"item_id": 102,
        "item_name": "Speed-up", "empire_name": "Wren"}}}])",
    R"(r[{"type": "error", "content": {"reason": "session"}}, {"type": "alliance", "content": {"data": {}}}])",
    R"(r[{"type": "event", "content": {"name": "EVENT_MARKET_INVENTORY_ITEM_UPDATE", "data": {"market": {"id": 1,
        "type": "city"}, "inventory_item": {"market_item_id": 2, "quantity": 3, "price": 50}}}},
        {"type": "event", "content": {"name": "EVENT_EMPIRE_RECEIVED_NOTICE", "data": {"id": 31, "reason": "1"}}},
        {"type": "event", "content": {"name": "EVENT_COMPLETE_BUILDING_UPGRADE", "data": {"slot_id": 1}}},
        {"type": "event", "content": {"name": "EVENT_MARCH_ARRIVED", "data": {"army_id": 4}}}])",
    R"(r[{"type": "sync", "content": {"data": {"citybuff": {"1.1": {"end_time": 1700000900}},
        "citybonus": {"1": {"max_alliance_helps": 3}}, "empire": {"1": {"home_province_id": 2}},
        "GameFeatureCohort": {"global": {"FreeUpgradeNowFeature": 1699999000}}, "stats": {"1": {"login_count": 3}}}}}])",
    R"(6[{"type": "response", "content": {"data": [], "time": "soon"}}, {"type": "sync", "content": {"data": {
        "building": {"1.1": {"level": "two", "ends": {"x": 1}}, "1.21": {"building_id": -1, "level": 1e300}},
        "CityResource": {"1.1": {"amount": -1e300}, "1.2": 5}, "EmpireInventory": {"232": {"item_count": "seven"}},
        "user": 3}}}])",
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::seedCorpus(*argc, *argv, kSeeds);
    fuzzing::checkLeaksAtExit(argc, argv);
    fuzzing::choosePlainly(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    const bool pushed = data[0] == 'r';
    const bool spends = reachesBeyondReset(body, !pushed);
    Fixture& fixture = fuzzing::kept<Fixture>();
    if (pushed)
        fixture.push(body);
    else
        fixture.answer(static_cast<Call>(data[0] % static_cast<int>(Call::Count)), body);
    if (spends)
        fuzzing::discardKept<Fixture>();
    return 0;
}
