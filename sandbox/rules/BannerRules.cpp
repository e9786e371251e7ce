#include "base/Strings.h"
#include "sandbox/rules/AllRules.h"
#include "sandbox/rules/Bonuses.h"
#include "sandbox/rules/BuildingRules.h"
#include "sandbox/rules/CityBanners.h"
#include "sandbox/rules/CityRules.h"

#include <string>

namespace veldrane::sandbox {

namespace {

constexpr const char* kBanners = "CityBanner";
constexpr const char* kActivations = "CityBannerActivation";
constexpr const char* kPresets = "CityBannerPreset";
/// How many presets a player keeps.
constexpr int kPresetCount = 2;
constexpr const char* kStand = "building_u_banner_stand";
/// The regular slots that the banner stand's page shows.
constexpr int kRegularSlots = 4;
/// The special slot takes the special banners alone; its feature shows it, and a bonus opens it.
constexpr int kSpecialSlot = 5;
constexpr const char* kSpecialFeature = "SpecialBannerFeature";
/// How long a banner's boost runs, and how long the banner then rests before it can be raised again.
constexpr double kBoostSeconds = 2 * 3600;
constexpr double kRestSeconds = 4 * 3600;

bool gateOn(const Call& call, const char* feature) {
    return call.player.record("GameFeatureCohort", "Global")[feature].truthy();
}

std::string slotKey(int slot) {
    return kCityKey + "." + std::to_string(slot);
}

std::string activationKey(const Value& banner) {
    return kCityKey + "." + strings::lower(banner["type"].text());
}

/// One regular slot is open; the stand's levels open more, as the client counts them. The special slot opens with the
/// bonus that the city's constants name for it.
bool isOpen(const Call& call, int slot) {
    if (slot == kSpecialSlot) {
        const Value bonus = call.content.sheet("CitySheetConstants")["SPECIAL_SLOT_UNLOCK_BONUS"];
        return gateOn(call, kSpecialFeature) && bonus.isText() && !bonus.view().empty() &&
               bonusValue(call, bonus.view()) > 0;
    }
    const double extra = gateOn(call, "CityBannerExtraSlotsFeature") ? bonusValue(call, "extra_banner_slots") : 0;
    return slot >= 1 && slot <= kRegularSlots && slot <= 1 + extra;
}

/// A preset covers the regular slots, and the special one where its feature is on.
int lastPresetSlot(const Call& call) {
    return gateOn(call, kSpecialFeature) ? kSpecialSlot : kRegularSlots;
}

/// The sheet row of the banner in the slot, absent when it holds none.
Value bannerIn(const Call& call, int slot) {
    const Value held = call.player.record(kBanners, slotKey(slot));
    return held ? call.findRow("CraftBanner", "id", held["banner_id"]) : Value();
}

void requireStand(const Call& call, int slot) {
    require(gateOn(call, "CityBannerFeature") && highestBuiltLevel(call, kStand) >= 1, "unlock_banner_stand_desc");
    require(isOpen(call, slot), "banner_slot_locked");
}

Value equip(Call& call) {
    const int slot = call.integer("slot_id");
    requireStand(call, slot);
    const Value banner = call.row("CraftBanner", "id", call.integer("banner_id"));
    // A special banner goes in the special slot and nowhere else, and the special slot takes no other banner.
    require(banner["special"].truthy() == (slot == kSpecialSlot), "banner_list_empty");
    // A banner stands in one slot at a time: raised in another, it leaves the first.
    for (const auto& [key, held] : call.player.records(kBanners).fields())
        if (held["banner_id"] == banner["id"])
            call.player.remove(kBanners, Key(key));
    call.player.set(kBanners, slotKey(slot), {{"banner_id", banner["id"]}, {"slot_id", slot}});
    return Value::map();
}

Value unequip(Call& call) {
    const int slot = call.integer("slot_id");
    requireStand(call, slot);
    const Value banner = bannerIn(call, slot);
    require(banner && banner["id"].integer() == call.integer("banner_id"), kRequestFailed);
    call.player.remove(kBanners, slotKey(slot));
    return Value::map();
}

/// The banner in the slot gives its benefit for a while, and then rests. Its type keeps the times, so another banner
/// of the same type rests with it.
Value activate(Call& call) {
    const int slot = call.integer("slot_id");
    requireStand(call, slot);
    const Value banner = bannerIn(call, slot);
    require(banner.isPresent(), "banner_slot_empty");
    const Value times = call.player.record(kActivations, activationKey(banner));
    const bool resting =
        times && times["activate_time"].number() <= call.now && call.now < times["cooldown_time"].number();
    require(!resting, "banner_resting");
    call.player.set(kActivations, activationKey(banner),
                    {{"activate_time", call.now},
                     {"deactivate_time", call.now + kBoostSeconds},
                     {"cooldown_time", call.now + kBoostSeconds + kRestSeconds}});
    return Value::map();
}

/// The preset of that id; refuses the call when the player has none.
Value presetOf(const Call& call, int id) {
    const Value preset = call.player.record(kPresets, std::to_string(id));
    require(preset.isPresent(), kRequestFailed);
    return preset;
}

/// The preset keeps the banner of each slot it covers, by slot id; the slots that hold none it leaves out.
Value savePreset(Call& call) {
    const int id = call.integer("preset_id");
    requireStand(call, 1);
    presetOf(call, id);
    Value banners = Value::map();
    for (int slot = 1; slot <= lastPresetSlot(call); ++slot) {
        if (const Value banner = bannerIn(call, slot))
            banners.set(Key(std::to_string(slot)), banner["id"]);
    }
    // The map takes the place of the one kept before, so that the slots that it no longer names leave it.
    call.player.set(kPresets, std::to_string(id), {{"preset_id", id}, {"preset_name", ""}, {"banners", banners}});
    return Value::map();
}

/// Each open slot takes the banner that the preset keeps for it, or stands empty.
Value applyPreset(Call& call) {
    requireStand(call, 1);
    const int id = call.integer("preset_id");
    const Value banners = presetOf(call, id)["banners"];
    require(!banners.empty(), "banner_preset_empty");
    for (int slot = 1; slot <= lastPresetSlot(call); ++slot) {
        const Value kept = banners[Key(std::to_string(slot))];
        const Value banner = kept ? call.findRow("CraftBanner", "id", kept) : Value();
        if (banner && isOpen(call, slot))
            call.player.set(kBanners, slotKey(slot), {{"banner_id", banner["id"]}, {"slot_id", slot}});
        else if (call.player.record(kBanners, slotKey(slot)))
            call.player.remove(kBanners, slotKey(slot));
    }
    return Value::map();
}

void openTheStand(Call& call) {
    if (call.player.isBot() || call.content.sheet("CraftBanner").empty())
        return;
    call.player.set("GameFeatureCohort", "Global",
                    {{"CityBannerFeature", call.now}, {"CityBannerExtraSlotsFeature", call.now}});
}

/// Players saved before presets were kept get theirs at their next login.
void givePresets(Call& call) {
    if (call.player.isBot() || call.content.sheet("CraftBanner").empty())
        return;
    for (int id = 1; id <= kPresetCount; ++id) {
        if (!call.player.record(kPresets, std::to_string(id)))
            call.player.set(kPresets, std::to_string(id),
                            {{"preset_id", id}, {"preset_name", ""}, {"banners", Value::map()}});
    }
}

} // namespace

std::vector<Value> CityBanners::boosting(const Call& call) {
    std::vector<Value> banners;
    for (const auto& [key, held] : call.player.records(kBanners).fields()) {
        const Value banner = call.findRow("CraftBanner", "id", held["banner_id"]);
        const Value times = banner ? call.player.record(kActivations, activationKey(banner)) : Value();
        if (times && times["activate_time"].number() <= call.now && call.now < times["deactivate_time"].number())
            banners.push_back(banner);
    }
    return banners;
}

void addBannerRules(Rules& rules) {
    rules.onNewPlayer.push_back(openTheStand);
    rules.onNewPlayer.push_back(givePresets);
    rules.onLogin.push_back([](Call& call, Value&) { givePresets(call); });
    rules.actions["citybanner/save_preset"] = savePreset;
    rules.actions["citybanner/apply_preset"] = applyPreset;
    rules.actions["citybanner/equip_banner"] = equip;
    rules.actions["citybanner/unequip_banner"] = unequip;
    rules.actions["citybanner/activate_banner"] = activate;
}

} // namespace veldrane::sandbox
