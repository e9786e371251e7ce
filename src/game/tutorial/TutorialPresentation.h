#pragma once

#include "base/Ref.h"
#include "base/Signal.h"
#include "base/Value.h"
#include "base/math/Rect.h"
#include "game/tutorial/TutorialWatcher.h"

#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

class MapScene;
class TutorialManager;
class ViewModel;

namespace platform {
class ZRTimer;
}
namespace rml {
class Document;
class Element;
} // namespace rml

/// Shows a tutorial step's message: opens and closes its popup, lays the shade and the highlight over the target,
/// turns a tap on the screen into the step's click, and times a message that moves on by itself.
class TutorialPresentation {
public:
    using Target = TutorialWatcher::Target;

    explicit TutorialPresentation(TutorialManager& manager);

    void pushMessageRML();
    bool loadPopupModal();
    void closePopup();
    void setSkipAllButton(std::string_view id = "tutorial_skip_all");
    void setSkippableButton(bool on);
    std::optional<RectF> getTargetBounds(const Ref<rml::Element>& element = nullptr) const;
    void setHighlightElementById(std::string_view id);
    /// Frames the highlight element in the step's popup that already shows, which the popup, opened before the element
    /// was chosen, could not do itself; the element's taps stay its own.
    void showHighlightElement();
    /// Without an id, whichever element is highlighted.
    void clearHighlightElement(std::string_view elementId = {});
    void setOverlayPosition(const RectF& bounds);
    /// Lays the shade's hole over that building slot of the active scene; a slot that is not on the screen leaves the
    /// shade as it is, with a warning.
    void setOverlayOnTile(int slot);
    void setOverlayClickable(std::optional<RectF> rect, bool fullScreen);
    bool isFullScreenClickable() const;
    bool isDefaultFullScreenClickable() const { return isFullScreenClickable() && !disableFullScreenPath; }
    void disableDefaultFullScreenClickable() { disableFullScreenPath = true; }
    void resetDisableDefaultFullScreenClickable() { disableFullScreenPath = false; }
    void setDefaultFullScreenClickable(std::optional<RectF> rect);
    void simulateClick(const std::optional<Target>& target = std::nullopt);
    void setMessageTimer(double seconds);
    void clearMessageTime();
    void startWaitBuildingSynchronized() { waitBuildingSynchronized = true; }
    /// Counts the message timer and the wait for the city's building down by a frame; either moves the step on once
    /// it is over.
    void updateWaits(double dt);
    /// While the feature asks for it and first-time slices wait, a clear layer keeps taps from the game until the queue
    /// is done.
    void blockUiBesideTutorial();
    /// Closes the layer that keeps taps from the game, when it shows.
    void closeOverlay();
    bool hasOverlay() const { return overlay != nullptr; }
    /// The tutorial's own documents among the popups, which clearing the screen for the tutorial leaves open.
    std::vector<std::string> ownPopups() const;
    /// Whether the file is one of the tutorial's own views that opened as a popup.
    bool isOwnPopupFile(std::string_view file) const { return _ownPopupFiles.contains(file); }
    bool isBuildingClickStep() const;
    void cancelHighlightRefresh();

    static void NotifyScenes(bool on, Ref<MapScene> cityScene = nullptr);
    static void toggleInputAllowed(bool on);
    // What the first-time documents fill themselves with.
    static int setupTextForPopup(const Ref<rml::Element>& popup, const Ref<rml::Element>& header,
                                 const Ref<rml::Element>& text, const Value& step, bool keepHidden);
    static void setupPositionForPopup(const Ref<rml::Element>& popup, const Value& step);
    static void setupButtonForElement(const Ref<rml::Element>& element, const Value& step);
    static void highlightSelf(const Ref<rml::Document>& document, const Value& step);
    static std::optional<bool> IsRtlLayout(const Ref<rml::Element>& element);

    /// The step's open popup: its document, and its view when it is the tutorial's popup view.
    Ref<rml::Document> currentPopupDoc;
    Ref<ViewModel> currentPopupView;
    Ref<rml::Element> highlightElement;
    bool shouldHighlight = false;

private:
    void popupAdvance(const Ref<rml::Document>& popup);
    void addAnimation(const Ref<rml::Document>& document, const std::string& uid);
    void addPopupClickListener(const Ref<rml::Document>& popup, const std::string& elementId);
    void startHighlightRefresh();

    TutorialManager& _manager;
    Lifetime _lifetime;
    bool disableFullScreenPath = false;
    /// The layer that blocks the game beside the tutorial while first-time slices wait.
    Ref<ViewModel> overlay;
    /// Sets the highlight of a view popup again while it settles, when the settings ask for it.
    Ref<platform::ZRTimer> refreshHighlightTimer;
    int currentHighlightRefreshCounter = 0;
    double messageTime = 0;
    double totalMessageTime = 0;
    bool waitBuildingSynchronized = false;
    /// The files of the tutorial's own views that opened as popups.
    std::set<std::string, std::less<>> _ownPopupFiles;
    /// The click listeners on the popup, each dropped as its popup unloads or a later one takes its place.
    std::map<std::string, Connection> _popupListeners;
};

} // namespace veldrane
