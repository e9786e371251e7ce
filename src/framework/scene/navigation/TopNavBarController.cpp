#include "framework/scene/navigation/TopNavBarController.h"

#include "framework/scene/SceneManager.h"
#include "platform/rml/Element.h"

#include <fmt/core.h>

#include <algorithm>
#include <cmath>

namespace veldrane {
namespace {

constexpr std::string_view kMainBar = "main_bar";
constexpr std::string_view kBackButton = "nav_back_btn";
constexpr std::string_view kCenter = "top_title";
constexpr std::string_view kRight = "top_right";
constexpr std::string_view kInfoIcon = "top_info_btn";
constexpr std::string_view kInfoText = "top_info_text";
/// The least size, in points, that a long title is set at.
constexpr double kLeastTitleSize = 10;

bool isShown(const Ref<rml::Element>& element) {
    return element && !element->IsClassSet(rml::Element::kHideClass);
}

void leaveActiveScene() {
    if (const Ref<SceneBase> scene = SceneManager::GetInstance().getActiveScene())
        scene->onBackPressed();
}

} // namespace

void TopNavBarController::onLoad() {
    onClick(kInfoIcon, [this] { setVisible(kInfoText, !isShown(find(kInfoText))); });
    onClick(kInfoText, [this] { hide(kInfoText); });
    publishOperations();
}

void TopNavBarController::publishOperations() {
    publish("resetRML", [this] { resetRML(); });
    publish("setTopTitle", [this](Value title) { setTopTitle(title); });
    publish("setTopCenterRML", [this](Markup rml) { setTopCenterRML(rml); });
    publish("setTopRightRML", [this](Markup rml) { setTopRightRML(rml); });
    publish("setInfoIcon", [this](Value text) { setInfoIcon(text); });
    publish("showBackButton",
            [this](Value onBack) { showBackButton(onBack.isFunction() ? std::function<void()>(onBack) : nullptr); });
    publish("showMainBar", [this] { showMainBar(); });
    publish("hideMainBar", [this] { hideMainBar(); });
    publish("setMainBarClass", [this](std::string classKey, bool on) { setMainBarClass(classKey, on); });
    publish("getClientHeight", [this] { return getClientHeight(); });
}

void TopNavBarController::resetRML() {
    removeChildren(kCenter);
    removeChildren(kRight);
    hide(kBackButton);
    hide(kInfoIcon);
    hide(kInfoText);
}

void TopNavBarController::setCaption(std::string_view id, const Value& caption) {
    if (Markup::isMarkup(caption))
        setMarkup(id, Markup::fromValue(caption));
    else if (caption == "")
        removeChildren(id);
    else
        setLocalizedText(id, caption);
}

void TopNavBarController::setTopTitle(const Value& title) {
    setCaption(kCenter, title);
    fitTitle();
    // The bar may not have been laid out yet at its first page.
    if (_fittedRoom <= 0)
        after(0, [this] { fitTitle(); });
}

void TopNavBarController::fitTitle() {
    const Ref<rml::Element> title = find(kCenter);
    if (!title)
        return;
    // A title longer than the room between the back button and the bar's tools is set smaller, where it ran under
    // both; the style sheet's size is tried first for each title. A page that sets the same title again, as one that
    // counts down may each frame, changes nothing, so the bar is not drawn again for it.
    std::string text = title->GetInnerText();
    const double room = title->GetClientWidth();
    if (text == _fittedTitle && room == _fittedRoom)
        return;
    _fittedTitle = std::move(text);
    _fittedRoom = room;
    title->RemoveProperty("font-size");
    const std::string& shown = _fittedTitle;
    const double width = title->GetStringWidth(shown);
    if (shown.empty() || room <= 0 || width <= room)
        return;
    const double size = title->GetNumberProperty("font-size");
    if (size > 0)
        title->SetProperty("font-size",
                           fmt::format("{}pt", std::max(kLeastTitleSize, std::floor(size * room / width))));
}

void TopNavBarController::setTopCenterRML(const Markup& rml) {
    setMarkup(kCenter, rml);
}

void TopNavBarController::setTopRightRML(const Markup& rml) {
    setMarkup(kRight, rml);
}

void TopNavBarController::setInfoIcon(const Value& text) {
    setCaption(kInfoText, text);
    show(kInfoIcon);
}

void TopNavBarController::showBackButton(std::function<void()> onBack) {
    onClick(kBackButton, onBack ? std::move(onBack) : leaveActiveScene);
    show(kBackButton);
}

void TopNavBarController::showMainBar() {
    show(kMainBar);
    if (!document().IsShown())
        document().Show(rml::FocusStyle::None);
}

void TopNavBarController::hideMainBar() {
    hide(kMainBar);
    hide(kInfoText);
}

void TopNavBarController::setMainBarClass(std::string_view classKey, bool on) {
    setClass(kMainBar, classKey, on);
}

double TopNavBarController::getClientHeight() const {
    const Ref<rml::Element> strip = find(kMainBar);
    return isShown(strip) ? strip->GetOffsetHeight() : 0;
}

} // namespace veldrane
