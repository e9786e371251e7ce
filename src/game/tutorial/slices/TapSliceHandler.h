#pragma once

#include "base/Runtime.h"
#include "base/Value.h"

#include <map>
#include <optional>

#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

class TutorialSlice;

namespace rml {
class Document;
class Element;
class Event;
} // namespace rml

/// Where a hand points at an element from.
struct HandSettings {
    /// "top", "bottom", "left" or "right".
    std::string handLocation = "top";
    /// The share of the element's size, across the hand's side, taken off the hand's distance.
    double baseLocation = 0;
    /// The share along the side; it may lie outside 0 to 1.
    double position = 0.5;
    /// How fast the hand bobs.
    double freq = 1.8;
};

/// Starts the slices of the tutorial that wait for a tap.
class TapSliceHandler final : public Singleton<TapSliceHandler> {
public:
    static constexpr std::string_view kHandId = "__hand_pointer";

    /// Points a bobbing hand at the element from the side that the settings name, unless its document shows one
    /// already. False for a side that is none of the four.
    static bool ShowHand(rml::Element& element, const HandSettings& settings);
    /// Removes the document's hand, whichever highlight showed it.
    static void HideHand(rml::Document& document);

    /// Pulses an overlay on the element of that name, which runs the click handler when tapped, and shows the hand
    /// when the settings (a highlight table) ask for one. Nothing when the element is not on screen.
    static void HighlightElement(std::string_view name, const Value& settings, const std::string& clickHandler);
    /// The same for an image, which brightens and darkens itself and takes the click.
    static void HighlightImageElement(std::string_view name, const Value& settings, const std::string& clickHandler);
    /// Stops the element's pulse and hides the document's hand.
    static void RemoveHighlight(const Ref<rml::Document>& document, std::string_view name);
    /// Stops the document's hand where it stands.
    static void RemoveHandTimer(rml::Document* document);

    static constexpr std::string_view kHighlightByTutorial = "HighlightByTutorial";

    /// Takes a slice whose highlight is a table that is not empty.
    std::optional<bool> tryToAdd(const Ref<TutorialSlice>& slice);
    /// Highlights what the passing slices name, and takes the highlights of the others off.
    void tryToHighLight(const Value& params = {}, const Ref<TutorialSlice>& slice = nullptr);
    void tryToHighLightInDoc(const std::string& document);
    Ref<TutorialSlice> findSliceBySliceId(std::optional<double> sliceId) const;
    void removeSlice(const Ref<TutorialSlice>& slice);
    void onTutorialEnd();
    void clearAllHightlights();
    bool hasHighLightOn(const std::string& value) const;
    /// Whether one waited for that building or slot, and ran. The uid is empty for an empty slot.
    bool onTouchBuilding(std::string_view uid, int slot_id);
    /// The click of a highlighted element: starts the slice of that type, and the click reaches nothing else.
    void onOverlayClicked(rml::Event* event, const Ref<rml::Element>& element, int sliceType);

    /// The highlight slices whose condition asks for that quest on the quest bar, once for each such comparison; with
    /// an element name, only those that highlight that element.
    std::vector<double> getSlicesOnElementByUID(std::string_view questUid, std::string_view elementName = {}) const;
    bool hasSliceOnElementByUID(std::string_view questUid, std::string_view elementName = {}) const {
        return !getSlicesOnElementByUID(questUid, elementName).empty();
    }

    /// What is highlighted now: by location key, then by target.
    std::map<std::string, std::map<std::string, Ref<TutorialSlice>>> highlight_map;
    std::map<int, Ref<TutorialSlice>> highlight_slices;
    std::map<std::string, std::map<int, Ref<TutorialSlice>>> doc_slices;

private:
    bool highlightTarget(const std::string& key, const std::string& value, const Ref<TutorialSlice>& slice, bool on);
    bool highlightElements(const std::string& names, const Ref<TutorialSlice>& slice, bool on, bool image);
    bool highlightSlot(int slot, const Ref<TutorialSlice>& slice, bool on, const std::string& uid);
    void highlightSlice(const Ref<TutorialSlice>& slice);
    void cleanUp(const std::vector<Ref<TutorialSlice>>& passing);
};

} // namespace veldrane
