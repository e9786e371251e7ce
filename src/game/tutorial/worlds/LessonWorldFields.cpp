// What the sequences written as data find on the lesson worlds: each world's operations, as functions by name. A
// place is handed over as its location id.

#include "base/Errors.h"
#include "game/tutorial/worlds/FTUETutorialWorldController.h"
#include "game/tutorial/worlds/PVE_FTUETutorialWorldController.h"
#include "game/tutorial/worlds/TileFinder_FTUETutorialWorldController.h"

#include <fmt/core.h>

namespace veldrane {
namespace {

/// A function of the world that does nothing but fail once the world is gone.
template <class World, class F> Value method(const World& world, F body) {
    // The function holds the world weakly, so a sequence that keeps it does not keep the world
    // alive. The const_cast is needed because getField is const while many of the operations
    // change the world.
    return Value::function([weak = Weak<World>(const_cast<World*>(&world)), body](Arguments arguments) -> Value {
        // The strong reference lasts until the body returns, so the world cannot be destroyed
        // halfway through its own operation.
        const Ref<World> held = weak.lock();
        if (!held)
            throw ScriptError("the lesson world is gone");
        return body(*held, arguments);
    });
}

// Refuses a value that is not an exact integer, and also an integer whose province part is zero or
// negative. Either way the sequence gets a ScriptError that quotes the value, before the world is
// touched.
WorldMapLocation::Id place(const Value& value) {
    const std::optional<std::int64_t> id = value.exactInteger64();
    if (!id || WorldMapLocation::PartsFromId(*id).province_id <= 0)
        throw ScriptError(fmt::format("'{}' is no location id", value.toString()));
    return *id;
}

// Keeps the order of the tiles; no tiles give an empty list, not an empty value.
Value records(const std::vector<WorldMapTileData>& tiles) {
    Value list = Value::list();
    for (const WorldMapTileData& tile : tiles)
        list.push(tile.values());
    return list;
}

} // namespace

// Names are compared in turn and an unknown one passes to the parent class. The derived worlds
// test their own names first, so a name reused there would hide the one here.
Value TutorialWorldController::getField(Key key) const {
    using World = TutorialWorldController;
    const std::string_view name = key.text();
    if (name == "getPlayerLocationId")
        return method(*this, [](World& world, Arguments) { return Value(world.playerLocationId()); });
    if (name == "getTileData")
        return method(*this,
                      [](World& world, Arguments arguments) { return world.storedTile(place(arguments[0])).values(); });
    // A plain value and not a function: it is the key at the moment of reading, and empty while
    // there is none.
    if (name == "last_army_key")
        return last_army_key ? Value(*last_army_key) : Value();
    if (name == "addArmyArrivedListener")
        return method(*this, [](World& world, Arguments arguments) {
            const Value listener = arguments[0];
            // Checked at registration, so that a wrong argument fails in the call that passed it
            // and not later, when an army arrives.
            if (!listener.isFunction())
                throw ScriptError("addArmyArrivedListener takes a function");
            // The sequence gets this number while the world's own handle stays in the map. The
            // counter only goes up, so after listener 2 is removed the next one is 3 and not 2
            // again.
            const int number = ++world._lastScriptListener;
            world._scriptListeners[number] =
                world.addArmyArrivedListener([listener](const Value& army) { listener(army); });
            return Value(number);
        });
    if (name == "removeArmyArrivedListener")
        return method(*this, [](World& world, Arguments arguments) {
            // A number that is unknown or already removed is passed over without an error.
            if (const auto it = world._scriptListeners.find(static_cast<int>(arguments[0].integer()));
                it != world._scriptListeners.end()) {
                // Comes before the erase, which destroys the handle that this call needs.
                world.removeArmyArrivedListener(it->second);
                world._scriptListeners.erase(it);
            }
            return Value();
        });
    if (name == "cleanup")
        return method(*this, [](World& world, Arguments) {
            // The counter is not reset here, so a number handed out before the cleanup cannot
            // remove a listener added after it.
            world._scriptListeners.clear();
            world.cleanup();
            return Value();
        });
    return PrivateClientWorldController::getField(key);
}

Value FTUETutorialWorldController::getField(Key key) const {
    using World = FTUETutorialWorldController;
    const std::string_view name = key.text();
    if (name == "getOneAllyLocationId")
        return method(*this, [](World& world, Arguments) { return Value(world.getOneAllyLocationId()); });
    if (name == "getOneEnemyLocationId")
        return method(*this, [](World& world, Arguments) { return Value(world.getOneEnemyLocationId()); });
    if (name == "getAllAllyTiles")
        return method(*this, [](World& world, Arguments) { return records(world.getAllAllyTiles()); });
    if (name == "getAllEnemyTiles")
        return method(*this, [](World& world, Arguments) { return records(world.getAllEnemyTiles()); });
    if (name == "startAmbientMarches")
        return method(*this, [](World& world, Arguments) {
            world.startAmbientMarches();
            return Value();
        });
    if (name == "requestReinforcement")
        return method(*this, [](World& world, Arguments arguments) {
            // The sequence has no context to give, so an empty value stands in; the key returned
            // is read after the request has been made.
            world.requestReinforcement(world.getTileData(place(arguments[0])), Value());
            return Value(world.last_army_key);
        });
    if (name == "sendAttack")
        return method(*this, [](World& world, Arguments arguments) {
            // A second argument that is not text counts as no name, and the attack then goes with
            // the world's hero.
            const std::optional<std::string> hero =
                arguments[1].isText() ? std::optional<std::string>(arguments[1].text()) : std::nullopt;
            world.sendAttack(world.getTileData(place(arguments[0])), hero);
            return Value(world.last_army_key);
        });
    return TutorialWorldController::getField(key);
}

Value PVE_FTUETutorialWorldController::getField(Key key) const {
    using World = PVE_FTUETutorialWorldController;
    // TileFinder_FTUETutorialWorldController answers to this name and the next as well, so a
    // sequence that reads only these two can run on either world.
    if (key.text() == "getPVELocationId")
        return method(*this, [](World& world, Arguments) { return Value(world.getPVELocationId()); });
    if (key.text() == "getPveTileData")
        return method(*this, [](World& world, Arguments) { return world.getPveTileData().values(); });
    return TutorialWorldController::getField(key);
}

Value TileFinder_FTUETutorialWorldController::getField(Key key) const {
    using World = TileFinder_FTUETutorialWorldController;
    if (key.text() == "getPVELocationId")
        return method(*this, [](World& world, Arguments) { return Value(world.getPVELocationId()); });
    if (key.text() == "getPveTileData")
        return method(*this, [](World& world, Arguments) { return world.getPveTileData().values(); });
    // Changes the world and returns an empty value; the creature's place and tile are read through
    // the two names above.
    if (key.text() == "addPveCreature")
        return method(*this, [](World& world, Arguments) {
            world.addPveCreature();
            return Value();
        });
    return TutorialWorldController::getField(key);
}

} // namespace veldrane
