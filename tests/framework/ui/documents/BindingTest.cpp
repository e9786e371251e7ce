/*
 * Applies command tables to the elements of an open document and checks both what they show and
 * what they release. A plain value becomes text, "@" keys write attributes, "!" keys run commands,
 * and a list fills an element from its template. Timers, spinners and bars belong to the element
 * they were bound to, so the tests rebind, recycle, remove or close and then advance the clock to
 * see what still fires.
 */
#include "framework/ui/documents/tables/Binding.h"

#include "framework/ui/documents/RocketUtils.h"
#include "support/Screen.h"
#include "support/TestClient.h"

#include <gmock/gmock.h>

namespace veldrane {
namespace {

using testing::ElementsAre;

struct BindingTest : testing::Test {
    TestClient client;
    Screen screen{client};
    Ref<UIDocument> document = screen.openMarkup(
        "<div id='a' class='x y' style='width: 100px; height: 60px'/><div id='b'><div id='inner'/></div>");
    Ref<rml::Element> a = screen.find("a");
};

TEST_F(BindingTest, BindsTextsAttributesAndTemplates) {
    const auto binding = make<Binding>(*document);
    for (const char* line :
         {"Cannot find element with id:gone", "Unknown binding command Dance", "Element does not exist for ID gone"})
        client.expectLog(line);
    binding->bindId("gone", 1);
    // The class text is a list of changes: "x y" gains z, loses x and ignores the unsigned w,
    // leaving "y z". False removes an attribute. The bad entries are logged without stopping the
    // others.
    binding->bindDoc({{"gone", 1}, {"!Dance", 1}, {"inner", 2.5}, {"a", {{"@class", "+z -x w"}, {"@style", false}}}});
    EXPECT_EQ(screen.text("inner"), "2.5");
    EXPECT_EQ(a->GetClassNames(), "y z");
    EXPECT_FALSE(a->HasAttribute("style"));

    // The template markup has two top elements, but one is made per item. A map fills the elements
    // inside by id; a plain value becomes the text.
    document->setField("templates", {{"b", markup("<div><span id='name'/></div><hr/>").toValue()}});
    binding->bindId("b", Value::list({{{"name", "one"}}, "two"}));
    EXPECT_THAT(screen.childTexts("b"), ElementsAre("one", "two"));
}

TEST_F(BindingTest, ReleasesWhatItsCommandsMade) {
    const auto binding = make<Binding>(*document);
    int ends = 0;
    const Value timer{{"!PlainTimer", {{"timeout", 2}, {"onend", Value::function([&] { ++ends; })}}}};
    binding->bindId("inner", timer);
    // The second bind must release the first timer, or `ends` would reach 2.
    binding->bindId("inner", timer);
    client.advance(4);
    EXPECT_EQ(ends, 1);

    binding->bindId("inner", timer);
    // The text replaces the children of `b`, among them `inner`, whose timer must go with it.
    binding->bindId("b", "text");
    binding->bindId("a", {{"!Spinner", Value::map()}});
    EXPECT_TRUE(screen.find(kLoadingSpinnerId));
    binding->bindId("a", timer);
    EXPECT_FALSE(screen.find(kLoadingSpinnerId));
    document->Close();
    client.advance(4);
    EXPECT_EQ(ends, 1);
}

TEST_F(BindingTest, RunsBars) {
    const auto binding = make<Binding>(*document);
    a->SetInnerRML(markup("<div id='fill' class='bar-fill'/><div class='bar-label'/>"));
    binding->bindId("a", {{"!ProgressBar", {{"current", 500}, {"limit", 2000}}}});
    // 500 of 2000 is a quarter of the 100 pixel width.
    EXPECT_EQ(screen.find("fill")->GetOffsetWidth(), 25);
    EXPECT_EQ(screen.text("a"), "500 / 2,000");

    int ends = 0;
    const auto bar = [&](double seconds) {
        const Value opts{{"onEnds", Value::function([&] { ++ends; })}};
        const double now = TestClient::kStartTime;
        return Value{{"!TimeBar", {{"starts", now}, {"ends", now + seconds}, {"opts", opts}}}};
    };
    for (const char* id : {"a", "inner"})
        screen.find(id)->AppendChildFromComponent("time_bar");
    binding->bindId("a", bar(2));
    binding->bindId("inner", bar(2));
    // Recycling stops the bar of `inner`, so only the one in `a` reports its end, and does so
    // once.
    binding->bindId("inner", {{"!Recycle", true}});
    client.advance(4);
    EXPECT_EQ(ends, 1);
}

} // namespace
} // namespace veldrane
