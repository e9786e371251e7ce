/*
 * Covers the smaller controls: keyboards, radio groups, tabs, draggable documents, progress bars,
 * sliders, formatted text and the dropdown. Each test builds its control on a small piece of
 * markup or a page written on the spot, sends taps, drags, typed text or notifications, and reads
 * back classes, properties and callback results. Pages written with writePage are opened by file
 * name, either by the test or by the control itself. Several expected values come from pixel
 * positions in the markup, so the two must be changed together.
 */
#include "WidgetFixture.h"
#include "framework/ui/documents/Documents.h"
#include "framework/ui/views/MVCView.h"
#include "framework/ui/widgets/ApplicationKeyboardEventsHelper.h"
#include "framework/ui/widgets/bars/GridProgressBar.h"
#include "framework/ui/widgets/bars/LayeredProgressBarView.h"
#include "framework/ui/widgets/bars/SyncProgressBar.h"
#include "framework/ui/widgets/controls/CollapsibleElement.h"
#include "framework/ui/widgets/controls/DropdownNav.h"
#include "framework/ui/widgets/controls/FloatingDoc.h"
#include "framework/ui/widgets/controls/RadioGroup.h"
#include "framework/ui/widgets/controls/Slider.h"
#include "framework/ui/widgets/controls/TabBar.h"
#include "framework/ui/widgets/keyboard/KeyboardWithButtons.h"
#include "framework/ui/widgets/keyboard/PresetKeyboard.h"
#include "framework/ui/widgets/keyboard/ScrollFrameKeyboardHelper.h"
#include "framework/ui/widgets/text/AttributedText.h"
#include "framework/ui/widgets/text/CustomText.h"
#include "platform/device/Device.h"
#include "platform/input/Input.h"
#include "platform/input/SoftKeyboard.h"

