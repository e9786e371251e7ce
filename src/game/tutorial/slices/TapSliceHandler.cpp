/*
 * Invites the player to tap something, and starts a tutorial slice when they do. Slices with a
 * highlight table are held by type, either as condition slices or under their document. An attempt
 * tests their conditions, makes the element or building of each passing slice flicker, perhaps
 * with a bobbing hand, and records the target in highlight_map. A tap then leads back to the
 * slice, by type for an element and by that record for a building, and runs it through
 * LuaSliceHandler. A general attempt also takes down recorded highlights whose slice no longer
 * passes.
 */
#include "game/tutorial/slices/TapSliceHandler.h"

#include "base/Markup.h"
#include "base/Strings.h"
#include "framework/scene/SceneManager.h"
#include "framework/ui/documents/UIDocument.h"
#include "framework/ui/documents/scripts/InlineHandlers.h"
#include "framework/ui/widgets/effects/AnimationUtils.h"
#include "game/buildings/model/SyncedBuilding.h"
#include "game/city/City.h"
#include "game/cityscene/map/MapScene.h"
#include "game/hud/GameAppDelegate.h"
#include "game/tutorial/ITargetControl.h"
#include "game/tutorial/TutorialHighlighter.h"
#include "game/tutorial/TutorialManager.h"
#include "game/tutorial/TutorialVariant.h"
#include "game/tutorial/slices/LuaSliceHandler.h"
#include "game/tutorial/slices/TutorialSlice.h"
#include "platform/app/ZRNotificationCenter.h"
#include "platform/app/ZRTimer.h"
#include "platform/rml/Document.h"
#include "platform/rml/Element.h"
#include "platform/rml/Event.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <fmt/core.h>
#include <memory>

