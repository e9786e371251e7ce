/*
 * Completes a started quest on the client when its end time goes. While a record has an end, each
 * update predicts a delta for that moment which clears the times; once the end is cleared, the
 * status is set to completed and the kind's toast is shown.
 */
#include "game/quests/model/TimedQuestRecords.h"

#include "framework/engine/audio/Sounds.h"
#include "framework/ui/widgets/Toasts.h"
#include "game/app/Globals.h"
#include "game/quests/UlvQuestController.h"

namespace veldrane {
namespace {

void pushCompletionToast(std::string_view title, std::string_view image, const SoundEntry& sound, int quality) {
    Toasts::pushToast(title, UlvQuestController::CompletionMarkup(UlvQuestController::QualityKey(quality)), image,
                      sound);
}

} // namespace

bool TimedQuestRecord::_update(const Delta& what) {
    // Needs the old end, so it is read before the base class applies the delta. A quest that was
    // never started has no end to lose and raises no toast.
    const bool endGoes = ends().has_value() && what.has("ends"_k) && !what.field("ends"_k).truthy();
    if (!SyncedData::_update(what))
        return false;
    if (const std::optional<double> end = ends()) {
        // Renewed at every accepted update, so the prediction follows an end that has moved.
        _predict(*end, {{"starts", false}, {"ends", false}});
        return true;
    }
    // Without an end nothing is left to predict.
    _unpredict();
    if (endGoes) {
        // Only shown here; the server's next word on the quest replaces it.
        _values.set("status"_k, g_kCompleted);
        toastCompletion();
    }
    return true;
}

void DailyQuest::toastCompletion() const {
    pushCompletionToast("toast_daily_quest_complete", "hero_quest_icon.png", Sounds::questDailyQuestDone, quality());
}

void AllianceQuest::toastCompletion() const {
    pushCompletionToast("toast_alliance_quest_complete", "alliance_quest_icon.png", Sounds::questAllianceQuestDone,
                        quality());
}

double QuestStreakTime::GetStartTime() {
    const Ref<QuestStreakTime> streak = current();
    return streak ? streak->start() : 0;
}

} // namespace veldrane
