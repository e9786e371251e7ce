#pragma once

#include "framework/data/SyncedData.h"
#include "platform/app/ZRTimer.h"

#include <functional>
#include <optional>

namespace veldrane {

namespace rml {
class Element;
}

/// The player's pool of dungeon moves, keyed by city. Outside a run it refills at a bonus rate up to a bonus capacity;
/// inside a run it stands still.
class ExplorerDungeonMove final : public SyncedRecord<ExplorerDungeonMove> {
public:
    struct ViewData {
        double max_move = 0;
        double current_move_raw = 0;
        double current_move = 0;
        double regen_per_sec = 0;
        double ts_until_max = 0;

        bool operator==(const ViewData&) const = default;
    };

    int city_id() const { return keyInteger(0); }
    double moves() const { return number("moves"_k); }
    double moves_updated_ts() const { return number("moves_updated_ts"_k); }

    static bool GlobalDungeonMoveEnabled();
    static double GetRegenRatePerSec();
    static double GetMaxMove();
    /// Times are server seconds; without one, now.
    static double GetCurrentDisplayMove(std::optional<double> current_ts = {});
    static double _GetCurrentMove(std::optional<double> current_ts = {});
    static double GetActualRegenPerSec(double current_move);
    static double GetTsUntilMax(double current_move, double max_move, double regen_per_sec);
    /// The count rounded down, then capped at the capacity.
    static double _CapCurrentMoves(double current_move);
    static ViewData GetViewModel(std::optional<double> current_ts = {});

    bool isInDungeon() const;
    double _getUpdatedMoves(double timestamp) const;

private:
    void init() override;
};

/// Shows the move pool in a document: the count against the capacity, a fill bar and a countdown to full.
class ExplorerDungeonMoveView {
public:
    explicit ExplorerDungeonMoveView(Ref<rml::Element> element);
    ~ExplorerDungeonMoveView() { stop(); }
    ExplorerDungeonMoveView(const ExplorerDungeonMoveView&) = delete;
    ExplorerDungeonMoveView& operator=(const ExplorerDungeonMoveView&) = delete;

    void start();
    void stop();
    void stopTimer();
    bool needTimer() const;
    void _update();
    void _render(const ExplorerDungeonMove::ViewData& data);

    const std::optional<ExplorerDungeonMove::ViewData>& render_data() const { return _renderData; }
    bool hasTimer() const { return _timer.isActive(); }

private:
    void tick();

    Ref<rml::Element> _element;
    /// The refresh that the listeners run; set while the view is started.
    std::function<void()> update_func;
    ScopedTimer _timer;
    std::optional<ExplorerDungeonMove::ViewData> _renderData;
    Connection _movesListener;
    Connection _researchListener;
};

} // namespace veldrane
