/*
 * Turns a decoded key/value sheet into a namespace of SheetConstants. Subclass declares the class
 * name and its namespace to StaticRegistry; Load checks the sheet, converts its values to texts
 * and replaces the namespace in one step.
 */
#include "framework/data/KeyValueSheetModel.h"

#include "base/Log.h"
#include "base/Strings.h"
#include "framework/data/SheetConstants.h"
#include "framework/data/StaticRegistry.h"

namespace veldrane::KeyValueSheetModel {

namespace {

std::string defaultNamespace(std::string_view className) {
    constexpr std::string_view kSuffix = "SheetConstants";
    if (className.ends_with(kSuffix))
        className.remove_suffix(kSuffix.size());
    return strings::upper(className);
}

// A value without a text form gives nothing, which makes Load skip that key and keep the others.
std::optional<std::string> constantText(const Value& value) {
    if (value.isBool())
        return value.truthy() ? "TRUE" : "FALSE";
    return value.optionalText();
}

} // namespace

void Subclass(std::string_view className, std::string_view constantsNamespace) {
    StaticRegistry::GetInstance().declareConstants(
        className, constantsNamespace.empty() ? defaultNamespace(className) : std::string(constantsNamespace));
}

void Load(std::string_view className, Key constantsNamespace, const Value& sheet) {
    // A sheet with list items is refused before anything is replaced, so the namespace keeps its
    // old constants.
    if (sheet.size() > 0) {
        log::error("Sheet %s is not a map of constants", className);
        return;
    }
    Value constants = Value::map();
    for (const auto& [key, value] : sheet.fields()) {
        if (const auto text = constantText(value))
            constants.set(key, *text);
        else
            log::error("Sheet %s: skipping malformed constant %s", className, key);
    }
    SheetConstants::SetNamespace(constantsNamespace, std::move(constants));
}

} // namespace veldrane::KeyValueSheetModel
