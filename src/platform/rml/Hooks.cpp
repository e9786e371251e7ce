/*
 * Supplies the default localize, which passes key and values to the translation engine.
 */
#include "platform/rml/Hooks.h"

#include "platform/device/TranslationEngine.h"

namespace veldrane::rml {

std::string ScriptHost::localize(std::string_view key, const Value& values) {
    return platform::TranslationEngine::GetInstance().localize(key, values);
}

} // namespace veldrane::rml
