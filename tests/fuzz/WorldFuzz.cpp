#include "FuzzSeeds.h"
#include "KeptFixture.h"
#include "base/Errors.h"
#include "base/Json.h"
#include "framework/data/SyncedData.h"
#include "framework/data/SyncedRegistry.h"
#include "framework/net/Net.h"
#include "framework/net/NetSession.h"
#include "framework/net/RTE.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Popup.h"
#include "game/world/PublicWorldController.h"
#include "game/world/WorldScene.h"
#include "game/world/controllers/WorldSceneRTEController.h"
#include "platform/app/Clock.h"
#include "platform/app/ServerTime.h"
#include "support/PlainPlayer.h"
#include "support/ScriptedServer.h"
#include "support/TestClient.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

using namespace veldrane;

// Each input is something the game server says to a client on the world map. When its first byte is 'r', the rest is
// a frame of the real-time channel: synced province, realm, army and tile records, and the world's pushes (a tile or
// a march updated, an alliance member moved); any other byte makes the rest the whole answer to the world's first
// request for the chunks around the player's city. The map then settles, so that what came is placed, drawn into and
// labelled, and time passes over it.
//
// Whatever the input holds, errors may be logged and script errors reported, but nothing may crash, leak or misuse
// memory. One client, its map open over the city, takes every input, so that a finding replays from its file alone
// only if each input finds the client as the one before it did. Before each, the records go back to what they were,
// the input's requests fail, the tiles that it changed are answered blank and the map asks for its chunks again, with
// the server's clock where it was. The client keeps count of the numbered messages that it has heard, so the numbers
// of an input's messages move on by those of the inputs before it. A message of another kind or another event than
// the map's may reach any feature of the client: after such an input, or one that leaves the map otherwise than it
// was made, the next input gets a new client.

namespace {

using namespace WorldSceneRTEController;

/// The player's city, where the map opens.
const TileLocation kHome{1, 5, 137};
/// Longer than the map waits before it asks again for chunks that did not come, however often they failed.
constexpr double kPastEveryWait = PublicWorldController::kChunkRetryLongest + 1;
/// The ids that a chunk of a province may have.
constexpr int kMostChunks = 1024;

/// Whether the input names only what a reset of the map puts back: records, the map's own pushes and what no part of
/// the client listens to. Another event, or a message of a kind that a feature handles, may reach any feature.
bool staysOnTheMap(const std::string& body) {
    const std::optional<Value> messages = json::decode(body);
    if (!messages || !messages->isList())
        return true;
    for (const Value& message : messages->items()) {
        const std::string type = message["type"_k].text();
        if (type == "sync" || type == "response")
            continue;
        if (type == "event") {
            const std::string name = message["content"_k]["name"_k].text();
            if (name == kTileUpdated || name == kMarchUpdated || name == kAllianceMemberUpdated ||
                name == kAllianceJoin || !RTE::isObserved(name))
                continue;
            return false;
        }
        if (type == "error" || Net::hasMessageHandler(type))
            return false;
    }
    return true;
}

/// The messages of a frame or an answer as a client that has heard `heard` numbered messages takes them as a new
/// client takes those of the input: each number moved on by as many. What is no list of messages goes as it came.
std::string renumbered(std::string text, std::int64_t heard) {
    if (heard == 0)
        return text;
    const std::optional<Value> messages = json::decode(text);
    if (!messages || !messages->isList())
        return text;
    bool moved = false;
    for (Value message : messages->items()) {
        if (!message.isTable())
            continue;
        if (const std::optional<double> seq = message["seq"_k].optionalNumber()) {
            message.set("seq"_k, *seq + static_cast<double>(heard));
            moved = true;
        }
    }
    return moved ? json::encode(*messages) : text;
}

class Fixture {
public:
    Fixture() {
        // Anything may be logged: the sanitizers, not the log, judge.
        client.allowLog("");
        client.server().logIn();
        syncPlainPlayer();
        SceneManager::GetInstance().initializeManagedScenes();
        SceneManager::ShowDefaultScene();
        client.frames(2);
        protect(
            [] { WorldScene::Enter(Ref<BaseWorldController>(&LegacyPublicWorldController::GetInstance()), kHome); });
        client.frames(2);
        _records = records();
        _heardBefore = Net::acknowledged();
        _serverTime = serverTime();
        _touching = live().addTileUpdateListener([this](WorldMapLocation::Id id, bool) { _touched.insert(id); });
        if (const Ref<WorldScene> world = WorldScene::GetInstance())
            _tileCount = world->getWorldTiles().size();
    }
    ~Fixture() { client.activate(); }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;

