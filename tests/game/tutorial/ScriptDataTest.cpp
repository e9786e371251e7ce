/*
 * Checks lesson sequences written as JSON, from reading the text to the values the finished run
 * gives back. Reading either yields a body that can run or refuses the text with the path of the
 * statement at fault. A run then calls into the "Probe" module, whose functions write to the
 * fixture's members, so a test can see what ran, in which order and with which arguments. A
 * sequence that waits stays suspended until the test calls the callback kept in pending, and
 * results is filled only if the sequence reaches its end.
 */
#include "game/tutorial/scripts/ScriptData.h"

#include "game/tutorial/scripts/TutorialScriptDefinition.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

class ScriptDataTest : public testing::Test {
protected:
    ScriptDataTest() {
        // A module of the kind the game offers the sequences: functions by name.
        TutorialScriptDefinition::RegisterModule(
            "Probe",
            Value{{"note", Value::function([this](Arguments arguments) { trail.push_back(arguments[0].toString()); })},
                  {"pair", Value::function([] { return Value::list({"left", "right"}); })},
                  {"later", Value::function([this](Arguments arguments) {
                       // The sequence's "done" callback is kept instead of called, which leaves
                       // the moment of resuming to the test.
                       pending = arguments[0];
                       // The sequence binds this value to "started" and returns it from its own
                       // callback.
                       return true;
                   })}});
    }

    /// Runs the written sequence outside any tutorial; its results, once it has finished.
    Ref<TutorialScript> run(std::string_view text, ScriptValues arguments = {}) {
        std::string error;
        std::optional<TutorialScript::Body> body = TutorialScriptData::Read(text, error);
        EXPECT_TRUE(body) << error;
        // EXPECT_TRUE reports but does not return, so this check keeps the empty body from being
        // dereferenced. Callers test the reference they get.
        if (!body)
            return nullptr;
        // The body and the arguments are moved into the run. The finish callback copies the
        // values, so they can still be read after the script is gone.
        return TutorialScript::Run(TutorialScript::Kind::Plain,
                                   {.script = std::move(*body),
                                    .no_tutorial = true,
                                    .finish_callback = [this](const ScriptValues& values) { results = values; }},
                                   std::move(arguments));
    }

    TestClient client{{.game = true}};
    // Holds what "note" was given, in the order of the calls.
    std::vector<std::string> trail;
    Value pending;
    // Stays empty until the sequence finishes, which keeps "never finished" apart from "finished
    // with no values".
    std::optional<ScriptValues> results;
};

TEST_F(ScriptDataTest, ASequenceThatDoesNotHoldTogetherIsRefusedWithWhereItFails) {
    // The second text is a part of the message that has to appear, including the path where it
    // names one: steps[0].args[0].do[0] is the first statement of a callback given as the first
    // argument. "9lives" fails because of its leading digit, "$a..b" because of the empty name
    // between its dots.
    const std::pair<const char*, const char*> cases[] = {
        {"{\"steps\": [", "not JSON"},
        {"[]", "a record of"},
        {"{\"steps\": [], \"code\": \"os.exit()\"}", "has no 'code'"},
        {"{\"steps\": [{\"run\": \"x\"}]}", "steps[0]: names none of"},
        {"{\"steps\": [{\"op\": \"talkingHead\", \"call\": \"$x\"}]}", "'op' and 'call' in one statement"},
        {"{\"steps\": [{\"op\": \"talkingHead\", \"to\": 1}]}", "'op' has no 'to'"},
        {"{\"steps\": [{\"set\": \"9lives\", \"to\": 1}]}", "'set' names what it sets"},
        {"{\"steps\": [{\"call\": \"$a..b\"}]}", "'$a..b' is not a reference"},
        {"{\"steps\": [{\"call\": \"$f\", \"args\": [{\"do\": [{\"op\": \"talkingHead\"}]}]}]}",
         "steps[0].args[0].do[0]: an operation cannot be called from a callback"},
        {"{\"steps\": [{\"each\": [1], \"do\": []}]}", "'each' names its item"},
        {"{\"params\": [\"a b\"], \"steps\": []}", "expects a name or a list of names"},
    };
    for (const auto& [text, reason] : cases) {
        std::string error;
        EXPECT_FALSE(TutorialScriptData::Read(text, error)) << text;
        EXPECT_NE(error.find(reason), std::string::npos) << text << " gave: " << error;
    }
}

