/*
 * Builds the file name of a view's template, checks it and reads the markup.
 */
#include "game/store/IframeSale.h"

#include "base/Log.h"
#include "game/store/FavorView.h"
#include "platform/storage/FileManager.h"
#include "platform/storage/Files.h"

namespace veldrane::IframeSale {

std::optional<std::string> GetRml(std::string_view viewId, std::string_view format) {
    std::string name = "sale_view_" + std::string(viewId);
    // View "small_card" in format "2" gives "sale_view_small_card_2.rml"; in format "1" it gives
    // "sale_view_small_card.rml".
    if (format != FavorView::kFormatTraditional)
        name += "_" + std::string(format);
    name += ".rml";
    // The view id comes from the server.
    if (!platform::files::isSafeName(name)) {
        log::warning("A sale's view id is not a plain file name: %s", std::string(viewId));
        return std::nullopt;
    }
    return platform::FileManager::GetInstance().readContent(name);
}

} // namespace veldrane::IframeSale
