/*
 * Looks a tab's field up by name for bindings; any other name, `action` included, gives an empty
 * value.
 */
#include "framework/ui/views/TabViewModel.h"

namespace veldrane {

Value TabViewModel::getField(Key key) const {
    const std::string_view name = key.text();
    if (name == "title")
        return title;
    if (name == "icon")
        return icon;
    if (name == "id")
        return id;
    if (name == "selected")
        return selected;
    return {};
}

} // namespace veldrane
