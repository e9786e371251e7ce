#pragma once

#include "framework/ui/views/View.h"

#include <cstdint>
#include <string>
#include <vector>

/// The small views that sale documents bind: items, the contents strips, the tooltip, the hero display, the list of
/// bullets and the preview of a login streak.
namespace veldrane::SaleViews {

/// One item of a sale: its icon and amount, marked once claimed.
class FeaturedItem final : public View {
public:
    static ViewDeclaration Elements();
    void fill(const std::string& uid, double amount, bool claimed);
};

/// The items of a full-screen sale or of a horizontal strip; the highlighted one stands apart.
class SaleContents final : public View {
public:
    static ViewDeclaration Elements();
    /// `items` are tables of `uid` and `count`; `smallItems` is how many show small beside the highlighted one.
    void fill(const Value& items, std::int64_t fpId, const Value& highlighted, double smallItems, bool featured);
};

class InfoTooltip final : public View {
public:
    static ViewDeclaration Elements();

private:
    void onLoad(const Value& params) override;
};

/// A hero shown in a banner: the environment's prefab, the node that turns, the hero's prefab and the camera's key.
class CharacterDisplay final : public View {
public:
    static ViewDeclaration Elements();
    void fill(const std::string& environment, const std::string& node, const std::string& heroPrefab,
              const std::string& cameraKey);
};

class SimpleBulletList final : public View {
public:
    static ViewDeclaration Elements();
    /// Text keys, in order.
    void setLines(const std::vector<std::string>& lines);
};

/// The days of a login streak that a sale previews, each with what it gives.
class DailyLoginSalesPreview final : public View {
public:
    static ViewDeclaration Elements();

private:
    void onLoad(const Value& params) override;
};

/// Opens the gold store.
class GetFavorButton final : public View {
public:
    static ViewDeclaration Elements();

private:
    void onBind() override;
};

void Register();

} // namespace veldrane::SaleViews
