#pragma once

#include "base/Ref.h"

#include <string>

namespace veldrane::rml {

class Element;

/// A member of the tree: an element or a run of text. Only the engine deals in nodes.
class Node : public Object {
public:
    Element* parent() const { return _parent; }
    bool isText() const { return _isText; }
    /// Null for text.
    Element* asElement() const;

protected:
    explicit Node(bool isText) : _isText(isText) {}

private:
    friend class Element;

    bool _isText;
    Element* _parent = nullptr;
    std::size_t _index = 0;
};

class TextNode final : public Node {
public:
    explicit TextNode(std::string text);

    const std::string& text() const { return _text; }
    bool isBlank() const { return _isBlank; }

private:
    std::string _text;
    bool _isBlank;
};

} // namespace veldrane::rml
