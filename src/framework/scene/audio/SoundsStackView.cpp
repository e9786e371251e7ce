/*
 * Turns notifications about scenes, documents, pages and popups into a stack of names, and posts
 * the name on top as an audio event. A table in the constructor pairs each notification with the
 * step that handles it. Loading pushes an entry, closing removes one, and an event goes out when
 * the name on top differs from the last one posted.
 */
#include "framework/scene/audio/SoundsStackView.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/SoundsMapping.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/UINavStackScene.h"
#include "framework/ui/views/PageView.h"
#include "platform/app/ZRNotificationCenter.h"

#include <algorithm>

namespace veldrane {
namespace {

struct Tracked {
    std::string_view notification;
    std::string_view contentType;
    std::string_view nameField;
    void (SoundsStackView::*step)(const std::string& entry);
};

bool isVerbose() {
    return AudioEngine::GetInstance().IsVerboseLogging();
}

} // namespace

SoundsStackView::SoundsStackView() {
    constexpr Tracked kTracked[] = {
        {SceneManager::kSceneChanged, "Scene", "scene_name", &SoundsStackView::trackActiveScene},
        {UINavStackScene::kSceneDidPushDocument, "UINavDoc", "title", &SoundsStackView::_trackDocLoad},
        {UINavStackScene::kSceneDidPopDocument, "UINavDoc", "title", &SoundsStackView::_trackDocUnload},
        {PageView::kLoadingNotification, "PageView", "name", &SoundsStackView::_trackDocLoad},
        {PageView::kClosingNotification, "PageView", "name", &SoundsStackView::_trackDocUnload},
        {"popup.loading", "Popup", "name", &SoundsStackView::_trackDocLoad},
        {"popup.closing", "Popup", "name", &SoundsStackView::_trackDocUnload},
    };
    for (const Tracked& tracked : kTracked) {
        // The table entry is copied into the observer, because the table is local to the
        // constructor and the observer outlives it.
        const auto observer = [this, tracked](const Notification& notification) {
            const std::string entry =
                formatText("%s.%s", tracked.contentType, notification.userInfo[tracked.nameField].text());
            if (SoundsMapping::HasGameEvent(entry))
                (this->*tracked.step)(entry);
            else if (isVerbose())
                log::info("Audio stack view: ignored: %s", entry);
        };
        _observers += ZRNotificationCenter::GetInstance().addObserver(tracked.notification, observer);
    }
}

// Coming back to a scene moves its entry up instead of adding a second: [Scene.City, Popup.A]
// becomes [Popup.A, Scene.City].
void SoundsStackView::trackActiveScene(const std::string& entry) {
    _remove(entry);
    _trackDocLoad(entry);
}

void SoundsStackView::_trackDocLoad(const std::string& entry) {
    _stack.push_back(entry);
    _postSoundEvent();
}

void SoundsStackView::_trackDocUnload(const std::string& entry) {
    if (_remove(entry))
        _postSoundEvent();
}

bool SoundsStackView::_remove(const std::string& entry) {
    const auto found = std::find(_stack.rbegin(), _stack.rend(), entry);
    if (found == _stack.rend())
        return false;
    const bool wasTop = found == _stack.rbegin();
    // base() of a reverse iterator points one past its element, hence the step back. For the A in
    // [A, B], base() is at B, and the one before it is erased.
    _stack.erase(std::prev(found.base()));
    return wasTop;
}

void SoundsStackView::_postSoundEvent() {
    // An emptied stack keeps the last posted name, so loading the same entry again posts nothing.
    // Nor does closing a duplicate whose twin is then on top.
    if (_stack.empty() || _stack.back() == _lastPostedEvent)
        return;
    _lastPostedEvent = _stack.back();
    SoundsMapping::PostGameEvent(_lastPostedEvent);
    if (isVerbose()) {
        log::info("Audio stack view: post: %s", _lastPostedEvent);
        log::info("Audio stack view: stack content: %s", "[" + strings::join(_stack, ", ") + "]");
    }
}

} // namespace veldrane
