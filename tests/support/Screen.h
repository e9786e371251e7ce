#pragma once

#include "framework/ui/documents/UIDocument.h"

namespace veldrane {

class TestClient;

/// What a player sees and does in the documents of the active scene.
///
///     Screen screen(client);
///     screen.open("confirm_popup.rml", {{"title", "Really?"}});
///     EXPECT_EQ(screen.text("title"), "Really?");
///     screen.tap("ok");
///
/// An id is looked up from the topmost document down, shown ones first, iframes included. "row_2/buy" is a path of
/// ids. Reading or touching an element that is not there fails the test.
class Screen {
public:
    explicit Screen(TestClient& client) : _client(client) {}

    rml::Context& context() const;

    /// Loads a content file and runs a frame.
    Ref<UIDocument> open(std::string_view name, Value parameters = {});
    /// The same for a file made of this markup for the body, which fills the screen. Each `div`, `button` and `input`
    /// is a block at least 20 pixels high, and "hide" hides.
    Ref<UIDocument> openMarkup(std::string_view body, Value parameters = {}, const std::string& name = {});

    /// By its file's name or its body's id; empty when it is not open.
    Ref<UIDocument> document(std::string_view name) const;
    bool isOpen(std::string_view name) const { return bool(document(name)); }
    /// The file names of the open documents, from the bottom to the top.
    std::vector<std::string> documents() const;

    /// Empty when there is none.
    Ref<rml::Element> find(std::string_view id) const;
    /// False, too, when there is none.
    bool isVisible(std::string_view id) const;
    /// Whether a tap anywhere on the element would reach it as the screen stands, without scrolling it into view.
    bool isUncovered(std::string_view id) const;
    /// Whether the two elements' boxes, as drawn, share some area: one covers the other where both show.
    bool overlap(std::string_view id, std::string_view other) const;
    bool hasClass(std::string_view id, std::string_view name) const;
    /// The visible elements of that class in the shown documents, from the topmost document down.
    std::vector<Ref<rml::Element>> visibleWithClass(std::string_view name) const;
    /// The visible elements that wait for a tap in the shown documents and their frames, from the topmost document
    /// down: the buttons as a player sees them.
    std::vector<Ref<rml::Element>> visibleTapTargets() const;
    /// The text below the element, with each run of white space as one blank; for a field, its value.
    std::string text(std::string_view id) const;
    /// The same for each of the element's children.
    std::vector<std::string> childTexts(std::string_view id) const;

    /// Scrolls the element into view if need be, taps its centre with a finger and runs a frame. The tap goes to
    /// whatever is on top there, as a player's would. An element named by its id that is not yet visible is waited
    /// for, in step with real time, and one that does not show fails the test. A toast that passes over the centre is
    /// waited out first, as a player waits for the banner to go before tapping below it.
    void tap(std::string_view id);
    void tap(const Ref<rml::Element>& element);
    void longPress(std::string_view id);
    /// Drags from the element's centre by that many points.
    void drag(std::string_view id, Vector2f movement);
    /// Taps the field unless it has the focus, and types the text.
    void type(std::string_view id, std::string_view text);
    void pressBack();
    /// Saves the screen as NAME.png in the folder that VELDRANE_SCREENSHOTS names, to look at by eye; without it,
    /// nothing.
    void shoot(const std::string& name) const;

private:
    Ref<rml::Element> require(std::string_view id) const;
    void awaitPassingToasts(const Ref<rml::Element>& element);
    Ref<rml::Element> awaitShown(std::string_view id);

    TestClient& _client;
    int _markupCount = 0;
};

} // namespace veldrane