TEST_F(ScriptDataTest, NamesCallsBranchesLoopsAndCallbacksRunInOrderAndTheResultsComeBack) {
    // The loop counts from 1. "left" at 1 takes the else branch and is noted as itself. "right" at
    // 2 takes the then branch, whose "$$side" is the literal text "$side". The sequence then stops
    // in waitFor, before the note that follows it.
    const Ref<TutorialScript> script = run(R"({
      "params": ["who"],
      "steps": [
        {"op": "require", "args": ["Probe"], "as": "probe"},
        {"call": "$probe.note", "args": ["$who"]},
        {"call": "$probe.pair", "as": ["first", "second"]},
        {"each": ["$first", "$second"], "as": "side", "index": "at", "do": [
          {"if": "$at", "equals": 2, "then": [{"call": "$probe.note", "args": ["$$side"]}],
           "else": [{"call": "$probe.note", "args": ["$side"]}]}
        ]},
        {"set": "record", "to": {"name": "$who", "sides": ["$first"]}},
        {"op": "waitFor", "args": ["later", "$record.name", {"params": ["done"], "do": [
          {"call": "$probe.later", "args": ["$done"], "as": "started"},
          {"return": "$started"}
        ]}]},
        {"call": "$probe.note", "args": ["after the wait"]},
        {"return": ["$record.sides", "$who"]}
      ]})",
                                           {Value("Aldric")});
    ASSERT_TRUE(script);
    EXPECT_EQ(trail, (std::vector<std::string>{"Aldric", "left", "$side"})) << "'$$' is a plain '$'";
    EXPECT_FALSE(script->isFinished()) << "the sequence waits for the callback's done";
    ASSERT_TRUE(pending.isFunction());
    // Calling "done" resumes the sequence within this call, so the next checks need no frame in
    // between.
    pending();
    ASSERT_TRUE(script->isFinished());
    EXPECT_EQ(trail.back(), "after the wait");
    ASSERT_TRUE(results);
    ASSERT_EQ(results->size(), 2u);
    // The sequence returns two values: first the list held in the record, whose one item is
    // "left", then the name it was given.
    EXPECT_EQ(results->at(0).at(0).text(), "left");
    EXPECT_EQ(results->at(1).text(), "Aldric");
    EXPECT_EQ(script->step_index, 1) << "the wait was recorded";
}

TEST_F(ScriptDataTest, ANameTheRunNeverGaveStopsTheSequenceWithoutItsEnd) {
    // The message is announced before the run, because the sequence fails while run() is still at
    // work.
    client.expectLog("TutorialScript tried to resume dead coroutine");
    const Ref<TutorialScript> script = run(R"({"steps": [
        {"op": "require", "args": ["Probe"], "as": "probe"},
        {"call": "$probe.note", "args": ["$nobody"]},
        {"call": "$probe.note", "args": ["never"]}]})");
    ASSERT_TRUE(script);
    // Ended and finished differ: a sequence that breaks off has ended but never finished, so its
    // finish callback is not called and results stays empty.
    EXPECT_TRUE(script->hasEnded());
    EXPECT_FALSE(script->isFinished());
    EXPECT_TRUE(trail.empty());
    EXPECT_FALSE(results);

    // A wrong member name passes the reading, which checks just the form of a reference. It fails
    // when the call is made.
    client.expectLog("is not a function");
    const Ref<TutorialScript> typo = run(R"({"steps": [
        {"op": "require", "args": ["Probe"], "as": "probe"},
        {"call": "$probe.noet", "args": ["x"]}]})");
    EXPECT_FALSE(typo->isFinished());
}

TEST_F(ScriptDataTest, TheSamplesLessonIsFoundByItsNameInTheContent) {
    EXPECT_TRUE(TutorialScriptLoader::GetScript("lesson_world"));
    const std::vector<std::string> names = TutorialScriptLoader::Names();
    EXPECT_NE(std::find(names.begin(), names.end(), "lesson_world"), names.end());
    EXPECT_NE(std::find(names.begin(), names.end(), "BuildingClick"), names.end()) << "the compiled ones too";
    // A relative path in place of a name finds no script.
    EXPECT_FALSE(TutorialScriptLoader::GetScript("../text/en/tutorial"));
}

} // namespace
} // namespace veldrane
