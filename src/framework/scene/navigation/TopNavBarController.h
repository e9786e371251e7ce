#pragma once

#include "framework/ui/documents/DocumentController.h"

#include <string>

namespace veldrane {

/// The bar above full-screen pages. Other scenes may load the document for a bar of their own; its operations are
/// also in its scope under the same names.
class TopNavBarController final : public DocumentController {
public:
    static constexpr std::string_view kDocument = "top_nav_bar.rml";

    /// Clears all that a page put into the bar.
    void resetRML();
    /// Markup, or a text key in any form that `localize` takes.
    void setTopTitle(const Value& title);
    void setTopCenterRML(const Markup& rml);
    void setTopRightRML(const Markup& rml);
    /// A tap on the icon shows the text, which takes the same forms as a title.
    void setInfoIcon(const Value& text);
    /// Without `onBack`, the button does what the device's back button asks of the active scene.
    void showBackButton(std::function<void()> onBack = {});

    void showMainBar();
    void hideMainBar();
    void setMainBarClass(std::string_view classKey, bool on);
    /// In pixels; 0 while the main strip is hidden.
    double getClientHeight() const;

private:
    void onLoad() override;
    void publishOperations();
    void setCaption(std::string_view id, const Value& caption);
    void fitTitle();

    /// The title and the room that it was last fitted to.
    std::string _fittedTitle;
    double _fittedRoom = -1;
};

} // namespace veldrane
