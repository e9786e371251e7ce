#pragma once

#include "framework/ui/views/View.h"

#include <vector>

namespace veldrane {

/// The view "hero_selection_v2": the rows of the heroes, the ones chosen, and the confirmation that hands them on.
class HeroSelectionView final : public View {
public:
    static ViewDeclaration Elements();

private:
    void onBind() override;
    void fillRows();
    void toggle(int heroId);

    std::vector<int> _chosen;
};

} // namespace veldrane
