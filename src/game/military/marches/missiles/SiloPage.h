#pragma once

#include "framework/ui/documents/DocumentController.h"
#include "framework/ui/documents/Subtree.h"

#include <utility>
#include <vector>

namespace veldrane {

class Missile;
class PrefabRTTScene;
class TimeBar;

/// The missile silo's page for one slot: what the slot holds, the missiles that may be prepared in it, and the
/// requests that prepare, launch at the chosen tile, or call off its missile.
class SiloPage final : public DocumentController {
public:
    static constexpr std::string_view kDocument = "build_missile_silo_upgrade.rml";

private:
    void onLoad() override;
    void onUnload() override;
    void refresh();
    void listMissiles();
    void select(const Missile& missile);
    void showTimes();
    void launch();
    int slot() const;

    const Missile* _selected = nullptr;
    /// The list's rows, each with its missile, so that the chosen one stands out.
    std::vector<std::pair<Subtree, const Missile*>> _rows;
    Ref<PrefabRTTScene> _view;
    Ref<TimeBar> _cooldown;
};

} // namespace veldrane
