/*
 * Puts a second scrolling element, the frame, behind a foreground and sets its scroll position
 * from the foreground's on "update" events. The class and image variants build the frame, run a
 * height adjuster once and hand it on to `WithElement`, whose listener runs it again before
 * computing the position. The adjusters carry state from call to call, and it moves into the
 * listener with them.
 */
#include "framework/render/effects/ParallaxScroller.h"

#include "platform/rml/Document.h"

namespace veldrane::ParallaxScroller {

namespace {

using rml::Element;

// Content height at which the frame's scroll range is the foreground's times the multiplier,
// weighted by the ratio of the two visible heights. A foreground of 3000 showing 1000, a frame of
// 1000 and a multiplier of 0.5 give 2000 * 1000 / 1000 * 0.5 + 1000 = 2000, so the frame moves
// 1000 while the foreground moves 2000. A frame without height yields 0 instead of a division by
// zero.
double neededHeight(double scrollHeight, double clientHeight, double frameHeight, double multiplier) {
    return frameHeight > 0 ? (scrollHeight - clientHeight) * clientHeight / frameHeight * multiplier + frameHeight : 0;
}

double neededHeight(Element& foreground, Element& frame, double multiplier) {
    return neededHeight(foreground.GetScrollHeight(), foreground.GetClientHeight(), frame.GetClientHeight(),
                        multiplier);
}

/// The frame belongs to the foreground's parent.
Element& addFrame(Element& foreground, std::string_view frameClass = {}) {
    const Ref<Element> frame = foreground.GetOwnerDocument()->CreateElement("tableview");
    // Without a class the frame copies the foreground's present size and top as fixed values; with
    // one, the style sheet has to place it.
    if (frameClass.empty()) {
        const Value style{{"width", foreground.GetClientWidth()},
                          {"height", foreground.GetClientHeight()},
                          {"top", foreground.GetAbsoluteTop()},
                          {"position", "absolute"},
                          {"scroll", "vertical"},
                          {"overflow", "hidden"},
                          {"scroll-indicator", "disabled"},
                          {"z-index", "0"}};
        for (const auto& [name, value] : style.fields())
            frame->SetProperty(name, value);
    } else {
        frame->AddClass(frameClass);
    }
    foreground.GetParentNode()->InsertBefore(frame, &foreground);
    return *frame;
}

void appendImage(Element& frame, const std::string& file, const std::string& imageClass) {
    frame.AppendChildFromRML(
        markup("<img src='{}' class='{}' style='width: 100%; height: auto; float: left;'/>", file, imageClass), true);
}

} // namespace

void WithClass(Element& foreground, std::string_view backgroundClass, double multiplier) {
    Element& frame = addFrame(foreground);
    const Ref<Element> filling =
        frame.AppendChildFromRML(markup("<div class='{}' style='width: 100%;'/>", backgroundClass), true);
    // The visible heights are taken once, here. `last` starts at 0, so the first run sets the
    // height, and later runs touch the property just when the foreground's scroll height has
    // changed.
    std::function<void()> adjust = [&foreground, filling, multiplier, clientHeight = foreground.GetClientHeight(),
                                    frameHeight = frame.GetClientHeight(), last = 0.0]() mutable {
        const double scrollHeight = foreground.GetScrollHeight();
        if (std::exchange(last, scrollHeight) != scrollHeight)
            filling->SetProperty("height", neededHeight(scrollHeight, clientHeight, frameHeight, multiplier));
    };
    adjust();
    WithElement(foreground, frame, multiplier, std::move(adjust));
}

void WithImage(Element& foreground, std::vector<std::string> images, double multiplier, std::string_view frameClass,
               std::string imageClass) {
    Element& frame = addFrame(foreground, frameClass);
    std::function<void()> adjust = [=, &foreground, &frame, next = std::size_t(0), barren = std::size_t(0)]() mutable {
        const double frameHeight = frame.GetClientHeight();
        // The `+ 1` asks for content that overflows the frame even where the needed height does
        // not.
        if (std::max(neededHeight(foreground, frame, multiplier), frameHeight + 1) <= frame.GetScrollHeight())
            return;
        // Gives up for good once a whole round of images has added no height.
        while (barren < images.size()) {
            appendImage(frame, images[next++ % images.size()], imageClass);
            barren = frame.GetLastChild()->GetOffsetHeight() > 0 ? 0 : barren + 1;
            // Once the frame overflows, a call adds one image and leaves the rest to later
            // updates. With a frame of 1000, images 400 high and 2000 needed, the first call adds
            // three, and two more calls add one each.
            if (frame.GetScrollHeight() > frameHeight)
                break;
        }
    };
    adjust();
    WithElement(foreground, frame, multiplier, std::move(adjust));
}

void WithElement(Element& foreground, Element& background, std::optional<double> multiplier,
                 std::function<void()> heightAdjuster) {
    const auto follow = [=, &foreground, &background](rml::Event&) {
        if (heightAdjuster)
            heightAdjuster();
        // Runs after the adjuster so that new content counts. With a multiplier the computed
        // height is used, not the real one, so images that overshoot it do not change the speed.
        // At 500 of a range of 2000, a height of 2000 and a frame of 1000 give 0.25 * 1000 = 250.
        // A foreground that cannot scroll keeps the background at 0.
        const double range = foreground.GetScrollHeight() - foreground.GetClientHeight();
        const double height =
            multiplier ? neededHeight(foreground, background, *multiplier) : background.GetScrollHeight();
        background.SetScrollTop(range > 0 ? foreground.GetScrollTop() / range * (height - background.GetClientHeight())
                                          : 0);
    };
    background.AddEventListener("update", foreground.guard(follow), rml::Phase::Capture).keep();
}

} // namespace veldrane::ParallaxScroller
