/*
 * Starts a tutorial slice when the document it waits for is shown, whether newly pushed or
 * returned to by a pop. Both notifications are read for a title, which serves as the key into the
 * slices held here. When no slice here starts, the document goes on to the tap handler, which
 * holds the slices that highlight an element instead.
 */
#include "game/tutorial/slices/RmlSliceHandler.h"

#include "framework/scene/navigation/UINavStackScene.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/slices/TapSliceHandler.h"
#include "game/tutorial/slices/TutorialSlice.h"
#include "platform/app/ZRNotificationCenter.h"

namespace veldrane {

RmlSliceHandler::RmlSliceHandler() {
    ZRNotificationCenter& center = ZRNotificationCenter::GetInstance();
    for (const std::string_view name :
         {UINavStackScene::kSceneDidPushDocument, UINavStackScene::kSceneDidPopToDocument})
        _observers += center.addObserver(name, [this](const Notification& note) {
            if (const Value title = note.userInfo["title"_k]; title.isText())
                tryToTrigger(title.text());
        });
}

std::optional<bool> RmlSliceHandler::tryToAdd(const Ref<TutorialSlice>& slice) {
    if (!slice->isRmlSlice())
        return std::nullopt;
    if (TapSliceHandler::GetInstance().tryToAdd(slice) != true) {
        tutorial_print("Adding RML slice: %s", slice->name());
        _slices.add(slice->rml(), slice);
    }
    return true;
}

std::optional<bool> RmlSliceHandler::tryToTrigger(const std::string& document) {
    if (TutorialManager::getInstance().isActive())
        return std::nullopt;
    Ref<TutorialSlice> started;
    const std::optional<bool> result = _slices.trigger(document, &started);
    if (result == true) {
        tutorial_print("Tutorial triggered by document %s", document);
        tutorial_print("Triggered RML slice: %s with rml: %s, lua: %s", started->name(), document, started->lua());
        return true;
    }
    // True has been handled above, so this passes on the empty answer, given when a slice runs.
    if (result != false)
        return result;
    // The document slices that highlight an element are held by the tap handler alone, so the document is offered to
    // it also when none of this handler's own is held for it.
    TapSliceHandler::GetInstance().tryToHighLightInDoc(document);
    // Held slices whose conditions failed give the empty answer; false means that none is held
    // here, even if the tap handler has just highlighted something.
    if (_slices.find(document))
        return std::nullopt;
    return false;
}

void RmlSliceHandler::removeSlice(const Ref<TutorialSlice>& slice) {
    if (slice && slice->isRmlSlice())
        _slices.remove(slice->rml(), slice);
}

void RmlSliceHandler::onTutorialEnd() {
    // The manager must still name the ended slice as current when this is called, or that slice
    // stays held.
    removeSlice(TutorialManager::getInstance().currentSlice);
}

} // namespace veldrane
