#pragma once

#include "base/Ref.h"
#include "base/Signal.h"
#include "game/app/utils/StyleUtils.h"
#include "platform/app/ZRTimer.h"

#include <cstdint>
#include <map>
#include <string>

namespace veldrane {

class EmpireInAppSale;
namespace rml {
class Document;
class Element;
} // namespace rml

/// An element whose clicks report a banner's referrer, remembered by its address while it lives.
struct ReferrerHook {
    Weak<rml::Element> element;
    Connection listener;
};
using ReferrerHooks = std::map<const rml::Element*, ReferrerHook>;

/// The thin promotional banner in a screen's placeholder. It shows the banner controller's current sale, slides to the
/// next when the controller turns, counts the sale down, and opens it full screen when tapped. Banners on screen move
/// together; each stops its clock while its document is hidden, and ends with its document.
///
/// While sales are shown as web pages, it is one web view and nothing is rendered, turned or timed.
class FavorBanner final : public Object {
public:
    enum class State { STOPPED, ANIMATING };

    /// `referrer` is one of BIClientController's; it is made the last referrer before a click inside the banner acts.
    FavorBanner(int referrer, const Ref<rml::Element>& parent_element);
    ~FavorBanner() override;

    /// What the banner's "[onclick]" calls: the sale full screen, after the privacy and terms popup if it shows.
    static void ShowFullScreen(std::int64_t fpId);
    /// Names the handlers that sale markup may call.
    static void RegisterHandlers();

    void viewWillAppear();
    void viewWillDisappear();
    bool isInBackground() const { return _inBackground; }
    void startTimer();
    void stopTimer();
    void onUpdatedEmpireInAppSale();
    /// The store's prices came: the banner shows them.
    void onProductsLoaded();
    void reload();
    void viewIdChangedInBackground();
    void update();
    void close();

    State state() const { return _state; }
    const Ref<EmpireInAppSale>& currentPromo() const { return _currentPromo; }
    const Ref<rml::Element>& inner() const { return _elem; }
    bool hasTimer() const { return _timer.isActive(); }

private:
    void init() override;
    void setupWebView();
    void setupElements();
    void renderPromo(const Ref<EmpireInAppSale>& promo);
    void redrawTimer(const Ref<EmpireInAppSale>& promo);
    void animCompleted();
    void setupEventData();

    int _referrer = 0;
    Ref<rml::Element> _parent;
    Weak<rml::Document> _doc;
    Ref<rml::Element> _elem;
    std::map<std::int64_t, Ref<rml::Element>> _containers;
    StyleSheetCache _stylesheets;
    State _state = State::STOPPED;
    Ref<EmpireInAppSale> _currentPromo;
    Ref<EmpireInAppSale> _nextPromo;
    bool _loaded = false;
    bool _inBackground = false;
    bool _webView = false;
    bool _live = false;
    ScopedTimer _timer;
    Connections _documentListeners;
    Connection _salesListener;
    Connection _productsListener;
    /// Elements whose clicks already report the referrer.
    ReferrerHooks _referrerHandlers;
};

/// Lays the banner controller's precombined sheets over the document; gives the names merged so far.
StyleSheetCache PreloadBannerStyleSheets(const Ref<rml::Document>& document);
/// The placeholder's "favor_banner" and its inner element, made when the placeholder has no first child.
Ref<rml::Element> SetupBannerElements(const Ref<rml::Element>& parent);
/// Every element with an inline click action below and at the root reports the referrer first; once per element.
void ReportReferrerOnClicks(const Ref<rml::Element>& root, int referrer, ReferrerHooks& handled);

} // namespace veldrane
