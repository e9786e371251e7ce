/*
 * Turns a JSON text into a function that plays it as a sequence of statements. The text is parsed
 * and its whole shape checked before that function exists; the running half relies on that shape
 * and throws ScriptError for what shows only in a run, such as a name that has no value yet. Each
 * run works on its own set of names, which the callbacks it creates share and keep alive. The
 * results of a return travel up through nested blocks as a filled optional, while an empty one
 * means that the next statement follows.
 */
#include "game/tutorial/scripts/ScriptData.h"

#include "base/Errors.h"
#include "base/Json.h"
#include "base/Strings.h"
#include "game/tutorial/TutorialManager.h"

#include <fmt/core.h>

#include <map>
#include <memory>

namespace veldrane::TutorialScriptData {
namespace {

/// The names that one run of a sequence has given values, shared with the callbacks it hands out.
using Scope = std::map<std::string, Value, std::less<>>;
using SharedScope = std::shared_ptr<Scope>;

// A new kind needs an entry here, its row in kStatementKeys, since the lookup there throws for a
// missing one, and a branch in runStatement ahead of the closing `return` case, which takes
// whatever is left.
constexpr std::string_view kStatements[] = {"op", "call", "set", "each", "if", "print", "return"};

/// The keys that each kind of statement may carry besides its own.
const std::map<std::string_view, std::vector<std::string_view>> kStatementKeys = {
    {"op", {"args", "as"}},
    {"call", {"args", "as"}},
    {"set", {"to"}},
    {"each", {"as", "index", "do"}},
    {"if", {"equals", "then", "else"}},
    {"print", {}},
    {"return", {}},
};

// Reading

bool isName(std::string_view text) {
    // ASCII letters, digits and underscores, with no digit in front: "step_2" passes, "2nd" does
    // not. The dot has to stay out, because references are split at it.
    if (text.empty() || (text[0] >= '0' && text[0] <= '9'))
        return false;
    for (const char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_'))
            return false;
    }
    return true;
}

/// "$name" or "$name.field.field": a name of the run and the fields to read from it. "$$" starts plain text.
bool isReference(std::string_view text) {
    // A lone "$" is too short to be a reference and stays plain text.
    return text.size() > 1 && text[0] == '$' && text[1] != '$';
}

// Checks a parsed sequence without running any of it. The methods call one another down the
// nesting and stop at the first failure, so `error` holds one message, led by the path to the
// spot, such as "steps[2].do[0]: ...".
struct Reader {
    std::string& error;

    // Returns false in every case, so that a check can set the message and give up in one
    // expression.
    bool fail(std::string_view where, std::string_view message) {
        error = fmt::format("{}: {}", where, message);
        return false;
    }

    // An empty list passes, which is what a sequence without parameters relies on.
    bool names(const Value& value, std::string_view where) {
        if (value.isText())
            return isName(value.view()) || fail(where, fmt::format("'{}' is not a name", value.view()));
        if (!value.isList())
            return fail(where, "expects a name or a list of names");
        for (const Value& item : value.items()) {
            if (!item.isText() || !isName(item.view()))
                return fail(where, "expects a name or a list of names");
        }
        return true;
    }

    // Only the form of a reference is checked here. Whether its name has a value depends on the
    // statements that ran before, so lookUp finds that out.
    bool expression(const Value& value, const std::string& where) {
        if (value.isText()) {
            if (!isReference(value.view()))
                return true;
            // Empty parts are kept so that they can be refused: "$hero..name" splits into "hero",
            // "" and "name". Fields after the first part need only be non-empty, so "$row.2"
            // passes.
            for (const std::string& part : strings::split(value.view().substr(1), ".", strings::EmptyParts::Keep)) {
                if (part.empty())
                    return fail(where, fmt::format("'{}' is not a reference", value.view()));
            }
            return isName(strings::split(value.view().substr(1), ".", strings::EmptyParts::Keep).front()) ||
                   fail(where, fmt::format("'{}' does not start with a name", value.view()));
        }
        // Lists count as tables too, so they must be handled before the table cases below.
        if (value.isList()) {
            std::size_t index = 0;
            for (const Value& item : value.items()) {
                if (!expression(item, fmt::format("{}[{}]", where, index++)))
                    return false;
            }
            return true;
        }
        if (!value.isTable())
            return true;
        // The key 'do' alone makes a record a callback, so a record of plain data cannot have a
        // field of that name.
        if (value["do"_k].isPresent()) {
            for (const auto& [key, field] : value.fields()) {
                if (key != "do" && key != "params")
                    return fail(where, fmt::format("a callback takes only 'do' and 'params', not '{}'", key));
            }
            if (value["params"_k].isPresent() && !names(value["params"_k], where + ".params"))
                return false;
            // From here down the flag stays true through nested blocks, so an 'op' is refused
            // however deep inside an 'each' or 'if' it sits.
            return block(value["do"_k], true, where + ".do");
        }
        for (const auto& [key, field] : value.fields()) {
            if (!expression(field, where + "." + key))
                return false;
        }
        return true;
    }

