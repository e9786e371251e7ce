/*
 * Fills the alliance cave's settings from the sheet constants and keeps them for later calls.
 * Loading starts from the defaults in the struct, and a reader overwrites a field only when its
 * key exists and can be read. The round length and lockout go past this store and are looked up on
 * each call.
 */
#include "game/modes/caves/alliance/AlliancePrizeCaveSettings.h"

#include "base/Log.h"
#include "base/Runtime.h"
#include "base/Strings.h"
#include "framework/data/SheetConstants.h"

namespace veldrane {

namespace {

// An empty optional means not loaded yet, which a struct full of defaults could not show.
struct Loaded {
    std::optional<AlliancePrizeCaveSettings> settings;
};

// Gives nothing both for a missing key and for a text that is not a number, so read() keeps the
// default in either case.
std::optional<double> number(std::string_view key) {
    const std::optional<std::string> text = SheetConstants::Get(AlliancePrizeCaveSettings::kNamespace, key);
    return text ? Value(*text).optionalNumber() : std::nullopt;
}

void read(std::string_view key, double& into) {
    if (const std::optional<double> given = number(key))
        into = *given;
}

void readVector(std::string_view key, AlliancePrizeCaveSettings::Vector& into) {
    const std::optional<std::string> text = SheetConstants::Get(AlliancePrizeCaveSettings::kNamespace, key);
    if (!text)
        return;
    if (const std::optional<AlliancePrizeCaveSettings::Vector> parsed = AlliancePrizeCaveSettings::ParseVector(*text))
        into = *parsed;
}

AlliancePrizeCaveSettings load() {
    AlliancePrizeCaveSettings settings;
    readVector("CAM_POSITION", settings.CAM_POSITION);
    readVector("CAM_LOOK_AT", settings.CAM_LOOK_AT);
    // A given angle is stored as the sheet's text, while the default is the number 45; the field
    // is a Value so that it can hold both.
    if (const std::optional<std::string> angle =
            SheetConstants::Get(AlliancePrizeCaveSettings::kNamespace, "CAM_VIEW_ANGLE"))
        settings.CAM_VIEW_ANGLE = *angle;
    read("HERO_FORWARD_Z", settings.HERO_FORWARD_Z);
    read("HERO_FORWARD_X", settings.HERO_FORWARD_X);
    read("HERO_SPEED", settings.HERO_SPEED);
    read("MAP_FORWARD_SPEED", settings.MAP_FORWARD_SPEED);
    read("MAP_FORWARD_DELAY", settings.MAP_FORWARD_DELAY);
    read("DAMAGED_TEXT_Y", settings.DAMAGED_TEXT_Y);
    read("OTHER_TEXT_Y", settings.OTHER_TEXT_Y);
    read("DEFAULT_HERO_ATTACK_LANDING_TIME", settings.DEFAULT_HERO_ATTACK_LANDING_TIME);
    read("ACTION_INTERVAL_SAME_GROUP", settings.ACTION_INTERVAL_SAME_GROUP);
    read("ACTION_END_TIME_WITHOUT_MONSTER", settings.ACTION_END_TIME_WITHOUT_MONSTER);
    read("ACTION_END_TIME_WITH_MONSTER", settings.ACTION_END_TIME_WITH_MONSTER);
    read("DEFAULT_MONSTER_ATTACK_LANDING_TIME", settings.DEFAULT_MONSTER_ATTACK_LANDING_TIME);
    // Has no default: without the key the field stays empty.
    settings.FADEOUT_FX = SheetConstants::Get(AlliancePrizeCaveSettings::kNamespace, "FADEOUT_FX");
    read("FADEOUT_FX_Y", settings.FADEOUT_FX_Y);
    read("FADEOUT_DURATION", settings.FADEOUT_DURATION);
    return settings;
}

} // namespace

// Later changes to the sheet do not reach settings that are already loaded.
const AlliancePrizeCaveSettings& AlliancePrizeCaveSettings::Get() {
    Loaded& loaded = Runtime::get<Loaded>();
    if (!loaded.settings)
        loaded.settings = load();
    return *loaded.settings;
}

std::optional<double> AlliancePrizeCaveSettings::SecondsPerRound() {
    return number("DEFAULT_SECONDS_PER_ROUND");
}

std::optional<double> AlliancePrizeCaveSettings::RoundLockoutSeconds() {
    return number("DEFAULT_ROUND_LOCKOUT_SECONDS");
}

// "80,200,700" gives {80, 200, 700}; "80,200" has two parts, so it logs the warning and
// readVector() leaves the default in place.
std::optional<AlliancePrizeCaveSettings::Vector> AlliancePrizeCaveSettings::ParseVector(std::string_view text) {
    const std::vector<std::string> parts = strings::split(text, ",");
    if (parts.size() != 3) {
        log::warning("not a valid vector string %s", text);
        return std::nullopt;
    }
    return Vector{Value(parts[0]).number(), Value(parts[1]).number(), Value(parts[2]).number()};
}

} // namespace veldrane
