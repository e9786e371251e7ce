/*
 * Queues toasts and shows them one at a time, driven by a single timer. A push adds to `waiting`
 * and starts the timer if it is idle; `showNext` then closes the old banner, takes the front
 * toast, sets the next turn and hands a copy to `present`, which loads and fills the document. A
 * tap also calls `showNext`, ahead of its turn. The queue lives in `Runtime`, and the free
 * functions work on that one instance.
 */
#include "framework/ui/widgets/Toasts.h"

#include "framework/engine/audio/AudioEngine.h"
#include "framework/scene/SceneManager.h"
#include "framework/scene/navigation/UINavStackScene.h"
#include "framework/ui/documents/Subtree.h"
#include "framework/ui/widgets/Popup.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/app/ZRTimer.h"

#include <algorithm>
#include <deque>

namespace veldrane::Toasts {

namespace {

constexpr double kShowSeconds = 3;
// The wait before the rules are asked again while they hold toasts back.
constexpr double kRetrySeconds = 0.5;

// The key by which `ignoreMultiple` compares toasts. A toast of category "a" is alike to one
// without a category whose title key is "a".
const std::string& groupOf(const Toast& toast) {
    return toast.category.empty() ? toast.unlocalized_title : toast.category;
}

/// Fills the banner's texts and picture, with the game's rules around the texts.
void fill(const Subtree& banner, Toast& toast) {
    const ToastRules& rules = ToastRules::GetInstance();
    // The rules may change the toast here, before its texts are read. What they change in the
    // later call can still affect the background, classes and picture, which are read below it,
    // but not the title and content built in between.
    rules.applyPreSubstitutionSpecialHandling(toast);
    const Markup title = (toast.title.empty() ? toast.unlocalized_title : toast.title).toMarkup(toast.content_data);
    const Markup content = toast.content.toMarkup(toast.content_data);
    rules.applyPostSubstitutionSpecialHandling(toast);

    banner.setMarkup("toast_title", title);
    banner.setVisible("toast_title", !title.empty());
    banner.setMarkup("toast_content", content);
    banner.setVisible("toast_content", !content.empty());
    banner.setImage("toast_background", toast.background);
    for (const auto& [id, name] :
         {std::pair{"toast_title", &toast.titleClass}, std::pair{"toast_content", &toast.contentClass},
          std::pair{"toast_texts", &toast.centerClass}}) {
        if (!name->empty())
            banner.setClass(id, *name);
    }

    const bool hasPicture = !toast.item_uid.empty() || !toast.image_name.empty();
    // The rules are asked for an icon only if the toast names an item or an image. An icon wins:
    // the plain image is then cleared, so the two don't show together.
    const auto icon = hasPicture ? rules.getItemDenom(toast.item_uid, toast.image_name) : std::nullopt;
    banner.setMarkup("toast_item", icon.value_or(Markup()));
    banner.setVisible("toast_item", icon.has_value());
    banner.setImage("toast_image", icon ? "" : toast.image_name);
}

/// A toast tells of what the player did on the screen of its time. A page or popup that opens after it is pushed
/// takes the front: the banner goes behind the documents on screen for the rest of its time, whether it showed
/// already or comes to its turn later. A toast pushed while a page is open shows over the page.
struct Queue {
    Queue() {
        ZRNotificationCenter& notices = ZRNotificationCenter::GetInstance();
        for (const std::string_view opened : {UINavStackScene::kSceneDidPushDocument, Popup::kLoadedNotification})
            observers += notices.addObserver(opened, [this] { screenOpened(); });
    }

    // Cancels the timer and drops the observers, since both call back into this object. Resetting
    // `document` only lets go of the link and does not close the banner.
    void shutdown() {
        timer.cancel();
        document.reset();
        observers.clear();
    }

    void screenOpened() {
        // Counts even when no banner is up, because waiting toasts compare this number with the
        // one from their push.
        ++screensOpened;
        if (const Ref<rml::Document> banner = document.lock())
            stepBehind(*banner);
    }

    static void stepBehind(rml::Document& banner) {
        banner.SetProperty("z-index", "auto");
        banner.PushToBack();
    }

    // `timer` is the one slot for the coming turn, whether that is the next toast, a retry or the
    // end of the current banner.
    void scheduleNext(double delay) {
        timer = make<ZRTimer>(delay, [this] { showNext(); });
    }

    void dismiss() {
        showing.reset();
        // The link is emptied before the close, so whatever the close sets off finds no current
        // banner here.
        if (const Ref<rml::Document> banner = std::exchange(document, nullptr).lock())
            banner->Close();
    }