    /// Puts back what the last input changed, down to a request for the chunks around the city that waits for its
    /// answer. False when the client is not as it was made: the input left what no reset reaches.
    bool begin() {
        if (_leftUnreachable || !NetSession::IsLoggedIn())
            return false;
        // Its requests fail as a lost connection fails them. The map lets go of every march when its chunks fail, so
        // they are asked for again and fail where the input had them answered.
        const bool chunksWereOpen = openChunks() != nullptr;
        fuzzing::settleLeftovers(client);
        restoreRecords();
        if (!chunksWereOpen) {
            askAgain();
            client.frame();
            failChunks();
        }
        client.skip(kPastEveryWait);
        // An answer that names each tile that the input changed, and nothing on it, takes the map's cache back to
        // the places alone and has those tiles drawn anew.
        if (!answerChunks(blankTiles()))
            return false;
        client.frames(3);
        askAgain();
        client.frame();
        _touched.clear();
        client.forgetLog();
        platform::Clock::GetInstance().setServerTime(_serverTime);
        return isAsMade();
    }

    void answer(std::string body) {
        _leftUnreachable = !staysOnTheMap(body);
        answerChunks(renumbered(std::move(body), Net::acknowledged() - _heardBefore));
        settle();
    }

    void push(std::string frame) {
        _leftUnreachable = !staysOnTheMap(frame);
        if (client.server().sockets.empty())
            return;
        client.server().sockets.back()->toClient.push_back(
            renumbered(std::move(frame), Net::acknowledged() - _heardBefore));
        settle();
    }

private:
    static PublicWorldController& live() { return LegacyPublicWorldController::GetInstance(); }

    /// Lets the tiles be placed over several frames, and time pass over what came.
    void settle() {
        client.frames(3);
        protect([] { Popup::CloseAll(); });
        client.skip(2);
        client.frame();
    }

    /// The chunks that the map is interested in.
    static std::vector<ChunkRef> interest() {
        std::vector<ChunkRef> chunks;
        for (int chunk = 0; chunk < kMostChunks; ++chunk) {
            if (live().isChunkCached(WorldMapLocation::ChunkKey(kHome.province_id, chunk)))
                chunks.push_back({kHome.province_id, chunk});
        }
        return chunks;
    }

    /// Has the map ask for its chunks in its next frame, as when the chunks of interest change, without moving it.
    void askAgain() {
        std::vector<ChunkRef> chunks = interest();
        const std::vector<ChunkRef> kept = chunks;
        chunks.push_back({kHome.province_id + 1, 0});
        protect([&] {
            live().setChunksOfInterest(chunks);
            live().setChunksOfInterest(kept);
        });
    }

    /// Fails the request for the chunks that is open, if one is.
    void failChunks() {
        if (ScriptedRequest* request = openChunks())
            request->drop();
        client.frame();
    }

    ScriptedRequest* openChunks() {
        if (client.server().count("map/get_overlay_info") == 0)
            return nullptr;
        ScriptedRequest& request = client.server().last("map/get_overlay_info");
        return request.isOpen() ? &request : nullptr;
    }

    bool answerChunks(std::string body) {
        ScriptedRequest* request = openChunks();
        if (!request)
            return false;
        request->respond(std::move(body));
        return true;
    }

    std::string blankTiles() const {
        std::map<WorldMapLocation::Id, Value> byChunk;
        for (const WorldMapLocation::Id id : _touched) {
            const LocationParts at = WorldMapLocation::PartsFromId(id);
            Value& chunk = byChunk[WorldMapLocation::ChunkKey(at.province_id, at.chunk_id)];
            if (!chunk.isTable())
                chunk = Value{{"p_id", at.province_id}, {"c_id", at.chunk_id}, {"tiles", Value::list()}};
            Value tiles = chunk["tiles"_k];
            tiles.push(Value{{"id", at.tile_id}});
        }
        Value chunks = Value::list();
        for (const auto& [key, chunk] : byChunk)
            chunks.push(chunk);
        const Value response{{"type", "response"}, {"content", {{"data", {{"chunks", chunks}}}}}};
        return json::encode(Value::list({response}));
    }

    /// Every synced record, by class key and then by record key.
    static Value records() {
        Value all = Value::map();
        const SyncedRegistry& registry = SyncedRegistry::GetInstance();
        for (const SyncMode mode : {SyncMode::SyncRequired, SyncMode::SyncParallelToLogin, SyncMode::SyncPostLogin,
                                    SyncMode::SyncDelayed, SyncMode::SyncManual}) {
            for (const std::string& serverKey : registry.classKeys(mode)) {
                Value ofClass = Value::map();
                registry.findByServerKey(serverKey)->forEachRecord([&](SyncedData& record) {
                    ofClass.set(record.key(), *json::decode(json::encode(record.values())));
                });
                all.set(serverKey, ofClass);
            }
        }
        return all;
    }

