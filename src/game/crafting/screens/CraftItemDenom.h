#pragma once

#include "base/Ref.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace veldrane {

class EmpireCraftItem;
class Hero;
class StaticData;
namespace rml {
class Element;
}

/// Makes the square icon of an owned crafted item, of a craftable shown as a stub, or of an empty slot, each one
/// "craft_item_denom" component, and keeps the owned items that it has set up so that a tap can name one by its
/// position, counted from 1.
class CraftItemDenom {
public:
    using Callback = std::function<void(int position)>;
    struct Corner {
        std::string classes;
        std::string image;
    };

    explicit CraftItemDenom(Callback callback = {}) : _callback(std::move(callback)) {}

    Ref<rml::Element> GenerateCraftItemComponent(const Ref<rml::Element>& parent, const Ref<EmpireCraftItem>& item,
                                                 const Hero* hero = nullptr);
    Ref<rml::Element> GenerateItemStub(const Ref<rml::Element>& parent, const StaticData& item, bool active = false);
    Ref<rml::Element> GenerateEmptyFrame(const Ref<rml::Element>& parent);

    Ref<rml::Element> SetupItem(const Ref<rml::Element>& component, const Ref<EmpireCraftItem>& item,
                                const Hero* hero = nullptr);
    Ref<rml::Element> SetupItemStub(const Ref<rml::Element>& component, const StaticData& item, bool active);
    static void SetStars(const Ref<rml::Element>& component, const EmpireCraftItem* item,
                         std::optional<int> value = {});
    static void HideGemFrame(const Ref<rml::Element>& component);
    static Corner GetCornerStyling(const EmpireCraftItem& item);
    /// Shows the running gear buff with its countdown and effect; the caller repeats it to refresh.
    static void SetBuffTimer(const Ref<rml::Element>& element, const EmpireCraftItem* item);

    /// The item set up at that position, or null.
    Ref<EmpireCraftItem> itemAt(int position) const;
    std::size_t size() const { return _craftItems.size(); }

private:
    Callback _callback;
    std::vector<Ref<EmpireCraftItem>> _craftItems;
};

} // namespace veldrane