    void showNext() {
        dismiss();
        // The timer must be inactive once the queue has run dry, because `pushToastWithOptions`
        // starts it only then. Left active, it would keep the next push waiting for its turn.
        if (waiting.empty())
            return timer.cancel();
        const ToastRules& rules = ToastRules::GetInstance();
        // The toast stays at the front of the queue while it is held back, so the order is kept.
        if (rules.shouldSuppressToasts() || rules.ShouldSnooze())
            return scheduleNext(kRetrySeconds);
        showing = std::move(waiting.front().toast);
        // Has to be read before the pop. A toast pushed at count 4 that comes to its turn at count
        // 5 had a screen open in between, so it goes behind.
        const bool screenOpenedSince = waiting.front().screensOpened != screensOpened;
        waiting.pop_front();
        // Set before the banner loads, so the queue moves on even if no document comes back.
        scheduleNext(kShowSeconds);
        // `present` gets a copy, so what the rules change while filling the banner leaves
        // `showing` as it was pushed, and `getToasts` reports it that way.
        present(*showing, screenOpenedSince);
    }

    void present(Toast toast, bool behind) {
        const Ref<rml::Document> loaded = SceneManager::GetInstance().getUIContext().loadDocument(kDocument);
        document = loaded;
        if (loaded && behind)
            stepBehind(*loaded);
        const Subtree banner(loaded);
        fill(banner, toast);
        // Only a toast that leads somewhere gets in the way of what lies beneath it.
        banner.setProperty("", "pointer-events", toast.action ? "auto" : "none");
        banner.onClick("", [this, action = toast.action] {
            // Closes this banner and may bring up the next one before the action runs. If the
            // action then opens a page or popup, `screenOpened` sends that next banner behind it.
            showNext();
            if (action)
                action();
        });
        if (toast.sound)
            AudioEngine::GetInstance().playSound(toast.sound);
    }

    struct Waiting {
        Toast toast;
        /// How many screens had opened when it was pushed.
        unsigned screensOpened = 0;
    };

    std::optional<Toast> showing;
    std::deque<Waiting> waiting;
    // Weak, so the queue does not keep a banner alive that was closed elsewhere.
    Weak<rml::Document> document;
    ScopedTimer timer;
    Connections observers;
    unsigned screensOpened = 0;
    bool enabled = true;
};

} // namespace

void pushToastWithOptions(Toast toast) {
    Queue& queue = Runtime::get<Queue>();
    // A toast refused here is dropped, not kept for later.
    if (!queue.enabled || ToastRules::GetInstance().should_ignore_toast(toast))
        return;
    const auto isAlike = [&](const Toast& other) { return groupOf(other) == groupOf(toast); };
    // The toast on screen counts as well as those waiting. Only the group is compared, so a
    // different text does not make a toast distinct.
    if (toast.ignoreMultiple && std::ranges::any_of(getToasts(), isAlike))
        return;
    queue.waiting.push_back({std::move(toast), queue.screensOpened});
    // An active timer means that a banner is up or a retry is due, and that turn will reach this
    // toast. Otherwise a delay of 0 leaves the showing to the timer.
    if (!queue.timer.isActive())
        queue.scheduleNext(0);
}

void pushToast(std::string_view titleKey, DisplayText description, std::string_view image, SoundEntry sound,
               std::function<void()> action, std::string_view itemUid) {
    pushToastWithOptions({
        .unlocalized_title = std::string(titleKey),
        .content = std::move(description),
        .image_name = std::string(image),
        .sound = std::move(sound),
        .action = std::move(action),
        .item_uid = std::string(itemUid),
    });
}

void pushToastWithTitle(std::string_view key, DisplayText title, DisplayText description, std::string_view image,
                        SoundEntry sound) {
    pushToastWithOptions({
        .unlocalized_title = std::string(key),
        .title = std::move(title),
        .content = std::move(description),
        .image_name = std::string(image),
        .sound = std::move(sound),
    });
}

void pushToastLocalize(std::string_view titleKey, DisplayText description, std::string_view itemUid) {
    pushToast(titleKey, std::move(description), {}, {}, {}, itemUid);
}

// The banner on screen and its timer are left alone.
void clearToastTable() {
    Runtime::get<Queue>().waiting.clear();
}

void toggleToast() {
    Queue& queue = Runtime::get<Queue>();
    queue.enabled = !queue.enabled;
    clearToastTable();
    // With nothing waiting, this closes the current banner and stops the timer, whichever way the
    // switch went.
    queue.showNext();
}

std::vector<Toast> getToasts() {
    const Queue& queue = Runtime::get<Queue>();
    std::vector<Toast> toasts;
    if (queue.showing)
        toasts.push_back(*queue.showing);
    for (const Queue::Waiting& waiting : queue.waiting)
        toasts.push_back(waiting.toast);
    return toasts;
}

} // namespace veldrane::Toasts
