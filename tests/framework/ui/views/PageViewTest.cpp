/*
 * Opens views by name in the ways PageView offers, as a modal, a plain document, a pushed page or
 * an iframe, and checks which lifecycle callbacks run, in what order, and what is released at the
 * end. The fixture registers a small view and writes its document before any test loads it. That
 * view logs its own callbacks, while handlers attached from outside write to the fixture's list,
 * so the two orders are checked separately. Further tests cover requests of a closed view,
 * ready-made views and the choice of image elements.
 */
#include "framework/ui/views/PageView.h"

#include "ViewFixture.h"
#include "framework/engine/audio/AudioEventsInfo.h"
#include "framework/net/NetRequest.h"
#include "framework/scene/navigation/UINavScene.h"
#include "framework/ui/views/ImageXMLUtil.h"
#include "framework/ui/views/View.h"
#include "framework/ui/widgets/Popup.h"
#include "platform/app/ZRNotificationCenter.h"
#include "support/ScriptedServer.h"

namespace veldrane {
namespace {

// Logs its lifecycle callbacks in order, so that a test can compare the whole sequence. onInit is
// not logged: it attaches the click handler, which logs the click itself.
class Greeting final : public View {
public:
    static ViewDeclaration Elements() {
        return {
            {"title", MVC::TEXT},
            {"icon", MVC::IMAGE},
            {"ok"},
        };
    }

