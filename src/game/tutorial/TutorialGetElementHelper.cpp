/*
 * Turns a lookup written as a call, such as GetHelpButtonId('training'), into the id of an
 * interface element. IsExpression tells such text from a plain name; Resolve reads the arguments
 * and picks the function by its name. Apart from the cave lookup, the functions ask the timer
 * bar's script for a button whose record passes their test. Resolve gives nothing for text it
 * cannot read, an unknown function or a lookup that throws, while a search that finds no button
 * gives empty text.
 */
#include "game/tutorial/TutorialGetElementHelper.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "base/Value.h"
#include "framework/data/StaticData.h"
#include "framework/ui/documents/UIDocument.h"
#include "game/hud/GameAppDelegate.h"
#include "game/military/troops/Unit.h"
#include "game/modes/caves/entry/PrizeCaveRootVariant.h"
#include "game/modes/caves/model/PrizeCave.h"
#include "game/modes/caves/model/PrizeCaveHelper.h"
#include "game/research/Research.h"
#include "game/tutorial/TutorialManager.h"

#include <functional>

namespace veldrane::TutorialGetElementHelper {
namespace {

/// The first timer button of the bar whose record passes the test; empty without the bar.
std::string timerButton(const std::optional<std::string>& type, std::function<bool(const Value&)> test) {
    auto* hud = Runtime::find<GameAppDelegate>();
    const Ref<UIDocument> bar = hud ? hud->timerDoc() : nullptr;
    if (!bar)
        return {};
    // The script calls this with a timer's record. Records that are not tables or have another
    // type are turned down first, so the tests can read fields freely; without a type, timers of
    // every type reach the test.
    const Value filter = Value::function([type, test](Arguments arguments) {
        const Value record = arguments[0];
        if (!record.isTable() || (type && record["type"_k].text() != *type))
            return false;
        return test(record);
    });
    return callScript(bar, "getAnyTimerButtonId", filter).text();
}

/// The id of the research or the unit that a timer of that type counts, as the timer records write it.
std::string idOf(std::string_view uid, std::string_view type) {
    const StaticData* record = nullptr;
    // Any type but researching is looked up as a unit, so callers must pass just the types that
    // fit. An unknown uid gives empty text.
    if (type == "researching")
        record = Research::GetByUID(uid);
    else
        record = Unit::GetByUID(uid);
    return record ? record->field("id"_k).toString() : std::string();
}

/// The literal arguments, or nothing when one is not a literal.
std::optional<std::vector<Value>> arguments(std::string_view text) {
    // Reads quoted text, numbers, true, false and nil, parted by commas. From 'abc', 3, nil come
    // the text abc, the number 3 and an empty value. Blank text gives an empty list, which differs
    // from the failure result.
    std::vector<Value> values;
    std::size_t at = 0;
    const auto skipBlanks = [&] {
        while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at])))
            ++at;
    };
    skipBlanks();
    while (at < text.size()) {
        // From the second argument on a comma must come first, so two values with just a blank
        // between them fail.
        if (!values.empty()) {
            if (text[at] != ',')
                return std::nullopt;
            ++at;
            skipBlanks();
        }
        const char c = at < text.size() ? text[at] : '\0';
        if (c == '\'' || c == '"') {
            // Text ends at the next mark of the same kind. There are no escapes, but the other
            // kind of quote may stand inside.
            const std::size_t end = text.find(c, at + 1);
            if (end == std::string_view::npos)
                return std::nullopt;
            values.emplace_back(text.substr(at + 1, end - at - 1));
            at = end + 1;
        } else {
            std::size_t end = at;
            while (end < text.size() && text[end] != ',' && !std::isspace(static_cast<unsigned char>(text[end])))
                ++end;
            const std::string_view word = text.substr(at, end - at);
            if (word == "true" || word == "false")
                values.emplace_back(word == "true");
            else if (word == "nil")
                values.emplace_back();
            else if (const std::optional<double> number = Value(word).optionalNumber(); number && !word.empty())
                values.emplace_back(*number);
            else
                return std::nullopt;
            at = end;
        }
        skipBlanks();
    }
    return values;
}

std::optional<std::string> optionalText(const std::vector<Value>& values, std::size_t index) {
    return index < values.size() ? values[index].optionalText() : std::nullopt;
}

} // namespace

