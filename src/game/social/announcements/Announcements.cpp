#include "game/social/announcements/Announcements.h"
#include "game/app/PlayerContext.h"

#include "base/Runtime.h"
#include "base/Sort.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/net/RTE.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/widgets/Popup.h"
#include "game/city/City.h"
#include "game/city/Empire.h"
#include "game/events/GameEventSolo.h"
#include "game/events/GameEvents.h"
#include "game/world/provinces/Province.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/app/ZRTimer.h"
#include "platform/rml/Document.h"

#include <deque>

namespace veldrane {

namespace {

struct Banner {
    Value payload;
    std::string document;
    SoundEntry sound;
};

struct Queue {
    std::vector<Announcements::PayloadTest> globalTests;
    std::vector<Announcements::SceneTest> canShowTests;
    std::vector<Announcements::SceneTest> delayTests;
    std::deque<Banner> waiting;
    Weak<rml::Document> shown;
    Ref<platform::ZRTimer> hideTimer;
    Connection globalObserver;
    Connection sceneObserver;
    Connection tutorialObserver;
    Connection tutorialStartObserver;
    Connection popupLoadObserver;
    Connection popupCloseObserver;
    bool initialized = false;
};

Queue& queue() {
    return Runtime::get<Queue>();
}

/// The game's state for the rules: what waits for its event, by kind.
struct Delayed {
    std::map<std::string, Value, std::less<>> gameEvents;
    std::map<std::string, Value, std::less<>> globals;
    Connection gameEventRelease;
    Connection globalRelease;
    bool initialized = false;
};

Delayed& delayed() {
    return Runtime::get<Delayed>();
}

bool allPass(const std::vector<Announcements::SceneTest>& tests) {
    for (const Announcements::SceneTest& test : tests)
        if (!test())
            return false;
    return true;
}

bool isBanner(std::string_view name) {
    return name == Announcements::kGlobalDocument || name == UlvAnnouncements::kGameEventDocument;
}

/// A banner keeps out of the way of the tutorial, of the scenes that take none and of any popup, which it would
/// otherwise cover.
bool screenAllowsBanner() {
    const Queue& state = queue();
    return !PlayerContext::tutorialLeads() && allPass(state.canShowTests) && allPass(state.delayTests) &&
           Popup::Count(
               {std::string(Announcements::kGlobalDocument), std::string(UlvAnnouncements::kGameEventDocument)}) == 0;
}

/// The banner on screen steps aside while the screen does not allow it, and comes back until its time is up.
void followScreen(bool allowed) {
    const Ref<rml::Document> shown = queue().shown.lock();
    if (!shown || shown->IsUnloaded())
        return;
    if (!allowed)
        shown->Hide();
    else if (!shown->IsShown())
        shown->Show(rml::FocusStyle::None);
}

/// Another popup is on its way or has closed; a banner follows once it is known which.
void onPopup(const Notification& note, bool opened) {
    if (isBanner(note.userInfo["name"_k].text()))
        return;
    if (opened) {
        followScreen(false);
        return;
    }
    followScreen(screenAllowsBanner());
    Announcements::update();
}

/// Over the realm's overview the player's own kingdom stands just below the screen's middle, with "You are here" at
/// the foot of its lines, where a banner stands over the other scenes; there the banner comes under the realm's bar.
void placeForScene(rml::Document& document) {
    document.SetClass("over_realm", SceneManager::GetInstance().getActiveSceneName() == "Province");
}

void show(const Banner& banner) {
    Queue& state = queue();
    const Ref<rml::Document> document = Popup::Load(banner.document, banner.payload, rml::FocusStyle::None);
    if (!document)
        return;
    placeForScene(*document);
    AudioEngine::GetInstance().playSound(banner.sound);
    state.shown = document;
    const double seconds = Announcements::kShownSeconds * (GlobalAnnouncementVariant::ShouldDelayHide() ? 2 : 1);
    state.hideTimer = make<platform::ZRTimer>(seconds, [weak = Weak<rml::Document>(document)] {
        if (const Ref<rml::Document> open = weak.lock())
            open->Close();
        Announcements::update();
    });
}

/// Each kind's release: pushes what waits for an event that is visible now, in the order of the events.
void release(std::map<std::string, Value, std::less<>>& held, std::string_view document, const SoundEntry& sound) {
    const Ref<Empire> empire = Empire::current();
    // Sorted by visible, start and end time; it asks for the match of undecided events itself.
    const GameEventSolo::List visible = GameEventSolo::GetVisibleEvents(
        empire ? std::optional(empire->home_province_id()) : std::nullopt, UlvAnnouncements::kCategoryLatency);
    if (visible.empty())
        return;
    for (const Ref<GameEventSolo>& event : visible) {
        const auto found = held.find(std::to_string(event->event_id()));
        if (found == held.end())
            continue;
        const Value payload = found->second;
        held.erase(found);
        Announcements::pushAnnouncement(payload, document, sound);
    }
}

/// The payload check of both kinds. A payload that waits for its event goes into `held`.
bool check(const Value& payload, std::map<std::string, Value, std::less<>>& held, Connection& releaser,
           std::function<void()> releaseKind) {
    if (PlayerContext::tutorialLeads())
        return false;
    const Ref<Empire> empire = Empire::current();
    if (const Value isolation = payload["isolation_id"_k];
        isolation.isPresent() && (!empire || isolation.integer() != empire->isolation_id()))
        return false;
    if (const Value event = payload["expert_event_id"_k]; event.isPresent()) {
        held[std::to_string(event.integer64())] = payload;
        if (!releaser)
            releaser = ZRNotificationCenter::GetInstance().addObserver(GameEvents::kGameEventsUpdatedNotification,
                                                                       std::move(releaseKind));
        return false;
    }
    return true;
}

} // namespace

void Announcements::addCanShowGlobalAnnouncmentCallback(PayloadTest test) {
    queue().globalTests.push_back(std::move(test));
}

void Announcements::addCanShowAnnouncementCallback(SceneTest test) {
    queue().canShowTests.push_back(std::move(test));
}

void Announcements::addShouldDelayAnnouncementCallback(SceneTest test) {
    queue().delayTests.push_back(std::move(test));
}

void Announcements::pushAnnouncement(const Value& payload, std::string_view documentName, const SoundEntry& sound) {
    queue().waiting.push_back({payload, std::string(documentName), sound});
    update();
}

void Announcements::Initialize() {
    Queue& state = queue();
    if (state.initialized)
        return;
    state.initialized = true;
    state.globalObserver =
        RTE::addObserver(std::string(kGlobalAnnouncementEvent), [](const std::string&, const Value& payload) {
            for (const PayloadTest& test : queue().globalTests)
                if (!test(payload))
                    return;
            pushAnnouncement(payload, kGlobalDocument, Sounds::globalAnnouncement);
        });
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    // A banner that waited for the scene shows once the scene allows it; one on screen goes with a scene that does not.
    state.sceneObserver = center.addObserver(SceneManager::kSceneChanged, [] {
        followScreen(screenAllowsBanner());
        if (const Ref<rml::Document> shown = queue().shown.lock(); shown && !shown->IsUnloaded())
            placeForScene(*shown);
        update();
    });
    // Nor does one show over the tutorial: it waits until the tutorial has ended.
    state.tutorialStartObserver =
        center.addObserver(PlayerContext::kTutorialStartedNotification, [] { followScreen(false); });
    state.tutorialObserver = center.addObserver(PlayerContext::kTutorialEndedNotification, [] {
        followScreen(screenAllowsBanner());
        update();
    });
    state.popupLoadObserver =
        center.addObserver(Popup::kLoadingNotification, [](const Notification& note) { onPopup(note, true); });
    state.popupCloseObserver =
        center.addObserver(Popup::kClosingNotification, [](const Notification& note) { onPopup(note, false); });
}

void Announcements::update() {
    Queue& state = queue();
    // A banner that has closed may linger unloaded until its document is let go; the next one need not wait for that.
    if (const Ref<rml::Document> shown = state.shown.lock(); shown && !shown->IsUnloaded())
        return;
    if (state.waiting.empty())
        return;
    // The same scene test stands as the can-show and the should-delay test: a banner waits where it may not show.
    if (!screenAllowsBanner())
        return;
    const Banner next = state.waiting.front();
    state.waiting.pop_front();
    show(next);
}

std::size_t Announcements::pendingCount() {
    return queue().waiting.size();
}

void UlvAnnouncements::Initialize() {
    Delayed& state = delayed();
    if (state.initialized)
        return;
    state.initialized = true;
    Announcements::addCanShowGlobalAnnouncmentCallback(canShowGlobalAnnouncement);
    Announcements::addCanShowAnnouncementCallback(canShowAnnouncement);
    Announcements::addShouldDelayAnnouncementCallback(canShowAnnouncement);
    RTE::addObserver(std::string(kGameEventAnnouncement), _GameEventAnnouncementRTE).keep();
    Announcements::Initialize();
}

bool UlvAnnouncements::canShowGlobalAnnouncement(const Value& payload) {
    Delayed& state = delayed();
    return check(payload, state.globals, state.globalRelease,
                 [] { release(delayed().globals, Announcements::kGlobalDocument, Sounds::globalAnnouncement); });
}

bool UlvAnnouncements::canShowAnnouncement() {
    const std::optional<std::string> scene = SceneManager::GetInstance().getActiveSceneName();
    return scene == "City" || scene == "Field" || scene == "Province";
}

void UlvAnnouncements::_GameEventAnnouncementRTE(const std::string& /*event*/, const Value& payload) {
    Delayed& state = delayed();
    if (check(payload, state.gameEvents, state.gameEventRelease,
              [] { release(delayed().gameEvents, kGameEventDocument, Sounds::eventPopup); }))
        Announcements::pushAnnouncement(payload, kGameEventDocument, Sounds::eventPopup);
}

std::size_t UlvAnnouncements::delayedGameEventCount() {
    return delayed().gameEvents.size();
}

std::size_t UlvAnnouncements::delayedGlobalCount() {
    return delayed().globals.size();
}

bool GlobalAnnouncementVariant::ShouldDelayHide() {
    const Ref<City> city = City::current();
    if (!city)
        return false;
    const Ref<Province> province = Province::getProvinceInfo(city->province_id());
    return province && province->isSuperWonder();
}

} // namespace veldrane
