#pragma once

#include "base/Value.h"
#include "game/app/DoubleTap.h"

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace veldrane {

namespace rml {
class Document;
class Element;
class Event;
} // namespace rml

/// Whether any element below that one has the id.
bool doesElementExistInChildren(const Ref<rml::Element>& element, std::string_view id);
/// Sets, or removes, "ignore-clicks" and "disabled" on every element below that one; not on it.
void disableAllElements(const Ref<rml::Element>& element);
void enableAllElements(const Ref<rml::Element>& element);

/// These read the parameters of a text field's input event.
void trackTextLength(const rml::Event& event, const std::function<void(int)>& callback);
void trackTextChange(const rml::Event& event, const std::function<void(const std::string&)>& callback);
/// Hides the keyboard of the event's field a tenth of a second later.
void willFinishEditingDelayed(const rml::Event* event);
/// Sends a copy of the event to the parent of its target.
void propagateUpEvent(const rml::Event& event);
/// Ends every touch that is under way.
void clearCursors();

namespace GameUtils {

/// An element that carries either class counts as disabled.
inline constexpr std::string_view DISABLE_CLICK_TAG = "ignore-clicks";
inline constexpr std::string_view DISABLED_TAG = "disabled";

/// Class name to whether it is set.
using ClassTable = std::map<std::string, bool, std::less<>>;

void SetClassesToValue(const Ref<rml::Element>& element, const std::vector<std::string>& classes, bool on);
/// Without a table, sets "mini_disabled" and "ignore-clicks". `clearClick` empties the "onclick" attribute.
void DisableButton(const Ref<rml::Element>& button, const std::optional<ClassTable>& classes = {},
                   bool clearClick = false);
/// Without a table, removes those two. A handler becomes the "onclick" attribute.
void EnableButton(const Ref<rml::Element>& button, const std::optional<ClassTable>& classes = {},
                  std::string_view onclick = {});
/// A function listens to the element's clicks; a text becomes its "onclick" attribute.
void setOnclick(const Ref<rml::Document>& document, std::string_view elementId, const Value& handler);
/// The field whose handler runs gives up the focus when the key pressed is of its "returnkey-type".
void finishInputOnReturnKey(const rml::Event& event);
/// Keeps the focused field of the document above the soft keyboard while it is up. Once, when the document loads.
void handleKeyboardSizing(const Ref<rml::Document>& document, double extraOffset = 0);
/// Lines the target's top edge up with the container's.
void scrollToElement(const Ref<rml::Element>& target, const Ref<rml::Element>& container);

} // namespace GameUtils

} // namespace veldrane
