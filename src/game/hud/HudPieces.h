#pragma once

#include "base/Ref.h"
#include "framework/scene/HudHooks.h"

#include <string>
#include <vector>

/// The pieces of the heads-up display that the features bring, each from its Register.cpp, before the display starts.
namespace veldrane::rml {
class Document;
}

namespace veldrane::HudPieces {

/// A piece that its feature shows and hides itself, under conditions of its own.
struct Toggle {
    HudPiece piece;
    void (*show)();
    void (*hide)();
};
/// A piece may have several toggles, which all follow it, in the order they were added.
void AddToggle(HudPiece piece, void (*show)(), void (*hide)());
const std::vector<Toggle>& Toggles();

struct Document {
    HudPiece piece;
    std::string name;
};
/// A document that the display loads and shows for the piece.
void AddDocument(HudPiece piece, std::string name);
const std::vector<Document>& Documents();

/// A document that its feature shows itself, outside the display's own pieces and icons: empty while it is not on
/// screen. The display counts it among the areas that it covers.
using ShownDocument = Ref<rml::Document> (*)();
void AddShownDocument(ShownDocument shown);
const std::vector<ShownDocument>& ShownDocuments();

} // namespace veldrane::HudPieces
