#pragma once

#include "framework/ui/views/ViewDefinition.h"

/// The tags of view declarations, each with the properties and callbacks that it gives the element's model. Those
/// without arguments are written without parentheses. A "lifted" property that is unset at bind takes the element's
/// value.
///
/// Clicks, long presses, drags, showing, hiding, resizing and refresh gestures need no tag.
namespace veldrane::MVC {

// Content

/// "text", and `onChange`. Labels: "marquee_speed". Text fields: "maxlength", and "filter", a function that refuses
/// typed text by answering true. Sliders: "min", "max". Progress elements: "starts", "ends", "drains".
ViewDeclaration TEXT();
/// "src", "mode", "anim_speed", "anim_loop"; lifted.
ViewDeclaration IMAGE();
/// "src", "play", "autoplay", "autopause".
ViewDeclaration VIDEO();
/// The attribute of that name; lifted.
ViewDeclaration ATTRIBUTE(std::string_view name);

// Style

/// "visible", through the class "hide".
ViewDeclaration VISIBLE();
/// A flag that switches the class of that name; lifted. While "x_on" is off, the element has the class "x_off".
ViewDeclaration STATE(std::string_view name);
/// Such flags, of which at most one is true.
ViewDeclaration STATE(std::initializer_list<std::string_view> names);
/// "style": one further class.
ViewDeclaration STYLE();
/// The style property of that name; lifted. "font-size" also answers to "font_size".
ViewDeclaration PROPERTY(std::string_view name);
/// The same as a fraction, held between "min_percent" and "max_percent".
ViewDeclaration PERCENT_PROPERTY(std::string_view name);
/// "left", "top", "width", "height", each also with "percent_" before it, "absolute_left", "absolute_top"; lifted.
ViewDeclaration BOUNDS();
/// "hue" in degrees; "saturation" and "brightness" as fractions.
ViewDeclaration HSB();

// Motion

/// "animate" moves "property" from "from" to "to", by "anim_id", "easing", "duration" and "loops"; `onAnimateComplete`.
ViewDeclaration ANIMATE();
/// "animate" plays the keyframes "animation_name", by "animation_duration" and the like. "animation_time" and the
/// command "setAnimationTime" hold them at a point; `onAnimationEnd`.
ViewDeclaration ANIMATION();
/// "particles", "particle_effect_filename".
ViewDeclaration PARTICLES();

// Interaction

/// "busy" shows a spinner, of the class "spinner", at the fraction "y_offset" of the height.
ViewDeclaration BUSY();
/// "focus", lifted; `onFocus`, `onBlur`.
ViewDeclaration FOCUS();
/// "page", counted from 0, wrapping at both ends; lifted. `onHorizontalPage`.
ViewDeclaration HORIZONTAL_PAGE();

// Composition

/// The element may be missing from the document.
ViewDeclaration OPTIONAL();
/// Offers a property or a callback of this model on its parent, by default under the same name.
ViewDeclaration EXPORT(std::string_view childName, std::string_view parentName = {});
/// The element's model also takes the tags, children and behaviour of another view.
ViewDeclaration VIEW(const char* viewName);
ViewDeclaration VIEW(ViewDeclaration declaration);

// Lists

ViewDeclaration TableOf(std::vector<ViewDeclaration> cells, bool isBeta);

/// The model's cells as rows. The element's children are the templates 1, 2 and so on, and each argument declares one;
/// those after the first are written `ViewDeclaration{...}`. For named ones see `TableBinder::Templates`. "scroll"
/// brings the row of that position into view.
template <class... More> ViewDeclaration TABLE(ViewDeclaration cell, More... more) {
    return TableOf({std::move(cell), ViewDeclaration(std::move(more))...}, false);
}
/// The same on a `tableview`, for rows that `table().insert` adds. They get their models as they come into view.
template <class... More> ViewDeclaration TABLE_BETA(ViewDeclaration cell, More... more) {
    return TableOf({std::move(cell), ViewDeclaration(std::move(more))...}, true);
}
/// "items" and "formatter": a copy of the element's first child for each item of a short list.
ViewDeclaration REPEAT(ViewDeclaration cell);
/// "src", a `FeedSource`, and "formatter", a `FeedCellFormatterInterface`; `onFeedPullBegin`, `onFeedPullEnd`.
ViewDeclaration FEED();

} // namespace veldrane::MVC