    /// Deletes the records that the input made, and takes each class that it changed back to the records that it
    /// had, whole, as the answer to a fetch of them would.
    void restoreRecords() {
        const Value now = records();
        Value deletions = Value::map();
        Value restored = Value::map();
        std::vector<std::string> changed;
        for (const auto& [serverKey, ofClass] : now.fields()) {
            const Value before = _records[serverKey];
            if (json::encode(ofClass) == json::encode(before.isTable() ? before : Value::map()))
                continue;
            const Ref<SyncedData>& current = SyncedRegistry::GetInstance().findByServerKey(serverKey)->current();
            for (const auto& [key, fields] : ofClass.fields()) {
                // A whole record leaves a field that it does not name as `false`, where the record had none. So a
                // record that gained fields goes and comes again, unless it is the player's own, which has to stay.
                bool gained = false;
                for (const auto& [name, value] : fields.fields())
                    gained = gained || !before[key][name].isPresent();
                if (!before[key].isPresent() || (gained && !(current && current->key() == key))) {
                    if (!deletions[serverKey].isTable())
                        deletions.set(serverKey, Value::map());
                    Value ofDeleted = deletions[serverKey];
                    ofDeleted.set(key, false);
                }
            }
            if (before.isTable() && !before.empty()) {
                changed.push_back(serverKey);
                restored.set(serverKey, before);
            }
        }
        SyncedRegistry& registry = SyncedRegistry::GetInstance();
        protect([&] {
            if (!deletions.empty())
                registry.apply(deletions);
            if (!changed.empty()) {
                registry.beginCensus(changed);
                registry.countFromHere();
                registry.apply(*json::decode(json::encode(restored)));
                registry.endCensus();
            }
        });
    }

    /// Whether the map shows the city's surroundings as it did when the fixture was made, and waits for its chunks.
    bool isAsMade() {
        const Ref<WorldScene> world = WorldScene::GetInstance();
        if (!world || SceneManager::GetInstance().getActiveSceneName() != WorldScene::GetName() ||
            world->getWorldTiles().size() != _tileCount || !openChunks())
            return false;
        if (json::encode(records()) != json::encode(_records))
            return false;
        return std::ranges::none_of(interest(), [](const ChunkRef& chunk) {
            return live().hasLandOf(WorldMapLocation::ChunkKey(chunk.province_id, chunk.chunk_id));
        });
    }

    TestClient client{{.game = true}};
    Value _records;
    /// The numbered messages that the client had heard once it was made.
    std::int64_t _heardBefore = 0;
    double _serverTime = 0;
    std::size_t _tileCount = 0;
    std::set<WorldMapLocation::Id> _touched;
    Connection _touching;
    bool _leftUnreachable = false;
};

/// What the sandbox says on the world map, so that fuzzing starts from well-formed answers and frames.
constexpr std::string_view kSeeds[] = {
    R"(0[{"type": "response", "content": {"data": {"chunks": [{"p_id": 1, "c_id": 5, "tiles": [
        {"id": 137, "overlay": 1, "user_id": 1, "empire_id": 1, "city_level": 5, "empire_name": "Ash", "last_updated": 3},
        {"id": 138, "overlay": 3, "object_id": 2, "c_level": 4},
        {"id": 140, "overlay": 2, "resource_type": "cur_wood", "level": 3, "amount": 4000},
        {"id": 150, "overlay": 1, "user_id": 9, "empire_id": 9, "alliance_id": 4, "alliance_tag": "ABC"}]},
        {"p_id": 1, "c_id": 6, "tiles": []}]}, "time": 1700000001}}])",
    R"(r[{"type": "event", "content": {"name": "EVENT_TILE_UPDATED", "data": {"chunks": [{"p_id": 1, "c_id": 5,
        "tiles": [{"id": 139, "overlay": 3, "object_id": 1, "last_updated": 9}]}]}}},
        {"type": "event", "content": {"name": "EVENT_MARCH_UPDATED", "data": {"9.4": {"army_id": 4, "city_id": 9,
        "user_id": 9, "type": "attack", "origin": {"p": 1, "c": 5, "t": 137}, "destination": {"p": 1, "c": 5,
        "t": 138}, "start_ts": 1700000000, "end_ts": 1700000300}}}}])",
    R"(r[{"type": "sync", "seq": 1, "content": {"data": {"Province": {"1": {"name": "Fenwick", "status": 1,
        "chunk_width": 3, "chunk_height": 3, "realm_id": 1}, "2": {"name": "Harrow", "status": 2}},
        "army": {"1.4": {"army_id": 4, "city_id": 1, "type": "gather", "state": 1, "hero_present": 1,
        "destination": {"p": 1, "c": 5, "t": 140}, "starts": 1700000000, "ends": 1700000600}}}}}])",
    R"(r[{"type": "event", "content": {"name": "EVENT_ALLIANCE_MEMBER_UPDATE", "data": {"user_id": 9,
        "location": {"p": 1, "c": 5, "t": 150}}}}, {"type": "event", "content": {"name": "EVENT_ALLIANCE_JOINED",
        "data": {"alliance_id": 4}}}])",
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    fuzzing::seedCorpus(*argc, *argv, kSeeds);
    fuzzing::checkLeaksAtExit(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0)
        return 0;
    const std::string body(reinterpret_cast<const char*>(data) + 1, size - 1);
    Fixture* fixture = &fuzzing::kept<Fixture>();
    if (!fixture->begin()) {
        fuzzing::discardKept<Fixture>();
        fixture = &fuzzing::kept<Fixture>();
        if (!fixture->begin())
            std::abort();
    }
    if (data[0] == 'r')
        fixture->push(body);
    else
        fixture->answer(body);
    return 0;
}
