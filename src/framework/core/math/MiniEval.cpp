/*
 * Computes a formula while reading it once from left to right, without building a tree. Each level
 * of precedence is a method that calls the next tighter one, from `sum` through `product`,
 * `factor` and `power` to `operand`, where a parenthesis leads back to `sum`. They share `_rest`,
 * the text not yet read. An error empties `_rest` and sets `_failed`, so that the open calls find
 * nothing more to read and `evaluate` drops their value.
 */
#include "framework/core/math/MiniEval.h"

#include <cctype>
#include <charconv>
#include <cmath>

namespace veldrane {
namespace {

// Bounds the recursion, since each parenthesis, sign and exponent enters `factor` again; without
// it a long run of "(" could exhaust the stack.
constexpr int kMaxNesting = 64;

bool isNameCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

/// Recursive descent that computes as it reads.
class Evaluator {
public:
    Evaluator(std::string_view text, const FormulaLookup& lookup) : _rest(text), _lookup(lookup) {}

    std::optional<double> evaluate() {
        const double value = sum();
        skipSpace();
        // Text left over means a malformed formula, such as "2 3". A division by zero shows up
        // here as infinity or NaN, but only the final value is tested.
        if (_failed || !_rest.empty() || !std::isfinite(value))
            return std::nullopt;
        return value;
    }

private:
    double sum() {
        for (double value = product();;) {
            if (accept('+'))
                value += product();
            else if (accept('-'))
                value -= product();
            else
                return value;
        }
    }

    double product() {
        for (double value = factor();;) {
            if (accept('*'))
                value *= factor();
            else if (accept('/'))
                value /= factor();
            else
                return value;
        }
    }

    double factor() {
        if (_nesting == kMaxNesting)
            return fail();
        ++_nesting;
        // A sign binds less tightly than `^`, so -2^2 is -4.
        const double value = accept('-') ? -factor() : accept('+') ? factor() : power();
        --_nesting;
        return value;
    }

    double power() {
        const double base = operand();
        // The exponent is read by `factor`, so it may carry a sign, and `^` groups from the right:
        // 2^3^2 is 2^9 = 512.
        return accept('^') ? std::pow(base, factor()) : base;
    }

    double operand() {
        if (accept('(')) {
            const double value = sum();
            return accept(')') ? value : fail();
        }
        if (_rest.empty())
            return fail();
        // `accept` has skipped the space before the operand although it found no parenthesis.
        return _rest.front() == '.' || std::isdigit(static_cast<unsigned char>(_rest.front())) ? number() : name();
    }

    double number() {
        double value = 0;
        // Reads an exponent as well, so "2e3" is 2000. A number that does not fit a double is an
        // error.
        const auto [end, error] = std::from_chars(_rest.data(), _rest.data() + _rest.size(), value);
        if (error != std::errc())
            return fail();
        _rest.remove_prefix(static_cast<std::size_t>(end - _rest.data()));
        return value;
    }

    double name() {
        std::size_t length = 0;
        while (length < _rest.size() && isNameCharacter(_rest[length]))
            ++length;
        if (length == 0 || !_lookup)
            return fail();
        const std::string_view found = _rest.substr(0, length);
        _rest.remove_prefix(length);
        return _lookup(found);
    }

    bool accept(char symbol) {
        skipSpace();
        if (!_rest.starts_with(symbol))
            return false;
        _rest.remove_prefix(1);
        return true;
    }

    void skipSpace() {
        while (!_rest.empty() && std::isspace(static_cast<unsigned char>(_rest.front())))
            _rest.remove_prefix(1);
    }

    double fail() {
        _failed = true;
        _rest = {};
        return 0;
    }

    std::string_view _rest;
    const FormulaLookup& _lookup;
    int _nesting = 0;
    bool _failed = false;
};

} // namespace

std::optional<double> minieval(std::string_view expression, const FormulaLookup& lookup) {
    return Evaluator(expression, lookup).evaluate();
}

} // namespace veldrane
