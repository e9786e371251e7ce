/*
 * Hooks the event features into the game in a single call: it adds the push destination for event
 * notes, registers the record classes, starts two listeners, and registers the screens and HUD
 * pieces.
 */
#include "game/events/Register.h"

#include "game/app/push/PushNotificationHandler.h"
#include "game/events/EmpireTeamEventType.h"
#include "game/events/EventCategory.h"
#include "game/events/EventFilterGroup.h"
#include "game/events/GameEventSolo.h"
#include "game/events/GameEvents.h"
#include "game/events/LeaderboardCategory.h"
#include "game/events/quests/EventQuest.h"
#include "game/events/quests/EventQuestGate.h"
#include "game/events/quests/UserEventQuest.h"
#include "game/events/screens/EventScreens.h"
#include "game/hud/HudPieces.h"

namespace veldrane::EventsFeature {

namespace {

/// An event's note opens no page.
bool handleGameEvent(std::string_view, const Value&) {
    // False goes back to the push code for each note, as neither the destination's text nor its
    // value is read.
    return false;
}

} // namespace

void Register() {
    PushDestinations::Add("gameevent", handleGameEvent);
    EventCategory::Subclass();
    EventFilterGroup::Subclass();
    LeaderboardCategory::Subclass();
    EmpireTeamEventType::Subclass();
    GameEvents::_subclass();
    GameEventParticipant::_subclass();
    EmpireTournamentTitle::_subclass();
    GameEventSolo::_subclass();
    EventQuest::Subclass();
    EventQuestCategory::Subclass();
    EventQuestCategorySequence::Subclass();
    GuildEventTier::Subclass();
    GuildEventBonusPayout::Subclass();
    EventQuestGate::_subclass();
    UserEventQuest::_subclass();
    UserEventQuestCompletion::_subclass();
    UserEventQuestCategory::_subclass();
    // Both listeners start only once the record classes above have been registered.
    EmpireTeamEventType::Listen();
    GameEvents::Listen();
    EventScreens::Register();
    HudPieces::AddDocument(HudPiece::GameEvent, std::string(EventScreens::kHudEntry));
    // The two functions are handed over uncalled, so the HUD decides when the event icons are
    // shown or hidden.
    HudPieces::AddToggle(HudPiece::GameEventButtons, GameEvents::showEventIcons, GameEvents::hideEventIcons);
}

} // namespace veldrane::EventsFeature
