#pragma once

#include "framework/ui/views/View.h"

namespace veldrane {

/// The developer's overlay: memory, leaked documents and the latest broken budget. It starts hidden; a tap hides it.
class AppDebugDrawer final : public View {
public:
    static constexpr std::string_view kViewName = "app_debug_drawer";
    static constexpr std::string_view kDocument = "v_app_debug_drawer.rml";

    /// Percentages of the screen.
    struct Position {
        double percent_left = 2;
        double percent_top = 12;
    };

    static ViewDeclaration Elements();

    void setVisible(bool visible);
    Position position() const { return _position; }
    void setPosition(Position position);
    void pushError(const Value& error);

private:
    void onLoad(const Value& params) override;
    void showMemory(const Value& picture);

    Position _position;
    bool _visible = false;
};

} // namespace veldrane