namespace veldrane {
namespace {

/// How far the hand stands off the element, and how far it bobs either way, in pixels.
constexpr double kHandOffset = 4;
constexpr double kHandStep = 1;

/// A document's hand: the timer that bobs it, present exactly while the hand shows, and the listener that stops the
/// timer when the document unloads.
struct HandState final : Object {
    ScopedTimer _handTimer;
    Connection _handUnloadListener;
};

/// A hand that moves back and forth along one property, from where the layout first put it.
struct Bob {
    std::string property;
    double laidOut = 0;
    double at = 0;
    double direction = kHandStep;
};

void bob(const Weak<rml::Document>& weak, Bob& motion) {
    const Ref<rml::Document> document = weak.lock();
    if (!document || document->IsUnloaded())
        return;
    const Ref<rml::Element> hand = document->GetElementById(TapSliceHandler::kHandId);
    // The image has gone from the document; HideHand then has only the timer to cancel, which ends
    // the ticks.
    if (!hand) {
        TapSliceHandler::HideHand(*document);
        return;
    }
    hand->SetProperty(motion.property, fmt::format("{}px", motion.at));
    motion.at += motion.direction;
    // The test looks at the next value, which is still written after the turn. With the centre at
    // 10, writing 14 sets the next value to 15, above 14, so the direction turns; the next tick
    // writes 15 and steps back to 14.
    if (motion.at > motion.laidOut + kHandOffset || motion.at < motion.laidOut - kHandOffset)
        motion.direction = -motion.direction;
}

} // namespace

// Appends the hand image to the element as a child, placed on the side the settings name, and
// starts the timer that bobs it. False means only that the side is unknown; with no live document,
// or a hand already up, nothing is added and the answer is true.
bool TapSliceHandler::ShowHand(rml::Element& element, const HandSettings& settings) {
    namespace Hand = TutorialVariant::HandConfig;
    const Ref<rml::Document> document = element.GetOwnerDocument();
    if (!document || document->IsUnloaded())
        return true;
    HandState& state = document->attachment<HandState>();
    // The state belongs to the document, so a document shows one hand at a time: a second element
    // gets none until the first hand is hidden.
    if (state._handTimer.isActive()) {
        tutorial_print("Already highlighted %s", element.GetId());
        return true;
    }
    const TutorialVariant::HandSide* side = Hand::side(settings.handLocation);
    if (!side) {
        log::info("Not valid location: %s and oppositeLocation: %s", settings.handLocation, "nil");
        return false;
    }
    const Ref<rml::Element> hand = document->CreateElement("img");
    hand->SetAttribute("id", kHandId);
    hand->SetAttribute("src", Hand::IMAGE);
    hand->SetClass("hand_icon", true);
    const bool across = side->name == "top" || side->name == "bottom";
    double extent = across ? element.GetClientHeight() : element.GetClientWidth();
    // baseLocation moves the hand back into the element by a share of its extent: at a height of
    // 40 and a share of 0.25, the extent becomes 30 and the hand stands at 34.
    extent -= extent * settings.baseLocation;
    hand->SetProperty(side->distanceProperty, extent + kHandOffset);
    hand->SetProperty(side->positionProperty, fmt::format("{}%", static_cast<int>(settings.position * 100)));
    hand->SetAttribute("rotation", std::to_string(Hand::ROTATION + side->rotation));
    hand->SetAttribute("flip-vertical", side->flipVertical ? "yes" : "no");
    hand->SetAttribute("flip-horizontal", side->flipHorizontal ? "yes" : "no");
    element.AppendChild(hand);

    // A speed of nothing or less would never move the hand; it bobs at the default speed instead.
    const double freq = settings.freq > 0 ? settings.freq : HandSettings().freq;
    // Shared, since the timer's callback cannot change its own captures, yet the position has to
    // carry over from tick to tick.
    auto motion = std::make_shared<Bob>();
    motion->property = side->distanceProperty;
    motion->laidOut = hand->GetNumberProperty(side->distanceProperty);
    motion->at = motion->laidOut;
    state._handTimer = make<platform::ZRTimer>(1 / (4 * 4 * freq), true,
                                               [weak = Weak<rml::Document>(document), motion] { bob(weak, *motion); });
    // Hiding the hand leaves the listener connected, so a later hand in the same document reuses
    // it instead of adding another.
    if (!state._handUnloadListener.connected())
        state._handUnloadListener = document->AddUnloadListener([weak = Weak<rml::Document>(document)] {
            if (const Ref<rml::Document> unloading = weak.lock())
                RemoveHandTimer(unloading.get());
        });
    return true;
}

void TapSliceHandler::HideHand(rml::Document& document) {
    const Ref<HandState> state = document.findAttachment<HandState>();
    if (!state || !state->_handTimer.isActive())
        return;
    RemoveHandTimer(&document);
    if (const Ref<rml::Element> hand = document.GetElementById(kHandId)) {
        if (const Ref<rml::Element> parent = hand->GetParentNode())
            parent->RemoveChild(hand);
    }
}

// Stops the bobbing but leaves the image in place, which is enough on unload, when the elements go
// with their document. HideHand also removes the image.
void TapSliceHandler::RemoveHandTimer(rml::Document* document) {
    if (!document)
        return;
    if (const Ref<HandState> state = document->findAttachment<HandState>())
        state->_handTimer.cancel();
}

} // namespace veldrane

