/*
 * Translates between the codes that one language goes by, using a table with one row per language
 * and one column per scheme. A lookup finds the row by its client code, with older codes replaced
 * first, or by its language code; codeIn() then reads the wanted column or falls back to a given
 * code or "en". The functions for the device and its keyboard feed the codes that platform::Device
 * reports into the same lookups. XLATE_BITMAP stands apart as a fixed list that no lookup here
 * reads.
 */
#include "framework/engine/LanguageMapping.h"

#include "base/Log.h"
#include "platform/device/Device.h"

namespace veldrane {
namespace {

using namespace SupportedLanguage;

// Rows are looked up by `client` or `language`, so both must stay unique; `alliance` and `xlate`
// repeat, as "es" does for es and es-MX.
struct Codes {
    std::string_view client, language, alliance, xlate, xloc;
};
using Scheme = std::string_view Codes::*;

// clang-format off
constexpr Codes kLanguages[] = {
    {ar,      "ar", "ar",    "ar", "A"},
    {bg,      "bg", "bg",    "bg", "YY"},
    {cs,      "cs", "cs",    "cs", "C"},
    {da,      "da", "da",    "da", "D"},
    {de,      "de", "de",    "de", "G"},
    {el,      "el", "el",    "el", "4"},
    {en,      "en", "en",    "en", "E"},
    {es,      "es", "es",    "es", "S"},
    {es_MX,   "mx", "es",    "es", "7"},
    {fi,      "fi", "fi",    "fi", "B"},
    {fr,      "fr", "fr",    "fr", "F"},
    {hu,      "hu", "hu",    "hu", "hu_HU"},
    {id,      "id", "id",    "id", "id_ID"},
    {it,      "it", "it",    "it", "I"},
    {ja,      "ja", "ja",    "ja", "J"},
    {ko,      "ko", "ko",    "ko", "K"},
    {ms,      "ms", "ms",    "ms", "ms_MY"},
    {nb,      "nb", "nb",    "no", "N"},
    {nl,      "nl", "nl",    "nl", "U"},
    {pl,      "pl", "pl",    "pl", "P"},
    {pt,      "br", "pt",    "pt", "$"},
    {pt_PT,   "pt", "pt-PT", "pt", "O"},
    {ru,      "ru", "ru",    "ru", "R"},
    {sk,      "sk", "sk",    "sk", "5"},
    {sv,      "sv", "sv",    "sv", "W"},
    {th,      "th", "th",    "th", "T"},
    {tr,      "tr", "tr",    "tr", "3"},
    {uk,      "uk", "uk",    "uk", "uk_UK"},
    {vi,      "vi", "vi",    "vi", "V"},
    {zh_Hans, "cn", "cn",    "cn", "2"},
    {zh_Hant, "tw", "tw",    "tw", "1"},
};
// clang-format on

/// Older codes that devices and user records still carry, and the client codes they mean.
constexpr std::pair<std::string_view, std::string_view> LEGACY_REVERSE_MAPPING[] = {
    {"zh", zh_Hant},
    {"zh-CN", zh_Hans},
    {"zh-TW", zh_Hant},
};

const Codes* find(Scheme scheme, std::string_view code) {
    for (const Codes& codes : kLanguages) {
        if (codes.*scheme == code)
            return &codes;
    }
    return nullptr;
}

const Codes* findByClientCode(std::string_view code) {
    // "zh" becomes "zh-Hant" here and so ends at the row whose language code is "tw".
    for (const auto& [legacy, current] : LEGACY_REVERSE_MAPPING) {
        if (legacy == code)
            return find(&Codes::client, current);
    }
    return find(&Codes::client, code);
}

/// Language codes come first because "pt" is one for Portugal but the client code for Brazil.
const Codes* findByLangCode(std::string_view code) {
    // "pt" stops here at the row of pt-PT, while "es-MX" is no language code and is found as a
    // client code.
    const Codes* codes = find(&Codes::language, code);
    return codes ? codes : findByClientCode(code);
}

std::string_view withoutRegion(std::string_view code) {
    return code.substr(0, code.find('-'));
}

// A null row gives `fallback`, or "en" when that is empty too.
std::string codeIn(Scheme scheme, const Codes* codes, std::string_view fallback = {}) {
    if (codes)
        return std::string(codes->*scheme);
    return std::string(fallback.empty() ? LanguageMapping::DEFAULT_LANG_CODE : fallback);
}

std::set<std::string_view> allCodesIn(Scheme scheme) {
    // The set merges codes that repeat, and its views point to string literals, so they outlive
    // it.
    std::set<std::string_view> all;
    for (const Codes& codes : kLanguages)
        all.insert(codes.*scheme);
    return all;
}

} // namespace

std::set<std::string_view> SupportedLanguage::GetAll() {
    return allCodesIn(&Codes::client);
}

namespace LanguageMapping {

// The position is the bit: "en" is bit 0, "de" bit 4 and "no" bit 18, so an entry must keep its
// place. Some languages here, such as "hr" and "ro", have no row in kLanguages.
const std::array<XlateLanguage, 32> XLATE_BITMAP = {{
    {"en", "en"}, {"es", "es"}, {"fr", "fr"}, {"pt", "pt"}, {"de", "de"}, {"ru", "ru"}, {"cn", "cn"}, {"tw", "tw"},
    {"ko", "ko"}, {"it", "it"}, {"ar", "ar"}, {"cs", "cs"}, {"da", "da"}, {"el", "el"}, {"fi", "fi"}, {"hr", "hr"},
    {"hu", "hu"}, {"ja", "ja"}, {"no", "nb"}, {"nl", "nl"}, {"pl", "pl"}, {"ro", "ro"}, {"sk", "sk"}, {"sv", "sv"},
    {"th", "th"}, {"tr", "tr"}, {"uk", "uk"}, {"vi", "vi"}, {"ca", "ca"}, {"he", "he"}, {"id", "id"}, {"ms", "ms"},
}};

std::string GetClientCode() {
    const std::string& language = platform::Device::GetInstance().description().language;
    if (LanguageMappingVariant::EN_LOC_LANG_OVERRIDE || language.empty())
        return std::string(DEFAULT_LANG_CODE);
    return language;
}

std::string GetOsLangCode() {
    const std::string clientCode = GetClientCode();
    std::string langCode = GetLangCodeFromClientCode(clientCode);
    // Checked after the region was dropped: "fr-CA" has become "fr" and passes, while "hr-HR" is
    // logged and returned as "hr".
    if (!findByLangCode(langCode))
        log::critical("Unsupported client_code %s", clientCode);
    return langCode;
}

std::string GetAllianceCode() {
    return GetAllianceCodeFromClientCode(GetClientCode());
}

std::string GetOsXlateCode() {
    return codeIn(&Codes::xlate, findByClientCode(GetClientCode()));
}

std::string GetKeyboardLangCode() {
    const std::string& keyboard = platform::Device::GetInstance().description().keyboardLanguage;
    // The full code is tried first and then its part before the region, so "fr-CH" counts as
    // supported through "fr". An empty keyboard language matches neither and leads to the device's
    // language.
    const bool supported = findByClientCode(keyboard) || find(&Codes::client, withoutRegion(keyboard));
    return supported ? GetLangCodeFromClientCode(keyboard) : GetOsLangCode();
}

std::set<std::string_view> GetAllClientCodes() {
    return SupportedLanguage::GetAll();
}

std::set<std::string_view> GetAllLangCodes() {
    return allCodesIn(&Codes::language);
}

std::string GetLangCodeFromClientCode(std::string_view clientCode) {
    // "es-MX" has a row and gives "mx"; "fr-CA" has none and gives "fr".
    return codeIn(&Codes::language, findByClientCode(clientCode), withoutRegion(clientCode));
}

std::string GetAllianceCodeFromClientCode(std::string_view clientCode) {
    return codeIn(&Codes::alliance, findByClientCode(clientCode), withoutRegion(clientCode));
}

std::string GetXlocCodeFromLangCode(std::string_view langCode) {
    return codeIn(&Codes::xloc, findByLangCode(langCode));
}

std::string GetXlateCodeFromLangCode(std::string_view langCode) {
    return codeIn(&Codes::xlate, findByLangCode(langCode));
}

} // namespace LanguageMapping
} // namespace veldrane
