/*
 * Keeps track of captured heroes and tells the player what happens to them. Records enter a shared
 * table by id in init, and heroes finds them there. Separately, registerRTE subscribes to four
 * live events, and processRTE turns their payload into a toast without touching the table. The
 * table and the subscriptions both live in the Runtime's CapturedHeroes.
 */
#include "game/military/heroes/CapturedHero.h"

#include "base/Log.h"
#include "framework/engine/Localizator.h"
#include "framework/net/RTE.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/military/heroes/Hero.h"
#include "game/military/heroes/HeroLevel.h"

#include <map>

namespace veldrane {

namespace {

// The table holds weak references, so it does not keep a record alive. The connections are held
// here to be dropped by _clearClass.
struct CapturedHeroes {
    std::map<int, Weak<CapturedHero>> byId;
    std::vector<Connection> observers;
};

struct ToastText {
    std::string_view title;
    std::string text;
};

std::string heroName(const Value& payload) {
    return Hero::DisplayName(payload["name"_k].text());
}

// A release comes in two forms: without a `rescuer` in the payload the hero was let go, with one
// the hero was rescued. The first test has to precede the general one. An event of another name
// gives nothing.
std::optional<ToastText> toastFor(std::string_view event, const Value& payload) {
    if (event == CapturedHero::EVENT_HERO_CAPTURED)
        return ToastText{"toasts_capture_title",
                         localize("toasts_capture_description", {{"player_name", heroName(payload)}})};
    if (event == CapturedHero::EVENT_HERO_RELEASED && !payload["rescuer"_k].isPresent())
        return ToastText{"toasts_capture_release_title",
                         localize("toasts_capture_release_description", {{"player_name", heroName(payload)}})};
    if (event == CapturedHero::EVENT_HERO_RELEASED)
        return ToastText{"toasts_capture_rescued_title",
                         localize("toasts_capture_rescued_description",
                                  {{"captured", heroName(payload)}, {"rescuer", payload["rescuer"_k].text()}})};
    if (event == CapturedHero::EVENT_HERO_EXECUTED)
        return ToastText{"toasts_dead_title", localize("toasts_dead_description", {{"hero_name", heroName(payload)}})};
    if (event == CapturedHero::EVENT_HERO_SUICIDE)
        return ToastText{"toasts_suicide_title",
                         localize("toasts_suicide_description", {{"hero_name", heroName(payload)}})};
    return std::nullopt;
}

} // namespace

void CapturedHero::registerRTE() {
    std::vector<Connection>& observers = Runtime::get<CapturedHeroes>().observers;
    if (!observers.empty())
        return;
    for (const std::string_view event :
         {EVENT_HERO_CAPTURED, EVENT_HERO_RELEASED, EVENT_HERO_EXECUTED, EVENT_HERO_SUICIDE}) {
        observers.push_back(RTE::addObserver(
            std::string(event), [](const std::string& name, const Value& payload) { processRTE(name, payload); }));
    }
}

// An empty text counts as missing as well: both cases are logged and show no toast. A missing
// portrait does not stop the toast, which then gets an empty one.
void CapturedHero::processRTE(std::string_view event, const Value& payload) {
    const std::optional<ToastText> toast = toastFor(event, payload);
    if (!toast || toast->text.empty()) {
        log::warning("CapturedHero is missing toast info when responding to RTE (%s)!", event);
        return;
    }
    const std::optional<std::string> portrait =
        get_captured_hero_portrait(payload["gender"_k].text(), payload["portrait_id"_k].integer());
    Toasts::pushToast(toast->title, toast->text, portrait.value_or(""));
}

// Emptying the list also lets registerRTE subscribe anew, as it returns early while the list has
// entries.
void CapturedHero::_clearClass() {
    Runtime::get<CapturedHeroes>().observers.clear();
    SyncedRecord::_clearClass();
}

// A portrait id of 0 stands for portrait 1.
std::optional<std::string> CapturedHero::get_captured_hero_portrait(std::string_view gender, int portraitId) {
    return Hero::GetHeroPortrait(HeroPortrait::Get(portraitId == 0 ? 1 : portraitId), gender);
}

// Null for an unknown id, and also for an entry whose record is gone.
Ref<CapturedHero> CapturedHero::heroes(int id) {
    const std::map<int, Weak<CapturedHero>>& byId = Runtime::get<CapturedHeroes>().byId;
    const auto found = byId.find(id);
    return found == byId.end() ? nullptr : found->second.lock();
}

CapturedHero::OwnerHero CapturedHero::owner_hero() const {
    return {Value(keyText(1)).number(), Value(keyText(2)).number(), keyInteger(3)};
}

// A later record with the same id takes over the entry.
void CapturedHero::init() {
    SyncedRecord::init();
    Runtime::get<CapturedHeroes>().byId[id()] = Weak<CapturedHero>(this);
}

bool CapturedHero::_update(const Delta& what) {
    if (!SyncedData::_update(what))
        return false;
    // The owner as the key names it, whatever the server wrote there.
    Value owner = Value::map();
    // The other fields are copied first and the three ids set after them, so the key wins. If the
    // server sent a `name` and a `user_id` of 5 while the key says 7, the name stays and the id
    // becomes 7.
    for (const auto& [key, value] : field("owner"_k).fields())
        owner.set(key, value);
    const OwnerHero hero = owner_hero();
    owner.set("user_id", hero.user_id);
    owner.set("empire_id", hero.empire_id);
    owner.set("hero_id", hero.hero_id);
    write("owner"_k, owner);
    return true;
}

} // namespace veldrane