    bool block(const Value& value, bool inCallback, const std::string& where) {
        // An empty record passes as a block without statements. An absent value does not, which
        // makes 'steps' and the 'do' of an 'each' compulsory.
        if (!value.isList() && !(value.isTable() && value.empty()))
            return fail(where, "expects a list of statements");
        std::size_t index = 0;
        for (const Value& item : value.items()) {
            if (!statement(item, inCallback, fmt::format("{}[{}]", where, index++)))
                return false;
        }
        return true;
    }

    bool statement(const Value& value, bool inCallback, const std::string& where) {
        if (!value.isTable() || value.isList())
            return fail(where, "a statement is a record");
        std::string_view kind;
        // The scan goes on after the first match, so that a record with both 'set' and 'call' is
        // refused instead of one of them being dropped silently.
        for (const std::string_view candidate : kStatements) {
            if (!value[Key(candidate)].isPresent())
                continue;
            if (!kind.empty())
                return fail(where, fmt::format("'{}' and '{}' in one statement", kind, candidate));
            kind = candidate;
        }
        if (kind.empty())
            return fail(where, "names none of op, call, set, each, if, print, return");
        const std::vector<std::string_view>& allowed = kStatementKeys.at(kind);
        // A misspelt key, such as 'arg' for 'args', fails the reading here; in a run it would
        // simply go unnoticed.
        for (const auto& [key, field] : value.fields()) {
            if (key != kind && std::find(allowed.begin(), allowed.end(), key) == allowed.end())
                return fail(where, fmt::format("'{}' has no '{}'", kind, key));
        }
        const Value own = value[Key(kind)];
        if (kind == "op") {
            // A callback runs when the game calls it, outside the sequence, which cannot wait there.
            if (inCallback)
                return fail(where, "an operation cannot be called from a callback");
            if (!own.isText() || own.view().empty())
                return fail(where, "'op' names the operation");
        }
        if (kind == "set" && !(own.isText() && isName(own.view())))
            return fail(where, "'set' names what it sets");
        // 'each' takes one name for its item, not a list; that the text is a proper name is
        // checked with the other 'as' keys below.
        if (kind == "each" && !value["as"_k].isText())
            return fail(where, "'each' names its item with 'as'");
        if (kind == "each" && !block(value["do"_k], inCallback, where + ".do"))
            return false;
        if (kind == "if" && value["then"_k].isPresent() && !block(value["then"_k], inCallback, where + ".then"))
            return false;
        if (kind == "if" && value["else"_k].isPresent() && !block(value["else"_k], inCallback, where + ".else"))
            return false;
        if (value["as"_k].isPresent() && !names(value["as"_k], where + ".as"))
            return false;
        if (value["index"_k].isPresent() && !names(value["index"_k], where + ".index"))
            return false;
        if (value["args"_k].isPresent() && !value["args"_k].isList() && !value["args"_k].empty())
            return fail(where, "'args' is a list");
        for (const char* key : {"args", "to", "equals"}) {
            if (value[Key(key)].isPresent() && !expression(value[Key(key)], where + "." + key))
                return false;
        }
        // The values of 'op' and 'set' are names taken literally, so a "$" in them is never looked
        // up. For the other kinds the value is an expression and is checked as one.
        return kind == "op" || kind == "set" || expression(own, where + "." + std::string(kind));
    }
};

// Running

/// Where the statements of one run go: a sequence that may call operations, or a callback that may not.
struct Run {
    // Shared, since a callback may be called after the run that made it has ended and still needs
    // the names.
    SharedScope scope;
    // Null inside a callback, which is how runStatement knows that operations are out of reach.
    TutorialScript* script = nullptr;
};

Value evaluate(const Value& expression, const Run& run);

// For "$hero.name" the parts are "hero" and "name": the first is sought in the scope, the rest are
// read field by field. Reading a field of something that has none, such as a number, throws.
Value lookUp(std::string_view reference, const Scope& scope) {
    const std::vector<std::string> parts = strings::split(reference.substr(1), ".", strings::EmptyParts::Keep);
    const auto found = scope.find(parts.front());
    if (found == scope.end())
        throw ScriptError(fmt::format("the sequence has no name '{}'", parts.front()));
    Value value = found->second;
    for (std::size_t at = 1; at < parts.size(); ++at) {
        if (!value.isTable() && !value.isObject())
            throw ScriptError(fmt::format("'{}' has no field '{}'", reference, parts[at]));
        value = value[Key(parts[at])];
    }
    return value;
}

std::optional<ScriptValues> runBlock(const Value& block, const Run& run);

/// A callback that runs its statements in the run's names, its arguments first given the names of `params`.
Value callback(const Value& record, const Run& run) {
    const Value block = record["do"_k];
    const Value params = record["params"_k];
    // The parameters are written into the run's own names, not into a fresh set. A callback
    // therefore overwrites a sequence name equal to one of its parameters, a second call replaces
    // the arguments of the first, and what it sets is visible to the sequence.
    return Value::function([block, params, scope = run.scope](Arguments arguments) -> Value {
        const Value names = params.isText() ? Value::list({params}) : params;
        std::size_t index = 0;
        for (const Value& name : names.items())
            (*scope)[name.text()] = arguments[index++];
        const std::optional<ScriptValues> results = runBlock(block, Run{scope, nullptr});
        // The caller gets a single value, so results after the first are dropped.
        return results && !results->empty() ? results->front() : Value();
    });
}

// Gives the value of an expression at this moment. Lists and records are built anew each time,
// with their references filled in; "$$5" becomes the text "$5"; numbers and other constants come
// back as they are.
Value evaluate(const Value& expression, const Run& run) {
    if (expression.isText()) {
        const std::string_view text = expression.view();
        if (isReference(text))
            return lookUp(text, *run.scope);
        return text.starts_with("$$") ? Value(text.substr(1)) : expression;
    }
    if (!expression.isTable())
        return expression;
    if (expression.isList()) {
        Value list = Value::list();
        for (const Value& item : expression.items())
            list.push(evaluate(item, run));
        return list;
    }
    // Must come before the field loop: the statements under 'do' have to stay unevaluated until
    // the callback is called.
    if (expression["do"_k].isPresent())
        return callback(expression, run);
    Value record = Value::map();
    for (const auto& [key, field] : expression.fields())
        record.set(Key(key), evaluate(field, run));
    return record;
}

ScriptValues arguments(const Value& statement, const Run& run) {
    ScriptValues values;
    for (const Value& item : statement["args"_k].items())
        values.push_back(evaluate(item, run));
    return values;
}

/// Gives the results their names: one name takes the first, a list of names one each.
void giveNames(const Value& names, const ScriptValues& results, Scope& scope) {
    // Results beyond the names are dropped. Names beyond the results are set to an empty value, so
    // an older value under such a name is lost: ["a", "b"] with one result clears b.
    if (names.isText()) {
        scope[names.text()] = results.empty() ? Value() : results.front();
        return;
    }
    std::size_t index = 0;
    for (const Value& name : names.items()) {
        scope[name.text()] = index < results.size() ? results[index] : Value();
        ++index;
    }
}

/// The results of a `return`, or nothing when the block ran to its end.
std::optional<ScriptValues> runStatement(const Value& statement, const Run& run) {
    Scope& scope = *run.scope;
    if (const Value op = statement["op"_k]; op.isPresent()) {
        // Also guards the dereference of the null script below.
        if (!run.script)
            throw ScriptError("an operation cannot be called from a callback");
        giveNames(statement["as"_k], run.script->call(op.view(), arguments(statement, run)), scope);
        return std::nullopt;
    }
    if (const Value called = statement["call"_k]; called.isPresent()) {
        const Value function = evaluate(called, run);
        if (!function.isFunction())
            throw ScriptError(fmt::format("'{}' is not a function", called.toString()));
        const ScriptValues values = arguments(statement, run);
        const Value result = function.call(Arguments(values));
        ScriptValues results;
        // A function gives back one value, and the form of 'as' decides whether a list is spread.
        // For the result [3, 4], "pos" takes the whole list, while ["x", "y"] sets x to 3 and y to
        // 4.
        if (statement["as"_k].isList() && result.isList()) {
            for (const Value& item : result.items())
                results.push_back(item);
        } else {
            results.push_back(result);
        }
        giveNames(statement["as"_k], results, scope);
        return std::nullopt;
    }
    if (const Value name = statement["set"_k]; name.isPresent()) {
        scope[name.text()] = evaluate(statement["to"_k], run);
        return std::nullopt;
    }
    if (const Value each = statement["each"_k]; each.isPresent()) {
        // Evaluated once, so giving the listed name another value inside the loop does not change
        // what is walked. The item and index names live on after the loop with their last values.
        const Value items = evaluate(each, run);
        double index = 0;
        for (const Value& item : items.items()) {
            scope[statement["as"_k].text()] = item;
            // Counts from 1: the increment comes before the assignment, so the first item has
            // index 1.
            if (statement["index"_k].isText())
                scope[statement["index"_k].text()] = ++index;
            // A 'return' inside the loop ends the loop and the whole run, not just this pass.
            if (std::optional<ScriptValues> results = runBlock(statement["do"_k], run))
                return results;
        }
        return std::nullopt;
    }
    if (const Value condition = statement["if"_k]; condition.isPresent()) {
        const Value value = evaluate(condition, run);
        // With 'equals' the two values are compared, so {"if": "$n", "equals": 2} holds when n is
        // 2; without it the value's truth decides.
        const bool holds =
            statement["equals"_k].isPresent() ? value == evaluate(statement["equals"_k], run) : value.truthy();
        return runBlock(holds ? statement["then"_k] : statement["else"_k], run);
    }
    if (const Value line = statement["print"_k]; line.isPresent()) {
        tutorial_print("%s", evaluate(line, run).toString());
        return std::nullopt;
    }
    // Reached for 'return' alone, because Reader has let through only statements of exactly one
    // known kind.
    const Value returned = statement["return"_k];
    // A list written in the statement gives one result for each item, so [1, 2] is two results and
    // [[1, 2]] is one. A reference to a list is text here and gives the list as one result. An
    // empty list still ends the run, with no results.
    if (returned.isList()) {
        ScriptValues results;
        for (const Value& item : returned.items())
            results.push_back(evaluate(item, run));
        return results;
    }
    return ScriptValues{evaluate(returned, run)};
}

// Tests whether the optional is filled, not whether it has results, so that a 'return' of nothing
// stops the block as well.
std::optional<ScriptValues> runBlock(const Value& block, const Run& run) {
    for (const Value& statement : block.items()) {
        if (std::optional<ScriptValues> results = runStatement(statement, run))
            return results;
    }
    return std::nullopt;
}

} // namespace

// `error` is written only on failure.
std::optional<TutorialScript::Body> Read(std::string_view text, std::string& error) {
    std::string jsonError;
    const std::optional<Value> document = json::decode(text, &jsonError);
    if (!document) {
        error = "not JSON: " + jsonError;
        return std::nullopt;
    }
    if (!document->isTable() || document->isList()) {
        error = "a sequence is a record of 'params' and 'steps'";
        return std::nullopt;
    }
    for (const auto& [key, field] : document->fields()) {
        // 'description' is accepted but not read any further.
        if (key != "params" && key != "steps" && key != "description") {
            error = fmt::format("a sequence has no '{}'", key);
            return std::nullopt;
        }
    }
    Reader reader{error};
    const Value params = (*document)["params"_k].isPresent() ? (*document)["params"_k] : Value::list();
    if (!reader.names(params, "params") || !reader.block((*document)["steps"_k], false, "steps"))
        return std::nullopt;
    const Value steps = (*document)["steps"_k];
    // The function holds the parsed values, not the text, and can be run again and again.
    return TutorialScript::Body([params, steps](TutorialScript& script, const ScriptValues& given) {
        // Each run starts with no names but its arguments'.
        const Run run{std::make_shared<Scope>(), &script};
        // Parameters that the caller gave no argument for get an empty value, so references to
        // them do not throw.
        giveNames(params, given, *run.scope);
        return runBlock(steps, run).value_or(ScriptValues{});
    });
}

} // namespace veldrane::TutorialScriptData
