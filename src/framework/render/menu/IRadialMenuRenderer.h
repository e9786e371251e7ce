#pragma once

#include "base/Ref.h"
#include "base/math/Vector.h"

#include <functional>
#include <string>

namespace veldrane {

namespace input {
struct Cursor;
}

struct RadialMenuItem {
    /// For a record with `button_icon` and `button_text`. The click hands the record, which must outlive the item, on.
    template <class Definition, class F> static RadialMenuItem From(const Definition& def, F onClick) {
        return {def.button_icon, def.button_text, [&def, onClick = std::move(onClick)] { onClick(def); }};
    }

    std::string icon;
    /// A text key.
    std::string text;
    std::function<void()> on_click;
};

/// A ring of buttons around a place in a scene. While it is open, its owner offers it the cursor first.
class IRadialMenuRenderer : public Object {
public:
    using Callback = std::function<void()>;

    virtual void open(const Vector3f& custom_offset = {}, Callback on_load_complete = {}) = 0;
    /// With `skip` there is no animation.
    virtual void close(Callback callback = {}, bool skip = false) = 0;

    virtual void onCursorPress(const input::Cursor& cursor) = 0;
    /// True when the menu consumed the move.
    virtual bool onCursorMove(const input::Cursor& cursor) = 0;
    virtual void onCursorDown(const input::Cursor& cursor) = 0;
    virtual void onCursorUp(const input::Cursor& cursor) = 0;
};

} // namespace veldrane
