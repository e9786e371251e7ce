/*
 * Collects what features add to the display in three lists held by Runtime, each in order of
 * adding. GameAppDelegate goes through Documents() once, in its init(), so a document added later
 * gets no piece there; it reads the other two lists anew at each use.
 */
#include "game/hud/HudPieces.h"

#include "base/Runtime.h"

namespace veldrane::HudPieces {

namespace {

struct Registry {
    std::vector<Toggle> toggles;
    std::vector<Document> documents;
    std::vector<ShownDocument> shown;
};

} // namespace

void AddToggle(HudPiece piece, void (*show)(), void (*hide)()) {
    Runtime::get<Registry>().toggles.push_back({piece, show, hide});
}

const std::vector<Toggle>& Toggles() {
    return Runtime::get<Registry>().toggles;
}

void AddDocument(HudPiece piece, std::string name) {
    Runtime::get<Registry>().documents.push_back({piece, std::move(name)});
}

const std::vector<Document>& Documents() {
    return Runtime::get<Registry>().documents;
}

void AddShownDocument(ShownDocument shown) {
    Runtime::get<Registry>().shown.push_back(shown);
}

const std::vector<ShownDocument>& ShownDocuments() {
    return Runtime::get<Registry>().shown;
}

} // namespace veldrane::HudPieces
