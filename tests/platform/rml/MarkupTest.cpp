/*
 * Loads small documents and checks what becomes of them: the element tree, translated text,
 * expanded components, cascaded styles, reported errors and the order of life cycle calls. Several
 * tests write files into the client and load them by name, so a file has to be written before the
 * load or the component that reads it. Where an error is wanted, expectLog names part of the
 * message ahead of the call that logs it. Elements are then looked up by id and asked for their
 * text, markup or properties.
 */
#include "DocumentFixture.h"
#include "platform/device/TranslationEngine.h"
#include "platform/rml/Hooks.h"
#include "platform/rml/StyleSheet.h"

namespace veldrane::rml {
namespace {

using testing::ElementsAre;
using MarkupTest = DocumentFixture;

TEST_F(MarkupTest, TreeOperationsStepOverTextAndFindRepeatedIdsWithinASubtree) {
    // The first paragraph holds four nodes, text, b, text and i, yet counts two children, and
    // stepping back from the i lands on the b over the text between them. The id x is repeated on
    // purpose: a search from the document finds the first one, a search from the second paragraph
    // finds its own.
    load("<p id='one'>a <b id='x'>1</b> b <i/></p> <p id='two'><b id='x' style='top:4px'>2 &amp; 3</b></p>");
    const Ref<Element> one = byId("one"), two = byId("two");
    EXPECT_EQ(one->GetNumChildren(), 2u);
    EXPECT_EQ(one->GetNextSibling(), two);
    EXPECT_EQ(one->GetLastChild()->GetPreviousSibling(), byId("x"));
    EXPECT_EQ(two->GetElementById("x")->GetInnerText(), "2 & 3");
    EXPECT_EQ(two->GetInnerRML().str(), R"(<b id="x" style="top:4px">2 &amp; 3</b>)");

    two->GetFirstChild()->SetProperty("left", 7);
    const Ref<Element> copy = two->Clone();
    // Child 1 is the i, since text is not counted. The copy lands behind the text " b ", so the
    // inner text reads "a 1 b " followed by "2 & 3". The copy also carries the left value that was
    // set by code and not by markup.
    one->InsertBefore(copy, one->GetChild(1));
    EXPECT_EQ(one->GetInnerText(), "a 1 b 2 & 3");
    EXPECT_EQ(copy->GetFirstChild()->GetNumberProperty("left"), 7);

    client.expectLog("would hold itself");
    // The copy now sits inside the first paragraph, so taking that paragraph as a child would
    // close a ring in the tree. The call is refused with a log line and an empty result.
    EXPECT_FALSE(copy->AppendChild(one));
    // The space before the i does not count as the first node: the fragment is the first element.
    // Empty markup has no element to give, so the result is empty.
    EXPECT_EQ(document->CreateFragmentFromRML(markup(" <i/><b/>"), true)->GetTagName(), "i");
    EXPECT_FALSE(document->CreateFragmentFromRML({}, true));
}

TEST_F(MarkupTest, BareTextIsATranslationKeyUnlessMarkedOtherwise) {
    // The translation holds markup itself, which must be parsed into a real b and not shown as
    // text. The key is found without the spaces around it, and those spaces are put back around
    // the translation.
    platform::TranslationEngine::GetInstance().setText("hello", "Hi <b>there</b>");
    load("<p id='a'> hello </p><val id='b'>hello</val><p donttranslate=''><i id='c'>hello</i></p>");
    EXPECT_EQ(byId("a")->GetInnerRML().str(), " Hi <b>there</b> ");
    EXPECT_EQ(byId("b")->GetInnerText(), "hello");
    // The mark on the outer paragraph reaches its descendants, and still holds for markup that is
    // set later. SetInnerText below takes its string literally, so there the key itself is shown.
    byId("c")->SetInnerRML(markup("<u>hello</u>"));
    EXPECT_EQ(byId("c")->GetInnerText(), "hello");
    byId("a")->SetInnerText("hello");
    EXPECT_EQ(byId("a")->GetInnerText(), "hello");
}

TEST_F(MarkupTest, ComponentsTakeNestedDataIntoTheirSlots) {
    // A component with the source "button" is read from c_button.rml. Its elements are matched to
    // the data by their name attribute.
    client.writeContent("c_button.rml", "<rml><head><style>.btn{top:1px;left:1px}</style></head><body>\n"
                                        "<div name='button' class='btn' control='Button'><p name='text'>OK</p></div>\n"
                                        "</body></rml>");
    // The data named button gives its id and class to the component's div, and the data named text
    // fills the p inside. The inner component has the same source but comes with the data, not
    // from the component's own file, so it does not count as including itself.
    load("<component id='c' src='button' item='it.uid'><data name='button' id='go' class='gold'>"
         "<data name='text' id='label'><component src='button'/></data></data></component>",
         ".btn{top:2px}");
    EXPECT_EQ(byId("c")->GetAttribute("data-src"), "button");
    EXPECT_EQ(byId("c")->GetFirstChild(), byId("go"));
    // Classes are joined, the component's first, while the id is simply taken over.
    EXPECT_EQ(byId("go")->GetClassNames(), "btn gold");
    EXPECT_EQ(byId("label")->GetFirstChild()->GetInnerText(), "OK");
    // Both sheets address .btn with equal weight. The document's top of 2px wins over the
    // component's 1px, and left, which the document does not set, stays at the component's 1px.
    EXPECT_EQ(byId("go")->GetProperty("top") + byId("go")->GetProperty("left"), "2px1px");

    // Reading the expanded markup back must give the same markup again, so a component that is
    // already expanded must not be expanded a second time.
    const Markup expanded = document->GetInnerRML();
    document->SetInnerRML(expanded);
    EXPECT_EQ(document->GetInnerRML(), expanded);
}

TEST_F(MarkupTest, RefusesBadMarkupWithFileAndLine) {
    // Builds one body around 99,999 nested paragraphs and closes them all, so that depth is the
    // only fault. Adding to the moved string reuses its buffer; a plain sum would copy the whole
    // text in each round.
    std::string deep;
    for (int i = 0; i < 100'000; ++i)
        deep = i == 0 ? "<body>" : std::move(deep) + "<p>";
    for (int i = 1; i < 100'000; ++i)
        deep += "</p>";
    // The component stands on the second line of its own file, and the message must name that file
    // and line, not the document that started the loading.
    client.writeContent("c_loop.rml", "<p>\n<component src='loop'/></p>");
    const std::pair<std::string, std::string> cases[] = {
        {"<body>\n<p>\n</div></body>", "bad.rml:3: malformed markup"},
        {"<p/>", "bad.rml:1: the document has no body"},
        {deep + "</body>", "bad.rml:1: markup is nested too deeply"},
        {"<body><component src='loop'/></body>", "c_loop.rml:2: the component 'loop' includes itself"},
    };
    for (const auto& [text, message] : cases) {
        client.writeContent("bad.rml", text);
        client.expectLog(message);
        EXPECT_FALSE(context->LoadDocument("bad.rml")) << message;
    }
    // A refused document must leave nothing behind in the context.
    EXPECT_EQ(context->GetNumDocuments(), 0u);

    load("<p id='p'>kept</p>");
    client.expectLog("inner markup:1");
    // Markup is checked before the old children go, so a failed call leaves "kept" in place.
    EXPECT_FALSE(byId("p")->SetInnerRML(markup("<b>")));
    EXPECT_EQ(byId("p")->GetInnerText(), "kept");
}

TEST_F(MarkupTest, CascadesBySpecificityOrderAndInheritance) {
    // Each property settles one rule. Top: the id beats two classes and a tag. Left: the style
    // attribute beats the id. Bottom: an important rule beats even a value set by code. Width: of
    // two equal selectors the later wins. Height: important is read with a space and in capitals,
    // and beats the id.
    load("<div class='box'><p id='a' class='x' style='left:9px'><b id='b'/></p></div>",
         "#a{top:1px;left:1px} .box > p.x{top:2px;right:2px} p{bottom:1px!important} .x{width:1px} .x{width:2px}"
         ".box > b{top:5px} .box{color:#123;font-size:20px;custom-thing:on 3} .on b{font-size:50%}"
         ".x{height:4px ! IMPORTANT} #a{height:9px}");
    const Ref<Element> a = byId("a"), b = byId("b");
    a->SetProperty("bottom", "8px");
    for (const auto& [name, value] : {std::pair{"top", "1px"},
                                      {"left", "9px"},
                                      {"right", "2px"},
                                      {"bottom", "1px"},
                                      {"width", "2px"},
                                      {"height", "4px"}})
        EXPECT_EQ(a->GetProperty(name), value) << name;
    // The b is a grandchild of the box, so the child selector must not reach it.
    EXPECT_EQ(b->GetProperty("top"), "auto");
    EXPECT_EQ(b->GetProperty("color"), "#123");
    EXPECT_FALSE(b->HasLocalProperty("color"));
    EXPECT_EQ(a->GetParentNode()->GetProperty("custom-thing"), "on 3");

    const double wide = b->GetStringWidth("m");
    // The class goes on the parent, yet the b must be styled anew: 50% of the inherited 20px makes
    // 10px, and the text half as wide.
    a->AddClass("on");
    EXPECT_NEAR(b->GetStringWidth("m"), wide / 2, 0.01);
    // A merged sheet counts as later than those before it, so its equal selector turns the width
    // from 2px to 3px.
    document->MergeStyleSheet(StyleSheet::FromText(".x{width:3px;scroll:vertical}"));
    EXPECT_EQ(a->GetClientWidth(), 3);
    EXPECT_EQ(a->GetNumberProperty("scroll-mode"), 2);
}

TEST_F(MarkupTest, SkipsBadStyleWithFileAndLine) {
    client.writeContent("s.rcss",
                        "/* a\nb */ p{top:1px;\nleft:wide;right:2px}\np[x]{top:9px}\np{bottom:3px}\np{top:9px");
    client.writeContent("d.rml",
                        "<rml><head><link href='s.rcss'/></head><body>\n<p id='p' style='oops'/></body></rml>");
    for (const char* message : {"s.rcss:3: malformed declaration", "s.rcss:4: malformed selector", "s.rcss:6: unclosed",
                                "d.rml:2: malformed declaration"})
        client.expectLog(message);
    document = context->LoadDocument("d.rml");
    const Ref<Element> p = byId("p");
    EXPECT_EQ(p->GetProperty("top") + p->GetProperty("left") + p->GetProperty("right") + p->GetProperty("bottom"),
              "1pxauto2px3px");
}

/// Notes what a document asks of its scripts.
struct NotingHost final : ScriptHost {
    void documentCreated(Document& document) override { notes.push_back("created " + document.GetData()["n"].text()); }
    // Handlers are noted by their source text and not run, which makes the order of calls easy to
    // compare.
    void runHandler(Element&, const std::string& source, Event&) override { notes.push_back(source); }

    std::vector<std::string> notes;
};

TEST_F(MarkupTest, ADocumentGoesThroughItsLifeCycle) {
    // The host has to be in place before the load, because documentCreated is called during it.
    auto& host = Runtime::install<ScriptHost, NotingHost>();
    client.writeContent("d.rml", "<body onload='a' onshow='b' onhide='c' onunload='d'><p id='p'/></body>");
    ASSERT_TRUE(context->LoadDocumentToCache("d.rml"));
    // The file changes after caching to something without a body, so the load below succeeds only
    // if it uses the cached copy.
    client.writeContent("d.rml", "<changed/>");
    // Ids to search for come with the data; "none" matches no element and is left out of the
    // result.
    document = context->LoadDocument("d.rml", {{"n", 1}, {"id_search", Value::list({"p", "none"})}});
    EXPECT_THAT(document->GetSearchedElements(), ElementsAre(testing::Pair("p", byId("p"))));
    EXPECT_EQ(context->GetDocument("d"), document);

    const Connection listener = document->AddUnloadListener([&] { EXPECT_FALSE(document->IsUnloaded()); });
    // Three ways in which a document can hold itself: through its scope, through a field of an
    // element that was not put into the tree, and through a handler's capture. Unloading has to
    // break them all, or the weak reference below would stay alive.
    document->GetScope().set("self", document);
    document->CreateElement("p")->setField("owner", document);
    byId("p")->BindEvent("click", [held = document](Event&) {});
    document->Show();
    document->Hide();
    document->Close();
    // A second close must do nothing: "d" is noted once.
    document->Close();
    EXPECT_THAT(host.notes, ElementsAre("created 1", "a", "b", "c", "d"));

    // Takes away the test's own reference, so nothing but the rings above could keep the document
    // past the next frame.
    const Weak<Document> weak = std::exchange(document, nullptr);
    client.frame();
    EXPECT_TRUE(weak.expired());
}

TEST_F(MarkupTest, PersistentDocumentsFollowToTheNextContext) {
    const Ref<Document> staying = load("", "", "persistent=''"), going = load("");
    const Ref<Context> next = make<Context>();
    // Unloading spares the persistent document, which the next context then takes over, leaving
    // the old one empty.
    context->UnloadAllDocuments();
    next->AdoptPersistentDocuments(*context);
    EXPECT_TRUE(going->IsUnloaded());
    EXPECT_EQ(staying->GetContext(), next);
    EXPECT_EQ(context->GetNumDocuments(), 0u);
}

TEST_F(MarkupTest, AFrameShowsAnotherDocumentButNeverItself) {
    // The inner document frames itself; that second level is refused and logged, while the first
    // is shown.
    client.writeContent("inner.rml", "<body><p id='in' style='height:50%'/><iframe src='inner.rml'/></body>");
    client.expectLog("includes itself");
    load("<iframe id='f' src='inner.rml' style='margin:10px;height:100px'/>");
    const Ref<Element> in = document->GetChildByIdPath({"f", "in"});
    // The margins of 10 leave 300 of the width, and 50% of the frame's height of 100 gives 50.
    EXPECT_EQ(in->GetRenderedBounds(), RectF(10, 10, 300, 50));
    EXPECT_FALSE(byId("f")->LoadDocument("inner.rml"));

    watch(in, {"click"});
    watch(document, {"unload"});
    touch.tap({20, 20});
    // Held here because clearing the source takes the document out of the frame, and it must still
    // be asked whether it was unloaded.
    const Ref<Document> content = byId("f")->GetContentDocument();
    byId("f")->SetAttribute("src", "");
    EXPECT_TRUE(content->IsUnloaded());
    // The framed document's unload must not show up as one of the outer document, which is watched
    // for it.
    EXPECT_THAT(events, ElementsAre("in:click"));
}

} // namespace
} // namespace veldrane::rml
