#pragma once

#include "framework/ui/documents/binding/RMLComponent.h"

namespace veldrane {

class StaticData;

/// `<component src="item_denom_wrapper" uid="..." quality="..."/>`: the icon of any uid.
class ComItemDenomWrapper final : public RMLComponent {
public:
    ComItemDenomWrapper() : RMLComponent({{"uid", ARG_REQUIRED}, {"quality"}}) {}

private:
    void onUpdate() override;
};

/// `<component src="item_title" uid="..." count="..." quality="..."/>`: the title of any uid.
class ComItemTitle final : public RMLComponent {
public:
    ComItemTitle() : RMLComponent({{"uid", ARG_REQUIRED}, {"count"}, {"quality"}}) {}

    /// Nothing for an unknown uid. A quality takes the place of the count.
    static std::optional<std::string> GetTitle(std::string_view uid, std::optional<int> quality = {}, double count = 1);

private:
    void onUpdate() override;
};

/// `<component src="simple_item_list" uids="..."/>`: the icons and titles of a map from uid to count.
class ComSimpleItemList final : public RMLComponent {
public:
    ComSimpleItemList() : RMLComponent({{"uids", ARG_REQUIRED}}) {}

    /// `{def, count, quality, is_equipment}`, or absent for an unknown uid. The number of equipment is its quality.
    static Value PrepareItemData(double number, std::string_view uid);

private:
    void onUpdate() override;
};

/// `<component src="rewards_item_list" uids="..."/>`: the names of a map's uids.
class ComRewardsItemList final : public RMLComponent {
public:
    ComRewardsItemList() : RMLComponent({{"uids", ARG_REQUIRED}}) {}

    /// `{def, name}`, or absent for what has no name.
    static Value PrepareItemData(double number, std::string_view uid);

private:
    void onUpdate() override;
};

} // namespace veldrane