namespace veldrane {
namespace {

/// The location keys of a highlight table; its other keys are settings.
constexpr std::array<std::string_view, 5> kLocationKeys = {"RmlID", "RmlImageID", "BuildingUID", "BuildingUIDS",
                                                           "BuildingSlotID"};
const ColorB kBuildingFlicker{200, 200, 0};

// Starts from the defaults of FlickerSettings and lets the table override them where it gives a
// value, except for is_border, which is taken from the table in any case.
FlickerSettings flickerSettings(const Value& table, std::string_view name, std::string handler, bool image) {
    FlickerSettings settings;
    settings.rml_id = std::string(name);
    settings.onclick_callback = std::move(handler);
    settings.use_image = image;
    settings.interval = table["interval"_k].number(settings.interval);
    settings.step = table["step"_k].number(settings.step);
    if (const Value color = table["color"_k]; color.isText())
        settings.color = color.text();
    settings.is_border = table["is_border"_k].truthy();
    if (const std::optional<double> width = table["width"_k].optionalNumber())
        settings.width = width;
    if (const Value range = table["opacity_range"_k]; range.isTable())
        settings.opacity_range = {range.at(0).number(0.2), range.at(1).number(0.4)};
    if (const Value range = table["brightness_range"_k]; range.isTable())
        settings.brightness_range = {range.at(0).number(1.0), range.at(1).number(1.8)};
    return settings;
}

} // namespace

std::optional<bool> TapSliceHandler::tryToAdd(const Ref<TutorialSlice>& slice) {
    if (!slice->hasHighlightTable())
        return std::nullopt;
    tutorial_print("Adding highlight slice: %s", slice->name());
    // Slices without a type share the number -1, the same one that highlightElements writes into
    // the tap handler for them.
    const int type = slice->slice_type().value_or(-1);
    if (slice->isLuaSlice())
        highlight_slices[type] = slice;
    else
        doc_slices[slice->rml()][type] = slice;
    return true;
}

namespace {

/// The quest bar, which pulses its own elements, when the element lies in it.
Ref<rml::Document> questBarOf(const Ref<rml::Document>& document) {
    auto* hud = Runtime::find<GameAppDelegate>();
    const Ref<UIDocument> bar = hud ? hud->g_recommended_quest() : nullptr;
    return bar && bar == document ? bar : nullptr;
}

void highlight(std::string_view name, const Value& settings, const std::string& clickHandler, bool image) {
    const auto found = TutorialHighlighter::SearchAllLocations(name);
    if (!found)
        return;
    // The flicker is tied to the id of the element found, not to the name searched for, and
    // highlightElements passes that same id when it removes the highlight.
    flickerOnElement(found->document, flickerSettings(settings, found->element->GetId(), clickHandler, image));
    if (!settings["hasHand"_k].truthy())
        return;
    HandSettings hand;
    hand.handLocation = settings["handLocation"_k].text("top");
    hand.freq = settings["freq"_k].number(hand.freq);
    if (const Value position = settings["handPosition"_k]; position.isTable()) {
        hand.baseLocation = position["baseLocation"_k].number();
        hand.position = position["position"_k].number(0.5);
    }
    TapSliceHandler::ShowHand(*found->element, hand);
}

} // namespace

void TapSliceHandler::HighlightElement(std::string_view name, const Value& settings, const std::string& clickHandler) {
    highlight(name, settings, clickHandler, false);
}

void TapSliceHandler::HighlightImageElement(std::string_view name, const Value& settings,
                                            const std::string& clickHandler) {
    highlight(name, settings, clickHandler, true);
}

void TapSliceHandler::RemoveHighlight(const Ref<rml::Document>& document, std::string_view name) {
    if (!document)
        return;
    stopFlickerFromElement(document, name);
    HideHand(*document);
}

bool TapSliceHandler::highlightElements(const std::string& names, const Ref<TutorialSlice>& slice, bool on,
                                        bool image) {
    // Each name stands on its own: "a, b,,c" gives a, b and c, and one that is not found does not
    // keep the others from being handled.
    for (const std::string& part : strings::split(names, ",", strings::EmptyParts::Skip)) {
        const std::string name(strings::trim(part));
        tutorial_print("Trying to Highlight %s", name);
        const auto found = TutorialHighlighter::SearchAllLocations(name);
        if (!found)
            continue;
        const std::string id = found->element->GetId();
        const Ref<rml::Document> bar = questBarOf(found->document);
        if (!on) {
            if (bar)
                callScript(bar, "stopHighlightOnBar", id);
            else
                RemoveHighlight(found->document, id);
            continue;
        }
        // The handler text carries only the slice's type, for example "tutorialTapSlice(event,
        // elem, 7)" after the prefix, and onOverlayClicked finds the slice again by such a number.
        const std::string handler = fmt::format("{}tutorialTapSlice(event, elem, {})", InlineHandlers::kPrefix,
                                                slice->slice_type().value_or(-1));
        ZRNotificationCenter::GetInstance().post(kHighlightByTutorial, {{"elem", name}, {"callback", handler}});
        if (bar)
            callScript(bar, "highlightOnBar", id, handler);
        else if (image)
            HighlightImageElement(name, slice->highlight(), handler);
        else
            HighlightElement(name, slice->highlight(), handler);
    }
    // Names not on screen yet stay recorded, and the next refresh tries them again.
    return true;
}

// True means the change was made. On false highlightSlice records nothing, and cleanUp keeps the
// record and tries again later.
bool TapSliceHandler::highlightSlot(int slot, const Ref<TutorialSlice>& slice, bool on, const std::string& uid) {
    const Ref<SceneBase> active = SceneManager::GetInstance().getActiveScene();
    if (auto* control = dynamic_cast<ITargetControl*>(active.get())) {
        if (!on) {
            control->cancelTargetHighlight(slot);
            return true;
        }
        // The callback carries both uid and slot, since onTouchBuilding looks for the record under
        // either one. A slot highlighted by number has an empty uid.
        return control->highlightTarget(slot, [this, uid, slot] { onTouchBuilding(uid, slot); }, 0, false, {});
    }
    auto* scene = dynamic_cast<MapScene*>(active.get());
    if (!scene || !scene->getRenderSlotById(slot))
        return false;
    if (!scene->tagQueuedTutorialToRenderBuildingBySlot(slot)) {
        tutorial_print("Error! Unknown RenderBuilding for %s", slot);
        return false;
    }
    if (on)
        scene->flickerOnSlot(slot, kBuildingFlicker);
    else
        scene->endFlicker(slot);
    (void)slice;
    return true;
}

bool TapSliceHandler::highlightTarget(const std::string& key, const std::string& value, const Ref<TutorialSlice>& slice,
                                      bool on) {
    if (key == "RmlID" || key == "RmlImageID")
        return highlightElements(value, slice, on, key == "RmlImageID");
    if (key == "BuildingSlotID")
        return highlightSlot(Value(value).integer(), slice, on, {});
    const Ref<City> city = City::current();
    if (!city)
        return false;
    if (key == "BuildingUID") {
        const HighestBuilding building = city->getHighestLevelBuildingWithUID(value);
        if (!building.building) {
            tutorial_print("Tutorial: cannot find a building! for %s", value);
            return false;
        }
        return highlightSlot(building.building->slot(), slice, on, value);
    }
    // Entries are tried in order and the first that fits is used. With "farm:3|barn" and the best
    // farm at level 2, the farm is passed over and barn is taken if at least one is finished; an
    // entry without a level needs no more than that.
    for (const std::string& entry : strings::split(value, "|", strings::EmptyParts::Skip)) {
        const std::vector<std::string> parts = strings::split(strings::trim(entry), ":");
        const std::string uid(strings::trim(parts[0]));
        if (city->finishedCountForBuilding(uid) <= 0)
            continue;
        const HighestBuilding building = city->getHighestLevelBuildingWithUID(uid);
        if (parts.size() > 1 && (!building.building || building.level != Value(parts[1]).integer()))
            continue;
        // The slice keeps the building it chose, by which a tap on it finds the slice again.
        slice->setDynamicData(uid, parts.size() > 1 && building.building ? std::optional(building.building->slot())
                                                                         : std::nullopt);
        // The caller still records the whole list under BuildingUIDS, not the chosen uid under
        // BuildingUID, so onTouchBuilding has to search those records by the slice's chosen
        // building.
        return highlightTarget("BuildingUID", uid, slice, on);
    }
    return false;
}

// One slice may name several kinds of location, and each that succeeds gets a record. A later
// slice with the same key and value takes the record over.
void TapSliceHandler::highlightSlice(const Ref<TutorialSlice>& slice) {
    const Value table = slice->highlight();
    for (const std::string_view key : kLocationKeys) {
        const Value value = table[Key(key)];
        if (value.isAbsent())
            continue;
        if (highlightTarget(std::string(key), value.toString(), slice, true))
            highlight_map[std::string(key)][value.toString()] = slice;
    }
}

// Switches off every recorded highlight whose slice is not among the passing ones, compared by id.
// A record goes only when switching off succeeded, so a building whose slot is not rendered at the
// moment stays listed for a later call.
void TapSliceHandler::cleanUp(const std::vector<Ref<TutorialSlice>>& passing) {
    for (auto& [key, targets] : highlight_map) {
        for (auto entry = targets.begin(); entry != targets.end();) {
            const bool stays = std::any_of(passing.begin(), passing.end(), [&](const Ref<TutorialSlice>& slice) {
                return slice->slice_id() == entry->second->slice_id();
            });
            if (!stays && highlightTarget(key, entry->first, entry->second, false)) {
                tutorial_print("clean flicker for slice.name: %s on %s", entry->second->name(), entry->first);
                entry = targets.erase(entry);
            } else {
                ++entry;
            }
        }
    }
}

void TapSliceHandler::tryToHighLight(const Value& params, const Ref<TutorialSlice>& slice) {
    if (TutorialManager::getInstance().isActive())
        return;
    std::map<int, Ref<TutorialSlice>> candidates = highlight_slices;
    // A given slice narrows the attempt only if it is held here under its type with the same id.
    // No other slice can then pass, so cleanUp takes down the highlights of the rest.
    if (const auto held =
            slice && slice->slice_type() ? highlight_slices.find(*slice->slice_type()) : highlight_slices.end();
        held != highlight_slices.end() && held->second->slice_id() == slice->slice_id())
        candidates = {{held->first, held->second}};
    // All passing slices are wanted here, as several targets may be lit at once; LuaSliceHandler
    // stops at the first because it runs a single slice.
    const std::vector<Ref<TutorialSlice>> passing = LuaSliceHandler::checkSlicesToTrigger(candidates, params, true);
    for (const Ref<TutorialSlice>& each : passing)
        highlightSlice(each);
    // Cleaning comes after highlighting: where a passing slice has just taken over the target of
    // one that failed, the record already names the new slice and the target stays lit.
    cleanUp(passing);
}

// Only adds highlights and takes none down. It makes no test for a running slice, which
// RmlSliceHandler::tryToTrigger has done before calling.
void TapSliceHandler::tryToHighLightInDoc(const std::string& document) {
    const auto found = doc_slices.find(document);
    if (found == doc_slices.end())
        return;
    for (const Ref<TutorialSlice>& slice : LuaSliceHandler::checkSlicesToTrigger(found->second, {}, true))
        highlightSlice(slice);
}

Ref<TutorialSlice> TapSliceHandler::findSliceBySliceId(std::optional<double> sliceId) const {
    // Without this test an empty id would compare equal to that of a slice without an id.
    if (!sliceId)
        return nullptr;
    for (const auto& [type, slice] : highlight_slices) {
        if (slice->slice_id() == sliceId)
            return slice;
    }
    for (const auto& [document, held] : doc_slices) {
        for (const auto& [type, slice] : held) {
            if (slice->slice_id() == sliceId)
                return slice;
        }
    }
    return nullptr;
}

// Leaves highlight_map alone: a highlight already lit keeps its record until cleanUp or a tap on
// the building removes it.
void TapSliceHandler::removeSlice(const Ref<TutorialSlice>& slice) {
    if (!slice || !slice->slice_type())
        return;
    if (slice->isLuaSlice())
        highlight_slices.erase(*slice->slice_type());
    else if (const auto found = doc_slices.find(slice->rml()); found != doc_slices.end())
        found->second.erase(*slice->slice_type());
}

void TapSliceHandler::onTutorialEnd() {
    const Ref<TutorialSlice> current = TutorialManager::getInstance().currentSlice;
    if (current && !current->loopable())
        removeSlice(current);
}

void TapSliceHandler::clearAllHightlights() {
    cleanUp({});
}

// Compares whole recorded values under each kind of location: a record "a,b" answers to "a,b", not
// to "a".
bool TapSliceHandler::hasHighLightOn(const std::string& value) const {
    for (const auto& [key, targets] : highlight_map) {
        if (targets.contains(value))
            return true;
    }
    return false;
}

// Finds the slice behind a tapped building by uid, then by slot, then among the lists of uids,
// uses up its record and runs it. False means that no slice waited for the building or that the
// one found is already current.
bool TapSliceHandler::onTouchBuilding(std::string_view uid, int slot_id) {
    const std::string slot = std::to_string(slot_id);
    Ref<TutorialSlice> slice;
    for (const std::string_view key : {"BuildingUID", "BuildingSlotID"}) {
        auto& targets = highlight_map[std::string(key)];
        const std::string value = key == "BuildingUID" ? std::string(uid) : slot;
        if (const auto found = targets.find(value); !value.empty() && found != targets.end()) {
            slice = found->second;
            targets.erase(found);
            break;
        }
    }
    if (!slice) {
        // A building that an entry of a list of uids highlighted: its slice kept the building it chose.
        auto& targets = highlight_map["BuildingUIDS"];
        for (auto entry = targets.begin(); entry != targets.end(); ++entry) {
            const TutorialSlice& held = *entry->second;
            // highlightTarget hands the slice a slot only when the chosen entry named a level;
            // otherwise the uid alone has to match.
            if ((!uid.empty() && held.dynamicUID == uid) || (held.dynamicSlot && *held.dynamicSlot == slot_id)) {
                slice = entry->second;
                targets.erase(entry);
                break;
            }
        }
    }
    if (!slice)
        return false;
    // The record is already erased, so the clean-up inside _runSlice will not reach this highlight
    // and it is ended here.
    const Ref<SceneBase> active = SceneManager::GetInstance().getActiveScene();
    if (auto* control = dynamic_cast<ITargetControl*>(active.get()))
        control->cancelTargetHighlight(slot_id);
    else if (auto* scene = dynamic_cast<MapScene*>(active.get()))
        scene->endFlicker(slot_id);
    return LuaSliceHandler::_runSlice(slice) == true;
}

namespace {

/// The quoted texts that a condition compares `questUID` with for equality, in the order they stand.
std::vector<std::string_view> questComparisons(std::string_view condition) {
    // Scans the text without evaluating it, and the name must stand on the left: questUID == 'q1'
    // yields q1, while the reversed order, or a comparison with ~=, yields nothing.
    constexpr std::string_view kName = "questUID";
    std::vector<std::string_view> quoted;
    for (std::size_t at = condition.find(kName); at != std::string_view::npos; at = condition.find(kName, at + 1)) {
        std::size_t next = at + kName.size();
        const auto skipBlanks = [&] {
            while (next < condition.size() && std::isspace(static_cast<unsigned char>(condition[next])))
                ++next;
        };
        skipBlanks();
        if (condition.substr(next, 2) != "==")
            continue;
        next += 2;
        skipBlanks();
        if (next >= condition.size() || (condition[next] != '\'' && condition[next] != '"'))
            continue;
        // The closing quote has to be of the same kind as the opening one, so "it's" is read
        // whole; an unclosed text is dropped.
        const std::size_t end = condition.find(condition[next], next + 1);
        if (end != std::string_view::npos)
            quoted.push_back(condition.substr(next + 1, end - next - 1));
    }
    return quoted;
}

} // namespace

// Covers the condition slices, not those held for a document. An empty element name accepts each
// of them; otherwise the whole RmlID text must match. An id is listed once per matching
// comparison, so a condition that compares with the quest twice gives its id twice.
std::vector<double> TapSliceHandler::getSlicesOnElementByUID(std::string_view questUid,
                                                             std::string_view elementName) const {
    std::vector<double> ids;
    for (const auto& [type, slice] : highlight_slices) {
        if (!elementName.empty() && slice->highlight()["RmlID"_k].text() != elementName)
            continue;
        for (const std::string_view quoted : questComparisons(slice->lua())) {
            if (quoted == questUid)
                ids.push_back(slice->slice_id().value_or(0));
        }
    }
    return ids;
}

void TapSliceHandler::onOverlayClicked(rml::Event* event, const Ref<rml::Element>& element, int sliceType) {
    tutorial_print("Triggering tap slice %s", sliceType);
    if (!event)
        return;
    // The highlighted element lies under its overlay: the tap starts the slice, and does not also press the element.
    event->StopPropagation();
    if (!element)
        return;
    const Ref<rml::Document> document = element->GetOwnerDocument();
    if (!document)
        return;
    if (hasScript(document, "sendClickQuestBarData"))
        callScript(document, "sendClickQuestBarData");
    if (const Ref<rml::Element> parent = element->GetParentNode())
        stopFlickerFromElement(document, parent->GetId());
    stopFlickerFromElement(document, element->GetId());
    HideHand(*document);
    Ref<TutorialSlice> slice;
    // Condition slices are searched first, so one of the same type wins over a document's slice. A
    // condition slice that is loopable stays held for further taps; a document slice is used up in
    // either case.
    if (const auto found = highlight_slices.find(sliceType); found != highlight_slices.end()) {
        slice = found->second;
        if (!slice->loopable())
            highlight_slices.erase(found);
    } else if (const auto held = doc_slices.find(document->GetSourceURL()); held != doc_slices.end()) {
        // The source URL has to be the same text as the slice's rml, under which tryToAdd filed
        // it.
        if (const auto inDoc = held->second.find(sliceType); inDoc != held->second.end()) {
            slice = inDoc->second;
            held->second.erase(inDoc);
        }
    }
    if (slice)
        LuaSliceHandler::_runSlice(slice);
}

} // namespace veldrane
