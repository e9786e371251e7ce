#pragma once

#include "base/Runtime.h"
#include "base/Signal.h"
#include "game/app/utils/StyleUtils.h"

#include <vector>

namespace veldrane {

class EmpireInAppSale;
namespace rml {
class Element;
class StyleSheet;
} // namespace rml

/// The sales that rotate through the thin promotional banners, and the one cursor that every banner on screen follows,
/// so that all of them show the same sale. It also keeps the style sheets of the sales' thin views merged ahead of
/// time, so that a banner need not load them while it renders.
class BannerController final : public Singleton<BannerController> {
public:
    enum class State { NOT_LOADED, LOADING, READY };

    /// Seconds that a banner stays when its sale names no delay of its own.
    static constexpr double ROTATION_DELAY = 6;
    /// The first banners whose sheets are merged per request, and the most sheet names the cache keeps.
    static constexpr int kPreloadSaleSheet = 20;
    static constexpr int kMaxPreloadSaleSheet = 100;

    BannerController();

    static BannerController& getInstance() { return GetInstance(); }

    void lazyLoad();
    void flagNotLoaded() { _state = State::NOT_LOADED; }
    int countBanners() const { return static_cast<int>(_banners.size()); }
    bool hasPromosToShow() const { return countBanners() > 0; }
    /// Shows the placeholder above a list and makes room for it, or hides it during a tutorial or without banners.
    void onShow(const Ref<rml::Element>& bannerElem, const Ref<rml::Element>& tableviewElem);
    void makeRoomforPromos(const Ref<rml::Element>& element) const;
    static void removeRoomforPromos(const Ref<rml::Element>& element);

    struct Rotation {
        /// The banner after a rotation; empty when it was not yet time.
        Ref<EmpireInAppSale> banner;
        bool rotated = false;
    };
    /// Absent without banners.
    std::optional<Rotation> nextPanel();
    /// May rotate. Empty without banners.
    Ref<EmpireInAppSale> getCurrentBanner();
    void forceLoadViews();

    struct Precombined {
        Ref<const rml::StyleSheet> sheet;
        /// A copy: what a banner merges later goes into its own copy only.
        StyleSheetCache names;
    };
    Precombined getPrecombinedStyleSheet();
    void cacheStylesheets(Ref<const rml::StyleSheet> combined);

    static bool isIphone5();

    const std::vector<Ref<EmpireInAppSale>>& banners() const { return _banners; }
    State state() const { return _state; }

    /// A sale's thin markup with its placeholders filled; `onclick` is the action that the "[onclick]" of the view
    /// becomes. Absent when the view has no thin markup.
    static std::optional<std::string> RenderThinMarkup(const EmpireInAppSale& sale, const std::string& onclick);
    /// Whether the sale's view has a thin markup block.
    static bool HasThinMarkup(const EmpireInAppSale& sale);

private:
    static bool qualifies(const EmpireInAppSale& sale);

    std::vector<Ref<EmpireInAppSale>> _banners;
    int _currentBanner = 1;
    double _lastRotation = 0;
    State _state = State::NOT_LOADED;
    StyleSheetCache _cachedStylesheets;
    Ref<const rml::StyleSheet> _cachedCombinedSheet;
    Connections _listeners;
};

} // namespace veldrane
