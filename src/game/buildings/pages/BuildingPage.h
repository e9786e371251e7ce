#pragma once

#include "framework/ui/documents/DocumentController.h"

namespace veldrane {

class BuildingBase;
class SyncedData;
class TimeBar;

/// A page about one building or tile expansion, with the head that all of them share: picture, level, and the work
/// under way.
class BuildingPage : public DocumentController {
protected:
    void onLoad() override;
    /// Runs once, before the first refresh.
    virtual void setUp() {}
    /// Runs once a second, and whenever a building changes.
    virtual void refresh() {}

    const BuildingBase& kind() const { return *_kind; }
    /// Empty before it is built.
    Ref<SyncedData> record() const;
    /// 0 before it is built.
    int level() const;
    bool isExpansion() const;
    bool isAtWork() const;
    /// The page's parameters, brought up to date, for the pages that it opens.
    Value currentData() const;
    /// Lists what a level gives; with `from`, beside what that level gives.
    void showFigures(int shownLevel, std::optional<int> from = {}) const;

private:
    void update();
    void showWork();
    void speedUp();
    void cancel();
    bool isFreeToFinish() const;

    const BuildingBase* _kind = nullptr;
    Ref<TimeBar> _bar;
    std::optional<double> _shownEnd;
};

/// The page of a standing building: what it gives, and the ways to learn more, upgrade and demolish.
class GeneralBuildingPage : public BuildingPage {
protected:
    void setUp() override;
    void refresh() override;

private:
    std::optional<int> _shownLevel;
};

} // namespace veldrane
