/*
 * Finds the like button's image by comparing the client's language code with a fixed table, row by
 * row, and falls back to the English file.
 */
#include "game/app/globals/LikeusPopupVariant.h"

#include "framework/engine/LanguageMapping.h"

#include <string_view>
#include <utility>

namespace veldrane::LikeusPopupVariant {
namespace {

// The same file as the "en" row of the table, so a renamed image has to change in both places.
constexpr std::string_view kDefaultImage = "btn_fb_like_en.png";

// The codes are matched exactly: a region without an entry of its own gets the English button.
constexpr std::pair<std::string_view, std::string_view> FBLikeBtnImagesLang[] = {
    {"ar", "btn_fb_like_ar.png"},         {"da", "btn_fb_like_da.png"},         {"de", "btn_fb_like_de.png"},
    {"en", "btn_fb_like_en.png"},         {"es", "btn_fb_like_es_es.png"},      {"es-MX", "btn_fb_like_es_es.png"},
    {"fr", "btn_fb_like_fr.png"},         {"it", "btn_fb_like_it.png"},         {"ja", "btn_fb_like_jp.png"},
    {"ko", "btn_fb_like_kr.png"},         {"nl", "btn_fb_like_nl.png"},         {"pl", "btn_fb_like_pl.png"},
    {"pt", "btn_fb_like_pt_pt.png"},      {"pt-PT", "btn_fb_like_pt_pt.png"},   {"ru", "btn_fb_like_ru.png"},
    {"sv", "btn_fb_like_sv.png"},         {"tr", "btn_fb_like_tr.png"},         {"vi", "btn_fb_like_vi.png"},
    {"zh-Hans", "btn_fb_like_zh_cn.png"}, {"zh-Hant", "btn_fb_like_zh_tw.png"},
};

} // namespace

std::string GetFbLikeIconByLang() {
    const std::string code = LanguageMapping::GetClientCode();
    for (const auto& [language, image] : FBLikeBtnImagesLang)
        if (language == code)
            return std::string(image);
    return std::string(kDefaultImage);
}

} // namespace veldrane::LikeusPopupVariant
