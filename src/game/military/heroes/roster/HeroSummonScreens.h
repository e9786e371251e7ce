#pragma once

#include "framework/ui/documents/Subtree.h"

#include <functional>
#include <string>
#include <vector>

namespace veldrane {

class HeroSummon;

namespace HeroSummonScreens {

/// The recruit popup, which makes a summon's draws with the server and shows what they gave.
void Register();

/// The summons offered now, category by category, each with its cost and its recruit buttons.
class SummonList {
public:
    /// Fills the element with the summons on offer; a recruit that ends calls `onFinish`.
    void build(const Subtree& list, std::function<void()> onFinish);
    /// Fills the element again when the summons on offer are no longer those shown, as when an event that names one
    /// arrives after the page opened.
    void rebuildIfChanged();
    /// The owned costs, the free draws and the buttons, as they stand now.
    void refresh() const;

private:
    static std::vector<const HeroSummon*> offered();

    struct Row {
        const HeroSummon* summon;
        Subtree element;
    };
    struct Category {
        std::string name;
        Subtree element;
    };
    Subtree _list;
    std::function<void()> _onFinish;
    std::vector<Row> _rows;
    std::vector<Category> _categories;
};

} // namespace HeroSummonScreens

} // namespace veldrane
