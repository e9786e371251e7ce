#pragma once

#include "framework/scene/SceneBase.h"

namespace veldrane {

class ViewModel;

/// The gold store, a scene of its own that replaces the one the player came from and returns to it on closing.
class GoldStoreScene final : public SceneBase {
public:
    static constexpr std::string_view kName = "GoldStore";
    static constexpr std::string_view kNotificationStoreOpen = "GoldStoreOpen";
    static constexpr std::string_view kNotificationStoreShow = "GoldStoreShow";
    static constexpr std::string_view kPageDocument = "gold_store_page.rml";
    static constexpr std::string_view kPageView = "gold_store_page";
    /// A parameter of the page: the ids of the only sales to show, until the player asks for all of them.
    static constexpr std::string_view kFilteredSales = "filtered_sales";

    /// What every opening of the store shares with the next.
    struct Shared {
        /// Where closing returns to; absent for "City".
        std::optional<std::string> last_scene;
        std::optional<std::string> _lastDocumentName;
        bool _loadNavBar = false;
        Value params;
        Ref<rml::Document> topNavBar;
    };

    GoldStoreScene();

    /// Empty when the store was active already. Callers open it through `SalesGotoDestination::OpenGoldStore`.
    static Ref<rml::Document> show();
    static void hide();
    static void setParams(Value params) { shared().params = std::move(params); }
    static const Value& getParams() { return shared().params; }
    /// A document to open once the store has closed: pushed on the navigation stack, or loaded directly.
    static void setLastDocumentName(std::string name, bool loadNavBar);
    static void resetLastScene();
    static std::optional<std::string> lastScene() { return shared().last_scene; }
    static void showTopNavBar();
    static std::optional<double> getTopNavBarHeight();
    static void setTopTitle(const Value& title);

    void onBeginScene() override;
    void onEndScene() override;
    bool onBackPressed() override;

    const Ref<rml::Document>& page() const { return _document; }

private:
    static Shared& shared();

    Ref<rml::Document> _document;
    /// The page while the store is a bound view.
    Ref<ViewModel> _view;
};

} // namespace veldrane