    // Separate from the fixture's list of the same name. A test that holds the view can still read
    // it after the page has closed.
    Calls calls;

private:
    void onInit() override {
        child("ok").onClick([this] {
            // The handler carries on after closing its own page, so the model and its children
            // must stay alive until it returns. This is also why clicked comes after unload in the
            // expected lists.
            close();
            child("title").setText("still safe");
            calls.emplace_back("clicked");
        });
    }
    void onBind() override { calls.emplace_back("bind"); }
    void onLoad(const Value& params) override {
        calls.emplace_back("load");
        child("title").setText(params["title"]);
        child("icon").setSrc("icon_check.svg");
    }
    void onShow() override { calls.emplace_back("show"); }
    void onUnbind() override { calls.emplace_back("unbind"); }
    void onUnload() override { calls.emplace_back("unload"); }
};

class PageViewTest : public ViewFixture {
protected:
    PageViewTest() {
        MVCView::Register<Greeting>("greeting");
        // The view is registered as greeting, and its document has the prefix v_ and the ending
        // .rml. Both names must keep matching, or loading by the short name would not find the
        // content.
        client.writeContent("v_greeting.rml",
                            "<rml><head><link type='text/rcss' href='theme.rcss'/></head><body>"
                            "<div id='title'/><img id='icon'/><div id='ok' class='button'/></body></rml>");
    }
};

TEST_F(PageViewTest, AModalThatClosesItselfFromAClickIsFreed) {
    model = PageView::LoadModal("greeting", {{"title", "btn_confirm"}});
    client.frame();
    EXPECT_EQ(screen.text("title"), "Confirm");
    EXPECT_EQ(element("icon").GetAttribute("src"), "icon_check.svg");
    EXPECT_EQ(PageView::GetPopup("greeting"), model);
    model->onClose = [&] { calls.emplace_back("onClose"); };
    // The handler holds a reference to the very model that stores it. Unless the model drops its
    // handlers on unloading, this cycle keeps it alive and the expiry check below fails.
    model->on<UnloadEvent>([&, cycle = model] { calls.emplace_back("opener"); });

    // The view is held to read its log afterwards, and that must not keep the model, the button or
    // the body alive. Those are watched through weak references.
    const Ref<Greeting> view = model->view<Greeting>();
    const Weak<ViewModel> root = model, button = &child("ok");
    const Weak<rml::Element> body = model->getImpl();
    // The fixture's own reference has to go before the tap, or the model could not expire.
    model.reset();
    screen.tap("ok");
    client.frame();
    EXPECT_EQ(view->calls, (Calls{"bind", "load", "show", "unbind", "unload", "clicked"}));
    // onClose runs before the handlers of the unload event.
    EXPECT_EQ(calls, (Calls{"onClose", "opener"}));
    EXPECT_TRUE(root.expired() && button.expired() && body.expired());
    EXPECT_FALSE(PageView::GetPopup("greeting"));
}

TEST_F(PageViewTest, ARefusedPopupGivesAnUnboundModel) {
    Popup::AddPopupAllowedCondition([] { return false; });
    model = PageView::LoadModal("greeting");
    // The caller gets a model even when the popup is refused, so closing it must work without an
    // element behind it. The view object exists, but none of its callbacks have run.
    model->close();
    EXPECT_FALSE(model->hasImpl());
    EXPECT_EQ(model->view<Greeting>()->calls, Calls{});
}

TEST_F(PageViewTest, APlainDocumentIsAnnouncedAndSurvivesAReload) {
    Connections observing;
    for (const auto name : {PageView::kLoadingNotification, PageView::kClosingNotification}) {
        observing += ZRNotificationCenter::GetInstance().addObserver(
            name, [&](const Notification& note) { calls.push_back(note.name + " " + note.userInfo["name"].text()); });
    }
    model = PageView::Load("greeting");
    const Ref<Greeting> view = model->view<Greeting>();
    // Drops the callbacks of the first load, so that the list shows what the second load event
    // causes: an unbind and a full new bind, load and show, but no unload.
    view->calls.clear();
    model->getImpl()->DispatchEvent("load");
    screen.tap("ok");
    EXPECT_EQ(view->calls, (Calls{"unbind", "bind", "load", "show", "unbind", "unload", "clicked"}));
    // The reload is not announced again: there is one loading and one closing notice, each with
    // the document's file name rather than the view's.
    EXPECT_EQ(calls, (Calls{"pageview.loading v_greeting.rml", "pageview.closing v_greeting.rml"}));
    EXPECT_TRUE(model->isCleanedUp());
}

/// A view bound from its document's own script is bound again on the document's load; whoever opened it still hears
/// its events afterwards, and once it unloads they are gone.
TEST_F(PageViewTest, TheOpenersHandlersOutliveTheDocumentsLoad) {
    model = PageView::Load("greeting");
    model->addEventHandler("greeted", [&](const Value& payload) { calls.push_back(payload.text()); });
    model->getImpl()->DispatchEvent("load");
    model->dispatchEvent("greeted", "after load");
    EXPECT_EQ(calls, Calls{"after load"});
    model->unbind();
    model->dispatchEvent("greeted", "after unbind");
    EXPECT_EQ(calls, Calls{"after load"});
}

TEST_F(PageViewTest, APushedPageHasItsTitleAndPopsOnClose) {
    // The scene that holds the page stack is set up before the first push.
    SceneManager::RegisterManagedScene<UINavScene>();
    SceneManager::GetInstance().initializeManagedScenes();
    PageView::Push("first", "greeting");
    model = PageView::Push("second", "greeting", {{"info_text", "about"}});
    const Ref<UINavScene> stack = UINavScene::GetInstance();
    EXPECT_EQ(callScript(stack->topDocument(), "getTopTitle"), "second");
    EXPECT_EQ(callScript(stack->topDocument(), "getTopInfoText"), "about");
    model->close();
    EXPECT_TRUE(model->isCleanedUp());
    // Two pages were pushed and closing the top one's model removed that one, which leaves the
    // first.
    EXPECT_EQ(stack->getStackSize(), 1);
}

TEST_F(PageViewTest, IframesHoldAViewUntilTheyAreEmptied) {
    show("<iframe id='frame'/>", {{"frame"}});
    const Ref<ViewModel> inner = PageView::LoadIframe("greeting", child("frame"), {{"title", "inside"}});
    EXPECT_EQ(screen.text("title"), "inside");
    // An empty name loads nothing and returns no model, but it empties the frame, which cleans up
    // the view that was in it.
    EXPECT_FALSE(PageView::LoadIframe("", child("frame")));
    EXPECT_TRUE(inner->isCleanedUp());

    const Ref<ViewModel> simple = PageView::LoadSimpleIframe("greeting", child("frame"));
    // The simple form binds the view without loading or showing it, so onLoad never fills in the
    // title. Unbinding then takes the document out of the frame.
    EXPECT_EQ(simple->view<Greeting>()->calls, Calls{"bind"});
    simple->unbind();
    EXPECT_FALSE(element("frame").GetContentDocument());
}

TEST_F(PageViewTest, ARequestOfAClosedViewGetsNoAnswer) {
    model = PageView::Load("greeting");
    const auto ask = [&] {
        model->waitRequest(
            {.controller = "a", .action = "b", .callback = [&](const Value&) { calls.emplace_back("answer"); }});
        // The model counts as busy as soon as the request is waiting, before any answer.
        EXPECT_EQ(model->get("busy"), true);
    };
    ask();
    client.server().next("a/b").answer({});
    client.frame();
    EXPECT_EQ(model->get("busy"), false);
    ask();
    model->close();
    // The server still answers after the close, but the callback must not run, so the list keeps
    // the one answer from the first request.
    client.server().next("a/b").answer({});
    client.frame();
    EXPECT_EQ(calls, Calls{"answer"});
}

TEST_F(PageViewTest, StandardViews) {
    PageView::PopupError("btn_confirm");
    client.frame();
    EXPECT_EQ(screen.text("title"), "Something went wrong");
    EXPECT_EQ(screen.text("content"), "Confirm");
    screen.tap("ok_button");

    const auto play = [&] {
        PageView::PlayModalVideo(
            "intro.mp4", [&](bool skipped) { calls.emplace_back(skipped ? "skipped" : "ended"); },
            [&] { calls.emplace_back("started"); });
        client.advance(1);
    };
    play();
    // Together with the advance inside play() this lets the first video run to its end. The second
    // is tapped after the first advance, so its callback gets true for skipped.
    client.advance(4);
    play();
    screen.tap("player");
    EXPECT_EQ(calls, (Calls{"started", "ended", "started", "skipped"}));

    AudioEventsInfo::GetInstance().show();
    AudioEventsInfo::GetInstance().onNewEvent("boom");
    // A second show() must neither open another document nor lose the event that came in between.
    // The document list also proves that the error popup and both videos are gone.
    AudioEventsInfo::GetInstance().show();
    EXPECT_EQ(screen.text("events"), "boom");
    EXPECT_EQ(screen.documents(), Calls{"v_audio_events_info.rml"});
}

TEST_F(PageViewTest, AnImageTemplateShowsOneOfItsChildren) {
    build("<div id='t'><img id='image_png'/><img id='image_composite'/><img id='image_rtt'/></div>", {});
    // Joins the ids of all images without the hide class, so a result of one id proves that the
    // others are hidden.
    const auto shown = [&] {
        std::string ids;
        for (const Ref<rml::Element>& image : element("t").Children())
            ids += image->IsClassSet("hide") ? "" : image->GetId();
        return ids;
    };
    client.allowLog("frame.xml");
    ImageXMLUtil::SetImage(screen.find("t"), "frame.xml", {.override = {.csprite_y = 3}});
    EXPECT_EQ(shown(), "image_composite");
    EXPECT_EQ(element("image_composite").GetAttribute("csprite-y"), "3");
    // The same file now goes to the plain image, because the composite element is skipped.
    ImageXMLUtil::SetImage(screen.find("t"), "frame.xml", {.skip_elem_comp = true});
    EXPECT_EQ(shown(), "image_png");
    // The expected message is announced before the call that logs it. The mesh has the wrong
    // ending, so no scene comes back, yet the template still switches to its third image.
    client.expectLog("qdpf file instead of tank.dae");
    EXPECT_FALSE(ImageXMLUtil::SetImage(screen.find("t"), "a.png", {}, {.mesh = "tank.dae"}).scene);
    EXPECT_EQ(shown(), "image_rtt");

    // An ending after the last dot is replaced, so a.b.png becomes a.b.qdpf, and a name without a
    // dot gets the ending added. The last case ends in the same letters without a dot and is left
    // as it is.
    for (const auto& [name, expected] : {std::pair("hero", "hero.qdpf"), std::pair("a.b.png", "a.b.qdpf"),
                                         std::pair("hero.qdpf", "hero.qdpf"), std::pair("heroqdpf", "heroqdpf")})
        EXPECT_EQ(ImageXMLUtil::AddPrefabExtension(name), expected);
}

} // namespace
} // namespace veldrane