// Accepts a single pair of parentheses with something before it and nothing after it. F('a')
// passes; (a), F(G(1)) and F('a)') do not, as parentheses inside quotes count too.
bool IsExpression(std::string_view name) {
    const std::string_view trimmed = strings::trim(name);
    const std::size_t open = trimmed.find('(');
    return open != std::string_view::npos && open > 0 && trimmed.ends_with(')') &&
           trimmed.find('(', open + 1) == std::string_view::npos && trimmed.find(')') == trimmed.size() - 1;
}

std::optional<std::string> Resolve(std::string_view name) {
    const std::string_view trimmed = strings::trim(name);
    if (!IsExpression(trimmed))
        return std::nullopt;
    const std::size_t open = trimmed.find('(');
    const std::string function(strings::trim(trimmed.substr(0, open)));
    // Cuts out what lies between the parentheses: in F('a'), 6 characters with the opening one at
    // index 1, the length is 6 - 1 - 2 = 3, which leaves 'a' with its quotes.
    const std::optional<std::vector<Value>> values = arguments(trimmed.substr(open + 1, trimmed.size() - open - 2));
    if (!values) {
        log::error("TUTORIAL: cannot read the arguments of %s", trimmed);
        return std::nullopt;
    }
    try {
        // A missing or unreadable type stays absent for the first two lookups and so matches
        // timers of every type; the other two get empty text in its place.
        if (function == "GetHelpButtonId")
            return GetHelpButtonId(optionalText(*values, 0));
        if (function == "GetFirstSpeedUpButtonId")
            return GetFirstSpeedUpButtonId(optionalText(*values, 0));
        if (function == "GetSpeedUpButtonId")
            return GetSpeedUpButtonId(optionalText(*values, 0).value_or(""), optionalText(*values, 1).value_or(""));
        if (function == "GetSpeedDungeonId")
            return GetSpeedDungeonId(optionalText(*values, 0).value_or(""));
    } catch (const std::exception& error) {
        log::error("TUTORIAL: looking up %s failed: %s", trimmed, error.what());
        return std::nullopt;
    }
    log::error("TUTORIAL: no element lookup is called %s", trimmed);
    return std::nullopt;
}

// More than a lookup: when no timer offers help while the tutorial is active, it aborts the
// tutorial with a slice error and still returns the empty id.
std::string GetHelpButtonId(const std::optional<std::string>& type) {
    std::string id = timerButton(type, [](const Value& record) { return record["help"_k].truthy(); });
    if (TutorialManager& manager = TutorialManager::getInstance(); id.empty() && manager.isActive())
        manager.abortTutorial(TutorialManager::ErrorCode::TUTORIAL_SLICE_ERROR);
    return id;
}

std::string GetFirstSpeedUpButtonId(const std::optional<std::string>& type) {
    return timerButton(type, [](const Value& record) { return !record["help"_k].truthy(); });
}

// Finds the speed-up button of one particular timer, passing over those that still offer help.
// Research and training timers are matched by the record's id, so the uid is translated first, and
// an unknown uid returns empty without asking the bar. Building timers carry the uid itself.
std::string GetSpeedUpButtonId(const std::string& uid, const std::string& type) {
    if (type == "researching" || type == "training") {
        const std::string id = idOf(uid, type);
        if (id.empty())
            return {};
        return timerButton(type, [id, type](const Value& record) {
            // Research timers hold the id in their key, training timers in the unit_id of their
            // data.
            const Value key = type == "researching" ? record["key"_k] : record["data"_k]["unit_id"_k];
            return !record["help"_k].truthy() && key.toString() == id;
        });
    }
    if (type == "building")
        return timerButton(type, [uid](const Value& record) {
            return !record["help"_k].truthy() && record["data"_k]["uid"_k].text() == uid;
        });
    log::info("Not implemented type %s", type);
    return {};
}

// Matches on type and key alone, so unlike the speed-up lookups it also finds a timer that offers
// help.
std::string GetTimerButtonIdByKey(std::string_view type, const std::string& key) {
    return timerButton(std::string(type), [key](const Value& record) { return record["key"_k].toString() == key; });
}

std::string GetSpeedDungeonId(const std::string& uid) {
    return PrizeCaveHelper::GetPrizeCaveRootVariant().GetCaveEnterRmlId(PrizeCave::GetByUID(uid));
}

} // namespace veldrane::TutorialGetElementHelper
