#pragma once

#include "framework/data/SyncedData.h"

#include <optional>
#include <string>

namespace veldrane {

/// Another player's hero that one of the player's prisons holds, keyed by the holding city's id and by the owner's user
/// id, empire id and hero id.
class CapturedHero final : public SyncedRecord<CapturedHero> {
public:
    static constexpr std::string_view EVENT_HERO_CAPTURED = "EVENT_HERO_CAPTURED";
    static constexpr std::string_view EVENT_HERO_RELEASED = "EVENT_HERO_RELEASED";
    static constexpr std::string_view EVENT_HERO_EXECUTED = "EVENT_HERO_EXECUTED";
    static constexpr std::string_view EVENT_HERO_SUICIDE = "EVENT_HERO_SUICIDE";

    struct OwnerHero {
        double user_id = 0;
        double empire_id = 0;
        int hero_id = 0;
    };

    /// Starts toasting the captures, releases, executions and suicides that the server announces. Once is enough.
    static void registerRTE();
    static void processRTE(std::string_view event, const Value& payload);
    /// Stops the toasts, then forgets every record.
    static void _clearClass();

    /// Nothing when there is no such portrait. Portrait 0 is portrait 1.
    static std::optional<std::string> get_captured_hero_portrait(std::string_view gender, int portraitId);
    /// The record last made for that holding city's id.
    static Ref<CapturedHero> heroes(int id);

    /// The holding city.
    int id() const { return keyInteger(0); }
    OwnerHero owner_hero() const;
    /// 0 when the hero is in no army; else an army of the player's current city.
    int army_id() const { return integer("army_id"_k); }

private:
    void init() override;
    bool _update(const Delta& what) override;
};

} // namespace veldrane
