/*
 * Makes C++ helpers callable from the markup of documents by entering each one under a text name
 * in GlobalFunctions. Five private functions enter one group each and Register runs them all, so a
 * name works in an inline handler only after Register has run. An entry takes the script's
 * arguments, turns loosely typed ones into what the C++ function expects, calls it and passes a
 * result back where there is one. The names are plain text, so the compiler notices no mismatch
 * with a document that uses them.
 */
#include "game/app/utils/GameUtilsScripts.h"

#include "framework/scene/navigation/DocumentStack.h"
#include "framework/ui/documents/scripts/GlobalFunctions.h"
#include "game/app/DoubleTap.h"
#include "game/app/GameUtils.h"
#include "game/app/NameValueList.h"
#include "game/app/utils/BonusText.h"
#include "game/app/utils/ElementUtils.h"
#include "game/app/utils/NavStackUtils.h"
#include "game/app/utils/PopupUtils.h"
#include "game/app/utils/StyleUtils.h"
#include "game/app/utils/TextUtils.h"
#include "platform/rml/Document.h"
#include "platform/rml/Event.h"

namespace veldrane::GameUtilsScripts {
namespace {

// An empty optional becomes a default Value, so a script can tell no result from a result such as
// false.
template <class T> Value orNothing(const std::optional<T>& value) {
    return value ? Value(*value) : Value();
}

/// A list of the document's, read as numbers or texts.
template <class T> std::vector<T> listOf(const Value& list) {
    std::vector<T> items;
    for (const Value& item : list.items()) {
        // Decided at compile time, because a vector of numbers could not take a text: double reads
        // numbers, any other type reads texts.
        if constexpr (std::is_same_v<T, double>)
            items.push_back(item.number());
        else
            items.push_back(item.text());
    }
    return items;
}

void registerDocumentStack() {
    // The lambda bodies return nothing, so a handler learns nothing from the call about what the
    // stack did.
    GlobalFunctions::Register("pushDocument",
                              [](std::string name, const Value& params) { pushDocument(name, params); });
    GlobalFunctions::Register("pushRootDocument",
                              [](std::string name, const Value& params) { pushRootDocument(name, params); });
    GlobalFunctions::Register("popDocument", [] { popDocument(); });
    // This and closeNavStackAndKillFX come from NavStackUtils; the other names go straight to the
    // stack's own functions.
    GlobalFunctions::Register("popDocumentAndKillFX", [] { popDocumentAndKillFX(); });
    GlobalFunctions::Register("closeNavStack", [] { closeNavStack(); });
    GlobalFunctions::Register("closeNavStackAndKillFX", [] { closeNavStackAndKillFX(); });
    GlobalFunctions::Register("popToDocument", [](std::string name) { popToDocument(name); });
    GlobalFunctions::Register("popToRootDocument", [] { popToRootDocument(); });
    GlobalFunctions::Register("closeAllNavDocuments", [] { closeAllNavDocuments(); });
}

void registerElements() {
    GlobalFunctions::Register("doesElementExistInChildren", [](Ref<rml::Element> element, std::string id) {
        return doesElementExistInChildren(element, id);
    });
    GlobalFunctions::Register("disableAllElements", [](Ref<rml::Element> element) { disableAllElements(element); });
    GlobalFunctions::Register("enableAllElements", [](Ref<rml::Element> element) { enableAllElements(element); });
    // The C++ function takes the event by reference, so a missing one has to stop here. A callback
    // that is no function is dropped without a message.
    GlobalFunctions::Register("trackTextLength", [](Ref<rml::Event> event, const Value& callback) {
        if (event && callback.isFunction())
            trackTextLength(*event, [&callback](int length) { callback(length); });
    });
    GlobalFunctions::Register("trackTextChange", [](Ref<rml::Event> event, const Value& callback) {
        if (event && callback.isFunction())
            trackTextChange(*event, [&callback](const std::string& text) { callback(text); });
    });
    // Unlike its neighbours this takes a pointer, so a missing event is handed on as null and not
    // filtered here.
    GlobalFunctions::Register("willFinishEditingDelayed",
                              [](Ref<rml::Event> event) { willFinishEditingDelayed(event.get()); });
    GlobalFunctions::Register("propagateUpEvent", [](Ref<rml::Event> event) {
        if (event)
            propagateUpEvent(*event);
    });
    GlobalFunctions::Register("doubletap",
                              [](std::string id, const Value& onSingle, const Value& onDouble, const Value& params) {
                                  // Turns a script callback into a function without arguments that
                                  // supplies the same params for either kind of tap. Both are
                                  // captured by copy, so the result does not refer to the
                                  // arguments of this call, which may be gone when it runs.
                                  const auto callWith = [params](const Value& callback) {
                                      return [callback, params] {
                                          // Tested only when the tap is reported, so a handler may
                                          // give no function for one of the two; that tap then
                                          // does nothing.
                                          if (callback.isFunction())
                                              callback(params);
                                      };
                                  };
                                  doubletap(id, callWith(onSingle), callWith(onDouble));
                              });
    GlobalFunctions::Register("clearCursors", [] { clearCursors(); });
}

void registerTexts() {
    GlobalFunctions::Register("localizeBonusByUID",
                              [](const Value& value, std::string uid, bool withPlus, bool invertTime) {
                                  // From markup, a value that is no number counts as 0.
                                  return localizeBonusByUID(value.number(), uid, withPlus, invertTime);
                              });
    GlobalFunctions::Register("localizeBonusByUnit",
                              [](const Value& value, std::string unit, bool withPlus, bool abbreviate) {
                                  // The last flag is abbreviate here but invertTime in
                                  // localizeBonusByUID, so a document that changes from one name
                                  // to the other has to look at it again.
                                  return localizeBonusByUnit(value.number(), unit, withPlus, abbreviate);
                              });
    GlobalFunctions::Register("localizeMultipleKeys", [](std::string text, const Value& valuesByWord) {
        return localizeMultipleKeys(text, valuesByWord);
    });
    GlobalFunctions::Register("safebool", [](const Value& value) { return safebool(value); });
    // Both times stay Values, because ageSince itself deals with a timestamp that is no number and
    // with a missing current time.
    GlobalFunctions::Register(
        "ageSince", [](const Value& timestamp, const Value& currentTime) { return ageSince(timestamp, currentTime); });
    GlobalFunctions::Register("timeSinceBySeconds", [](double seconds) { return timeSinceBySeconds(seconds); });
    GlobalFunctions::Register("loadMap", [](const Value& text, const Value& delimiter) {
        Value entries = Value::map();
        // Anything but a text gives an empty map, not an empty Value, so the script gets a map
        // either way.
        if (!text.isText())
            return entries;
        // The delimiter is optional: whatever is no text means ":".
        for (const auto& [name, value] : loadMap(text.text(), delimiter.isText() ? delimiter.text() : ":"))
            entries.set(name, value);
        return entries;
    });
    // The script gets true on success and an empty Value if the option was refused; false is not
    // among the results.
    GlobalFunctions::Register("overrideLanguage",
                              [](std::string language) { return orNothing(overrideLanguage(language)); });
    GlobalFunctions::Register("getOverriddenLanguage", [] { return orNothing(getOverriddenLanguage()); });
    GlobalFunctions::Register("restoreSystemLanguage", [] { return orNothing(restoreSystemLanguage()); });
}

void registerStyles() {
    GlobalFunctions::Register("loadRcssToDocument", [](Ref<rml::Document> document, std::string rcss) {
        loadRcssToDocument(document, rcss);
    });
    GlobalFunctions::Register("renderDynamicElements",
                              [](Ref<rml::Element> root, std::string description, const Value& values) {
                                  renderDynamicElements(root, description, values);
                              });
    GlobalFunctions::Register("updateThresholdedBarColor", [](Ref<rml::Element> bar, double percent,
                                                              const Value& colors, const Value& thresholds) {
        // The conversion keeps the order of both lists, which matters because a colour belongs to
        // the threshold at the same index.
        updateThresholdedBarColor(bar, percent, listOf<std::string>(colors), listOf<double>(thresholds));
    });
}

void registerPopups() {
    GlobalFunctions::Register("showErrorPopup",
                              [](std::string message, std::string title) { showErrorPopup(message, title); });
    GlobalFunctions::Register("loadStorePopup", [](const Value& params) { loadStorePopup(params); });
}

} // namespace

// The groups can run in any order, since none uses another's entries.
void Register() {
    registerDocumentStack();
    registerElements();
    registerTexts();
    registerStyles();
    registerPopups();
}

} // namespace veldrane::GameUtilsScripts
