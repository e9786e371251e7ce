/*
 * Keeps the ids of the unread blog posts and of the mini blog posts in one Badge that Runtime
 * holds. Payloads come in through initialize and then from the observer it registers; applyPayload
 * changes the two sets, raises the alert level, publishes the count in States and emits onUpdate
 * last. When mini blog posts are held and the city scene is active, it also schedules the popup
 * check, once.
 */
#include "game/social/blog/EmpireBadge.h"

#include "base/Runtime.h"
#include "framework/net/RTE.h"
#include "framework/scene/SceneManager.h"
#include "game/app/States.h"
#include "game/city/Empire.h"
#include "game/hud/GameAppDelegate.h"
#include "game/hud/PopupController.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/app/ZRTimer.h"

#include <cmath>

namespace veldrane::EmpireBadge {

namespace {

struct Badge {
    // A set, so a post that is sent twice still counts once.
    std::set<std::string, std::less<>> unread;
    std::set<std::string, std::less<>> miniBlog;
    Ref<platform::ZRTimer> miniBlogTimer;
    // Not reset by clear(), so a full sync does not schedule the popup a second time.
    bool miniBlogScheduled = false;
    Connection observer;
    Signal<> onUpdate;
};

Badge& badge() {
    return Runtime::get<Badge>();
}

// An entry is read by position: 0 is the id, 1 the language, 2 the alert level and 3 the subtype.
std::string idOf(const Value& entry) {
    return entry.at(0).toString();
}

bool isMiniBlog(const Value& entry) {
    const std::string subtype = entry.at(3).text();
    return subtype == "mini_blog_short" || subtype == "mini_blog_long";
}

std::string playerLanguage() {
    const Ref<SyncedData> user = SyncedData::FindClass("user") ? SyncedData::FindClass("user")->current() : nullptr;
    return user ? user->text("lang_code"_k, "en") : std::string("en");
}

void setCount() {
    States::GetInstance().set("unreadBlogCount", static_cast<double>(badge().unread.size()));
}

void checkMiniBlog() {
    Badge& state = badge();
    // Outside the city this returns without setting the flag, so a later payload tries again.
    if (state.miniBlogScheduled || SceneManager::GetInstance().getActiveSceneName() != "City")
        return;
    state.miniBlogScheduled = true;
    const Ref<Empire> empire = Empire::current();
    // User 12345 waits 45 seconds, the remainder after 205 full minutes; without an empire the id
    // is 0 and there is no wait.
    const double userId = empire ? static_cast<double>(empire->user_id()) : 0;
    // Spread over a minute, since the event that brings the posts reaches every player at once.
    state.miniBlogTimer =
        make<platform::ZRTimer>(std::fmod(userId, kMiniBlogSpread), [] { PopupController::c_has_miniblog(); });
}

} // namespace

void initialize(const Value& loginResponse) {
    clear();
    const Value posts = loginResponse["unread_blog_posts"_k];
    if (posts.isTable() && posts["add"_k].isPresent())
        applyPayload(posts);
    badge().observer = RTE::addObserver(std::string(kBlogUpdatedEvent),
                                        [](const std::string&, const Value& payload) { applyPayload(payload); });
}

void applyPayload(const Value& payload) {
    Badge& state = badge();
    const bool full = payload["full_sync"_k].truthy();
    if (full)
        clear();
    if (const Value added = payload["add"_k]; added.isPresent()) {
        double highest = 0;
        const std::string language = playerLanguage();
        for (const Value& entry : added.items()) {
            const std::string id = idOf(entry);
            // In an update, a post in another language is taken out of the sets; in a full sync
            // each added entry counts as unread, whatever its language.
            const bool unread = full || entry.at(1).text() == language;
            if (unread)
                state.unread.insert(id);
            else
                state.unread.erase(id);
            highest = std::max(highest, entry.at(2).number(0));
            if (isMiniBlog(entry)) {
                if (unread)
                    state.miniBlog.insert(id);
                else
                    state.miniBlog.erase(id);
            }
        }
        if (highest > 0) {
            States& states = States::GetInstance();
            // The level can only rise here: 5 held and 3 received stays 5. After a full sync it
            // starts from the 0 that clear() set.
            states.set("blogAlert", std::max(states.get("blogAlert").number(0), highest));
            g_appDelegate().displayHowOrBlog();
            ZRNotificationCenter::GetInstance().post(kPostCountUpdatedNotification);
        }
    }
    // Removals come after additions, so an id in both lists ends up removed.
    if (const Value removed = payload["remove"_k]; removed.isPresent())
        for (const Value& entry : removed.items()) {
            state.unread.erase(idOf(entry));
            if (entry.at(3).isPresent())
                state.miniBlog.erase(idOf(entry));
        }
    // Tests the whole set, not this payload's posts, so a post that came outside the city still
    // gets its popup later.
    if (!state.miniBlog.empty())
        checkMiniBlog();
    setCount();
    state.onUpdate.emit();
}

std::size_t unread_count() {
    return badge().unread.size();
}

void clear() {
    Badge& state = badge();
    state.unread.clear();
    state.miniBlog.clear();
    States::GetInstance().set("unreadBlogCount", 0.0);
    States::GetInstance().set("blogAlert", 0.0);
    ZRNotificationCenter::GetInstance().post(kPostCountUpdatedNotification);
}

Signal<>& OnUpdate() {
    return badge().onUpdate;
}

bool miniBlogScheduled() {
    return badge().miniBlogScheduled;
}

// Refers to the live set, which changes with the next payload.
const std::set<std::string, std::less<>>& miniBlogPosts() {
    return badge().miniBlog;
}

} // namespace veldrane::EmpireBadge
