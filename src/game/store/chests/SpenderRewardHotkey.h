#pragma once

#include "base/Ref.h"
#include "base/Signal.h"
#include "framework/core/controllers/BaseController.h"
#include "platform/app/ZRTimer.h"

#include <string_view>

namespace veldrane {

namespace rml {
class Document;
}
class Binding;
class ChestSpenderSchedule;
class StaticData;

/// The HUD's animated chest that leads to the spender hub, shown while a schedule runs or an unlocked chest waits.
class SpenderRewardHotkey final : public LegacyBaseController<SpenderRewardHotkey> {
public:
    static constexpr std::string_view kDocument = "hotkey.rml";
    static constexpr double kDefaultInvisibleDurationForNewUser = 7200;

    /// Works out what the icon shows and whether it may.
    void onScheduleAndChestUpdate();
    /// The tap: syncs the chests, then opens the hub whatever the answer.
    void showChestPopup();
    /// The icon's own wish, within the rules for new players and the hub's gate.
    void setVisible(bool visible);
    void update();
    /// Whether the active scene allows it; it still stays away while a tutorial runs.
    void setTopLevelVisibility(bool visible);

    bool isShown() const { return _docVisible; }
    const Ref<rml::Document>& document() const { return _doc; }

private:
    void init() override;
    bool ensureDocument();
    void showIcon(const StaticData* theme, bool unlocked, const Ref<ChestSpenderSchedule>& schedule);

    Ref<rml::Document> _doc;
    Ref<Binding> _bind;
    bool _docVisible = false;
    bool _visible = false;
    bool _topLevelVisibility = true;
    bool _synching = false;
    /// Ends the new player's first hours without the icon.
    ScopedTimer _newPlayerTimer;
    Connections _listeners;
};

} // namespace veldrane