namespace veldrane {
namespace {

using ControlsTest = WidgetFixture;

TEST_F(ControlsTest, TheNumberKeyboardHandsOverItsDigits) {
    // The keyboard page is placed above the soft keyboard, so this height comes back as its bottom
    // of 200pt.
    input::SoftKeyboard::GetInstance().setHeight(200);
    const auto done = [this](const std::string& text) {
        calls.push_back(text);
        PresetKeyboard::hideKeyboard();
    };
    PresetKeyboard::initNumericKeyboard("1", done, 500);
    // A request made while a keyboard is open is ignored, so dropped neither replaces the page nor
    // reaches the handler.
    PresetKeyboard::initKeyboard("dropped", done);
    EXPECT_EQ(screen.documents(), Texts{"keyboard_number_input.rml"});
    EXPECT_EQ(screen.document("keyboard_number_input.rml")->GetProperty("bottom"), "200pt");
    // Starting from 1, the x is refused because it is no digit, 2 makes 12 and 3 makes 123. The 4
    // would make 1234, over the limit of 500, so it is refused too.
    for (const char* typed : {"x", "2", "34"})
        screen.type("kb_input", typed);
    screen.tap("kb_done");
    EXPECT_EQ(calls, Texts{"123"});
    EXPECT_EQ(screen.documents(), Texts{});

    PresetKeyboard::initKeyboard("next", done);
    EXPECT_EQ(screen.text("kb_input"), "next");
    // Cancelling closes the soft keyboard without calling the handler, so the count stays at one.
    screen.tap("kb_cancel");
    EXPECT_EQ(calls.size(), 1u);
    EXPECT_FALSE(input::SoftKeyboard::GetInstance().isActive());
    // Ends the test with a keyboard still showing, so the teardown has to cope with one.
    PresetKeyboard::initKeyboard("left open at the end", done);
}

TEST_F(ControlsTest, AButtonRowComesWithItsOwnInputsKeyboard) {
    writePage("row.rml");
    std::vector<bool> okay;
    Documents::Register("row.rml", [&okay](DocumentController& page) {
        // The page offers this function to the row, which can call it only once the page is open.
        page.publish("setOkayStatus", [&okay](bool enabled) { okay.push_back(enabled); });
    });
    const auto row = make<KeyboardWithButtons>("row.rml", Value(), "name", KeyboardType::Modal);
    auto& keyboard = input::SoftKeyboard::GetInstance();
    // The row belongs to the input called name. A keyboard opened for another input is logged as a
    // mismatch and does not open the row.
    keyboard.show("other");
    EXPECT_TRUE(client.logged("Element Id mismatch!"));
    EXPECT_FALSE(row->control());
    // Set before the page exists, so the status is held back and delivered when the row opens.
    // That is why okay starts with false, ahead of the true set later.
    row->setOkayStatus(false);
    EXPECT_TRUE(okay.empty());
    keyboard.show("name");
    EXPECT_TRUE(row->control());
    row->setOkayStatus(true);
    EXPECT_EQ(okay, (std::vector{false, true}));
    keyboard.hide();
    EXPECT_FALSE(screen.isOpen("row.rml"));
    // The row opens again with the keyboard, but the held status is not sent a second time.
    keyboard.show("name");
    // If the page is closed directly instead of through the keyboard, the row gives up control,
    // and a later keyboard does not bring it back.
    screen.document("row.rml")->Close();
    keyboard.show("name");
    EXPECT_FALSE(row->control());
    EXPECT_EQ(okay.size(), 2u);
}

TEST_F(ControlsTest, AFrameDoesNotScrollWhileTheKeyboardIsUp) {
    // The content is 700px taller than the frame, so a drag would scroll it if the helper did not
    // prevent that.
    screen.openMarkup("<div id='frame' style='height: 200px; overflow-y: auto'><div style='height: 900px'/></div>");
    const ScrollFrameKeyboardHelper helper(screen.find("frame"));
    input::SoftKeyboard::GetInstance().show("field");
    screen.drag("frame", {0, -50});
    EXPECT_EQ(screen.find("frame")->GetScrollTop(), 0);
    input::SoftKeyboard::GetInstance().hide();
    screen.drag("frame", {0, -50});
    EXPECT_GT(screen.find("frame")->GetScrollTop(), 0);
}

TEST_F(ControlsTest, KeyboardNoticesReachTheirHandlersByPlatform) {
    namespace Keys = ApplicationKeyboardEventsHelper;
    const std::string_view names[] = {Keys::KEYBOARD_ACTIVATED, Keys::KEYBOARD_DOCKED, Keys::KEYBOARD_DEACTIVATED,
                                      Keys::KEYBOARD_UNDOCKED, Keys::KEYBOARD_FRAME_WILL_CHANGE};
    const auto heard = [this](std::string label) {
        return [this, label](const Notification& notice) { calls.push_back(label + ":" + notice.name); };
    };
    // On Android, undocking counts as down and frame changes are not heard. On iOS it is the other
    // way round: undocking is not heard and frame changes go to the frame handler. With a single
    // handler on iOS, that handler receives all the notices the three would have shared.
    const struct {
        platform::DeviceFamily family;
        bool oneHandler;
        Texts expected;
    } cases[] = {
        {platform::DeviceFamily::Android,
         false,
         {"up:keyboard_activated", "up:keyboard_docked", "down:keyboard_deactivated", "down:keyboard_undocked"}},
        {platform::DeviceFamily::IOS,
         false,
         {"up:keyboard_activated", "up:keyboard_docked", "down:keyboard_deactivated",
          "frame:keyboard_frame_will_change"}},
        {platform::DeviceFamily::IOS,
         true,
         {"up:keyboard_activated", "up:keyboard_docked", "up:keyboard_deactivated", "up:keyboard_frame_will_change"}},
    };
    for (const auto& [family, oneHandler, expected] : cases) {
        // The platform must be set before subscribing, because it decides which notices are
        // listened for.
        platform::Device::GetInstance().setDescription(platform::DeviceDescription::Sample(family));
        calls.clear();
        Connections subscription =
            oneHandler ? Keys::Subscribe(heard("up")) : Keys::Subscribe(heard("up"), heard("down"), heard("frame"));
        for (const std::string_view name : names)
            ZRNotificationCenter::GetInstance().post(name);
        EXPECT_EQ(calls, expected);
        Keys::Unsubscribe(subscription);
        // Posted after unsubscribing, so the count must not grow.
        ZRNotificationCenter::GetInstance().post(Keys::KEYBOARD_ACTIVATED);
        EXPECT_EQ(calls.size(), expected.size());
    }
}

TEST_F(ControlsTest, ARadioChangeCanBeRefused) {
    const auto page = screen.openMarkup("<div id='a'/><div id='b'/><div id='c'/>");
    const RadioGroup::Callbacks callbacks = {
        .onChange = [](const std::string& id) { return id != "c"; },
        .onSelect = [this](rml::Element& element) { calls.push_back("+" + element.GetId()); },
        .onDeselect = [this](rml::Element& element) { calls.push_back("-" + element.GetId()); },
    };
    const auto group = make<RadioGroup>(*page, Texts{"a", "b", "c", "none"}, callbacks);
    // The first id, a, starts out selected without a callback, so tapping it does nothing. Tapping
    // b selects b and then deselects a. Tapping c is refused, which only deselects c again.
    for (const char* id : {"a", "b", "c"})
        screen.tap(id);
    // The id none has no element in the page. Selecting it runs no callback.
    group->select("none");
    EXPECT_EQ(calls, (Texts{"+b", "-a", "-c"}));
    // A selection made from code is not subject to the refusal that a tap on c met.
    group->select("c");
    EXPECT_EQ(group->getSelectedId(), "c");
}

TEST_F(ControlsTest, TabsReportTheirIndex) {
    screen.openMarkup("<div id='bar'><div id='row'/></div>");
    std::vector<int> chosen;
    const std::vector<TabBarClass::Entry> entries(3, {"btn_ok", "icon_info.svg"});
    // Building the bar already chooses the first tab, so 0 is reported before any tap.
    const auto tabs = make<TabBarClass>(*screen.find("bar"), entries, [&](int index) { chosen.push_back(index); });
    const auto row = screen.find("row");
    screen.tap(row->GetChild(2));
    EXPECT_EQ(chosen, (std::vector{0, 2}));
    EXPECT_EQ(row->GetChild(0)->GetClassNames(), "tab toggle_off");
    EXPECT_EQ(row->GetChild(2)->GetChild(1)->GetClassNames(), "tab_text_on");
    // Three tabs share the full width equally, 100 divided by 3.
    EXPECT_EQ(row->GetChild(2)->GetProperty("width"), "33.333333333333%");
}

TEST_F(ControlsTest, ADocumentFollowsItsHandle) {
    writePage("float.rml", "style='position: absolute; left: 50px; top: 60px; width: 40px; height: 40px'",
              "<div id='grip' style='height: 40px'/>");
    const auto page = screen.open("float.rml");
    // Only a weak reference is held here. The object stays alive while its page is open, and must
    // be released once the page has closed.
    const Weak<FloatingDoc> floating = make<FloatingDoc>(screen.find("grip"));
    // The page moves by exactly the drag: 50 plus 30 is 80, and 60 minus 10 is 50.
    screen.drag("grip", {30, -10});
    EXPECT_EQ(page->GetAbsoluteOffset(), PointF(80, 50));
    page->Close();
    client.frames(2);
    EXPECT_TRUE(floating.expired());
}

TEST_F(ControlsTest, ADragStartsOnTheHandlesEdgeAndIsKnownUntilTheNextTurn) {
    writePage("float.rml",
              "style='position: absolute; left: 50px; top: 60px; width: 100px; height: 40px; background-color: #000'",
              "<div id='grip' style='width: 40px; height: 40px'/>");
    const auto page = screen.open("float.rml");
    const auto floating = make<FloatingDoc>(screen.find("grip"));
    // Sampled inside the mouseup listener, because the moved flag is cleared by the time the next
    // frame has run.
    std::vector<bool> movedOnRelease;
    const Connection release =
        page->AddEventListener("mouseup", [&](rml::Event&) { movedOnRelease.push_back(floating->mouse_moved()); });
    input::Input& input = input::Input::GetInstance();
    // The handle starts at 50 and is 40 wide, so 90 is its last position that grabs and 91 is just
    // outside. The page is 100 wide, so both releases still land on it and are recorded as not
    // moved.
    for (const auto& [x, grabbed] : {std::pair(90.0, true), {91.0, false}}) {
        input.touchDown({x, 70});
        client.frame();
        EXPECT_EQ(floating->mouse_downing(), grabbed) << x;
        input.touchUp({x, 70});
        client.frame();
    }
    input.touchDown({60, 70});
    input.touchMove({75, 70});
    client.frame();
    input.touchUp({75, 70});
    client.frame();
    EXPECT_EQ(movedOnRelease, (std::vector{false, false, true}));
    EXPECT_FALSE(floating->mouse_moved());
    EXPECT_FALSE(floating->mouse_downing());

    // A release where no document lies is not heard, and the next press elsewhere must not drag the document along.
    input.touchDown({80, 70});
    input.touchMove({300, 70});
    input.touchUp({300, 70});
    client.frame();
    // Read after the lost release, so only movement caused by the second press can make the final
    // comparison fail.
    const PointF stoodAt = page->GetAbsoluteOffset();
    input.touchDown({130, 70});
    input.touchMove({140, 90});
    input.touchUp({140, 90});
    client.frame();
    EXPECT_FALSE(floating->mouse_downing());
    EXPECT_EQ(page->GetAbsoluteOffset(), stoodAt);
}

TEST_F(ControlsTest, BarsDrawTheirProgress) {
    screen.openMarkup("<component id='grid' src='grid_progress_bar'/><component id='bar' src='bar'/>");
    GridProgressBar grid(screen.find("grid"));
    // A full bar highlights its cells.
    grid.render({.current = 5, .total = 5});
    EXPECT_TRUE(screen.hasClass("grid_1", "highlighted"));
    // With fewer steps the fifth cell is removed. Cell 2 is the current one and cell 3 is still
    // plain. A cell is an equal share less one percent, so 100 / 4 - 1 gives 24%, and the overlay
    // covers 2 of 4, or 50%.
    grid.render({.current = 2, .total = 4});
    EXPECT_FALSE(screen.find("grid_5"));
    EXPECT_EQ(screen.find("grid_2")->GetClassNames(), "unit_block_bg unit_block_progressing");
    EXPECT_EQ(screen.find("grid_3")->GetClassNames(), "unit_block_bg");
    EXPECT_EQ(screen.find("grid_3")->GetProperty("width"), "24%");
    EXPECT_EQ(screen.find("overlay")->GetProperty("width"), "50%");

    client.expectLog("Invalid input id(nil) or layer(broken)");
    // The broken layer has no id, so it is logged and left out, while ratio still renders.
    LayeredProgressBarView layered(screen.find("bar"), {{"ratio", {{"id", "bar_label"}}}, {"broken", Value::map()}});
    layered.render({{"ratio", {{"text", "1/2"}}}});
    EXPECT_EQ(layered.getElementByLayerName("ratio")->GetInnerText(), "1/2");
}

TEST_F(ControlsTest, GridCellsAreKeptAndHiddenAndTheLoadingBarStopsAtTheEnd) {
    screen.openMarkup("<component id='grid' src='grid_progress_bar'/><div id='sync'><div id='loading_bar'/></div>"
                      "<div id='bare'/>");
    GridProgressBar grid(screen.find("grid"));
    grid.render({.current = 1, .total = 3});
    // Held across the next render to show that growing from 3 to 5 cells keeps the existing
    // elements instead of building them anew.
    const Ref<rml::Element> third = screen.find("grid_3");
    grid.render({.current = 1, .total = 5});
    EXPECT_EQ(screen.find("grid_3"), third);
    EXPECT_EQ(screen.find("grid_5")->GetProperty("width"), "19%");
    // Invisible cells stay in the document with a class that hides them, and the overlay is hidden
    // as well.
    grid.render({.invisible = true, .current = 5, .total = 5});
    for (const char* id : {"grid_1", "grid_5"})
        EXPECT_EQ(screen.find(id)->GetClassNames(), "unit_block_bg invisible") << id;
    EXPECT_TRUE(screen.hasClass("overlay", "hide"));
    // Empty parameters remove the cells but bring the overlay back, at 0% even though there are no
    // steps to divide by.
    grid.render({});
    EXPECT_EQ(screen.find("content")->GetNumChildren(), 0u);
    EXPECT_FALSE(screen.hasClass("overlay", "hide"));
    EXPECT_EQ(screen.find("overlay")->GetProperty("width"), "0%");

    const SyncProgressBar bar(screen.find("sync"));
    // Values above 100 are cut to 100, while a negative value is passed on as it is.
    for (const auto& [percent, width] : {std::pair(42.5, "42.5%"), {150, "100%"}, {-5, "-5%"}}) {
        bar.setProgress(percent);
        EXPECT_EQ(screen.find("loading_bar")->GetProperty("width"), width);
    }
    bar.reset();
    EXPECT_EQ(screen.find("loading_bar")->GetProperty("width"), "0%");
    // An element without a loading_bar inside is left alone, and none is added.
    SyncProgressBar(screen.find("bare")).setProgress(50);
    EXPECT_EQ(screen.find("bare")->GetNumChildren(), 0u);
}

TEST_F(ControlsTest, ASlidersMinimumIsNeverAboveOne) {
    // A minimum of 3 given alone raises the maximum to 3, but the minimum itself becomes 1, as
    // does the default. A maximum of 0 brings the other two down to 0.
    const Slider fromMinimum({.min = 3}), empty({.max = 0});
    EXPECT_EQ(std::tuple(fromMinimum.getMax(), fromMinimum.min, fromMinimum.default_), std::tuple(3, 1, 1));
    EXPECT_EQ(std::tuple(empty.max, empty.getMin(), empty.default_), std::tuple(0, 0, 0));
    EXPECT_EQ(Slider::GetStep(2.5e8), 2);
    // A negative input still gives a step of 1.
    EXPECT_EQ(Slider::GetStep(-5), 1);
}

TEST_F(ControlsTest, ServerTextCannotBringTags) {
    // Tags in the content are escaped, the colour name becomes a class, and the margin that is not
    // a number leaves no trace in the result.
    EXPECT_EQ(AttributedText::Format({{"CONTENT", "<img/>"}, {"FG_COLOR", "purple_text"}, {"MG_LEFT", "?"}}).str(),
              "<val class='attributed_text purple_text'>&lt;img/&gt;</val>");
    // Three cases: an entry holding a text key is localized with its parameters escaped, an entry
    // that mentions the marker but cannot be parsed becomes empty, and one without the marker is
    // returned untouched as plain text.
    const Value payload = AttributedText::UnpackPayload({
        {"keyed", R"({"ATTRIBUTED_TEXT": {"KEY": "error_network_failure_client", "DICT": {"code": "<b>"}}})"},
        {"broken", "ATTRIBUTED_TEXT"},
        {"plain", "<b>"},
    });
    EXPECT_TRUE(Markup::fromValue(payload["keyed"_k]).str().ends_with("(Code &lt;b&gt;)</val>"));
    EXPECT_TRUE(Markup::fromValue(payload["broken"_k]).empty());
    EXPECT_EQ(payload["plain"_k].text(), "<b>");
}

TEST_F(ControlsTest, ACustomTextFallsBackToItsKey) {
    EXPECT_EQ(CustomText::GetCustomText("btn", "yes"), "Yes");
    // There is no winter variant of this key, so the key itself is returned.
    EXPECT_EQ(CustomText::GetCustomTextKey("btn_yes", "winter"), "btn_yes");
}

TEST_F(ControlsTest, ADisabledElementShowsNeitherState) {
    screen.openMarkup("<div id='enabled'/><div id='disabled'/>");
    for (const std::string id : {"enabled", "disabled"}) {
        // Starts collapsed, so one toggle opens it and returns false. The disabled section also
        // changes its state, but shows the off class in place of shut or open.
        CollapsibleElement section(screen.find(id), {true, "shut", "open", id == "disabled", "off"});
        EXPECT_FALSE(section.toggleCollapse());
        EXPECT_EQ(screen.find(id)->GetClassNames(), id == "enabled" ? "open" : "off");
    }
}

TEST_F(ControlsTest, TheDropdownIsBoundOnce) {
    // An empty declaration is enough, because only the identity of the model and the document's
    // data are checked.
    MVCView::Register("dropdown_nav", [] { return ViewDeclaration(); });
    const auto document = screen.openMarkup("<div/>");
    const Ref<ViewModel> first = DropdownNav::Bind(document, "first");
    ASSERT_TRUE(first);
    // A second bind on the same document returns the existing model, and the recorded parent view
    // name stays first.
    EXPECT_EQ(DropdownNav::Bind(document, "second"), first);
    EXPECT_EQ(document->GetData()["metrics"_k]["parent_view_name"_k].text(), "first");
}

} // namespace
} // namespace veldrane
