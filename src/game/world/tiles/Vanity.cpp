/*
 * Answers two lookups over the static records, giving false or null when no record fits.
 */
#include "game/world/tiles/Vanity.h"

namespace veldrane {

bool VanityCategory::GetByUIDMapEnabled(std::string_view uid) {
    const VanityCategory* category = GetByUID(uid);
    return category && category->map_enabled();
}

const Vanity* Vanity::GetById(std::string_view categoryUid, int type, int id) {
    // Id 0 matches nothing, whatever the records hold.
    if (id == 0)
        return nullptr;
    for (const Vanity* vanity : GetAll()) {
        if (vanity->vanity_id() == id && vanity->vanity_type() == type && vanity->category() == categoryUid)
            return vanity;
    }
    return nullptr;
}

} // namespace veldrane
