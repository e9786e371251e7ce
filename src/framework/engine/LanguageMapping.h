#pragma once

#include <array>
#include <set>
#include <string>
#include <string_view>

namespace veldrane {

/// The client codes of the languages that the game is translated into. The server has the same list.
namespace SupportedLanguage {

inline constexpr std::string_view ar = "ar", bg = "bg", cs = "cs", da = "da", de = "de", el = "el", en = "en",
                                  es = "es", es_MX = "es-MX", fi = "fi", fr = "fr", hu = "hu", id = "id", it = "it",
                                  ja = "ja", ko = "ko", ms = "ms", nb = "nb", nl = "nl", pl = "pl", pt = "pt",
                                  pt_PT = "pt-PT", ru = "ru", sk = "sk", sv = "sv", th = "th", tr = "tr", uk = "uk",
                                  vi = "vi", zh_Hans = "zh-Hans", zh_Hant = "zh-Hant";

std::set<std::string_view> GetAll();

} // namespace SupportedLanguage

namespace LanguageMappingVariant {

/// Plays in English whatever the device's language.
inline constexpr bool EN_LOC_LANG_OVERRIDE = false;

} // namespace LanguageMappingVariant

/// One language goes by several codes: the device's *client* code ("es-MX"), the *language* code of the user record
/// ("mx"), the *alliance* code ("es"), the *xlate* code of chat translation ("es") and the *xloc* code ("7").
/// An empty code stands for none.
namespace LanguageMapping {

inline constexpr std::string_view DEFAULT_LANG_CODE = SupportedLanguage::en;

struct XlateLanguage {
    std::string_view xlateCode;
    std::string_view langCode;
};

/// Indexed by the language's bit in a translation mask. The server relies on this order.
extern const std::array<XlateLanguage, 32> XLATE_BITMAP;

/// The device's language as the device reports it, which may include a region.
std::string GetClientCode();
/// The code to use by default. A device language that the game lacks is logged as critical and returned all the same.
std::string GetOsLangCode();
std::string GetAllianceCode();
std::string GetOsXlateCode();
/// The language code of the keyboard in use, or of the device if the keyboard has no supported language.
std::string GetKeyboardLangCode();

std::set<std::string_view> GetAllClientCodes();
std::set<std::string_view> GetAllLangCodes();

/// These two answer an unknown code with its part before the first "-".
std::string GetLangCodeFromClientCode(std::string_view clientCode);
std::string GetAllianceCodeFromClientCode(std::string_view clientCode);
/// These two answer an unknown code with "en".
std::string GetXlocCodeFromLangCode(std::string_view langCode);
std::string GetXlateCodeFromLangCode(std::string_view langCode);

} // namespace LanguageMapping
} // namespace veldrane
