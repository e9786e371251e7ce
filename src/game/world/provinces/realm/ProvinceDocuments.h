#pragma once

#include "base/Value.h"
#include "framework/ui/documents/DocumentController.h"

#include <string_view>

namespace veldrane {

namespace rml {
class Document;
}

/// The realm overview's own documents: the enter bar of a tapped province, the info popup and the portal's view, the
/// timer bar above the bottom bar, and the province bar along the top.
namespace ProvinceDocuments {

inline constexpr std::string_view kProvinceBar = "province_bar.rml";
inline constexpr std::string_view kTimerBar = "province_timer.rml";
inline constexpr std::string_view kEnterBar = "province_enter.rml";
inline constexpr std::string_view kIsolationGroupEnter = "isolation_group_enter.rml";
inline constexpr std::string_view kInfoPopup = "province_map_info_popup.rml";
inline constexpr std::string_view kComingSoonPopup = "coming_soon_popup.rml";

/// The scope functions that the scene calls; each does nothing for a document without its controller.
void RefreshParams(const Ref<rml::Document>& document, const Value& params);
void EnterProvinceEnable(const Ref<rml::Document>& document, bool enabled);
bool HasEventTimer(const Ref<rml::Document>& document);

void Register();

} // namespace ProvinceDocuments

/// A tapped province's bar: its name and ruler, and the way into it on the world map.
class ProvinceEnterBar final : public DocumentController {
public:
    void refreshParams(const Value& params);
    void enterProvinceEnable(bool enabled);

protected:
    void onLoad() override;

private:
    void show();

    int _provinceId = 0;
    bool _enabled = true;
};

/// What the info popup and the portal's view show of a province or an isolation group.
class ProvinceInfoPanel final : public DocumentController {
public:
    void refreshParams(const Value& params);

protected:
    void onLoad() override;

private:
    void show();
    /// Whether the panel stands for another realm's portal rather than a province.
    bool isPortal() const;
    void showGroup(int groupId);

    Value _params;
};

/// Says that a kind of province is not open yet.
class ComingSoonPopup final : public DocumentController {
protected:
    void onLoad() override {
        closeOnClick("close_btn");
        closeOnClick("ok_btn");
    }
};

/// The bar along the top of the overview: the name of the realm shown and the way back to the world map. The scene
/// hides it as it loads; it shows itself once the overview is on the screen.
class ProvinceBar final : public DocumentController {
protected:
    void onLoad() override;

private:
    void refresh();
};

/// The bar of the running kingdom event's time, above the bottom bar.
class ProvinceTimerBar final : public DocumentController {
public:
    bool hasEventTimer() const;

protected:
    void onLoad() override;

private:
    void refresh();
};

} // namespace veldrane
