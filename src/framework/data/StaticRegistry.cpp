/*
 * Turns decoded sheets into the records of their classes and announces them. loadSheets() and
 * setSheets() store new sheets on their classes, and reload() then takes the batch through
 * reading, updating and activation, one pass at a time. Judging the gates also sets
 * _nextGateChange, and a frame callback runs checkGates() once the server time reaches it. Both
 * paths mark the uid index stale, and fetchByUid() rebuilds it on the next lookup.
 */
#include "framework/data/StaticRegistry.h"

#include "base/Errors.h"
#include "base/Json.h"
#include "base/Log.h"
#include "framework/data/KeyValueSheetModel.h"
#include "framework/data/StaticData.h"
#include "platform/app/Application.h"
#include "platform/app/ServerTime.h"
#include "platform/storage/FileManager.h"

#include <cmath>

namespace veldrane {

namespace {

constexpr std::string_view kSheetFolder = "sheets";
constexpr std::string_view kSheetExtension = ".json";

// Needs a path that ends in the extension, as loadSheets() checks first. "sheets/Hero.json" loses
// 5 characters and becomes "Hero"; without a slash, npos + 1 wraps to 0 and the whole stem is
// kept.
std::string_view classNameOf(std::string_view path) {
    path.remove_suffix(kSheetExtension.size());
    return path.substr(path.rfind('/') + 1);
}

} // namespace

StaticRegistry::~StaticRegistry() {
    for (const Ref<StaticClass>& sheetClass : _classes)
        sheetClass->dropRecords();
}

StaticClass& StaticRegistry::declare(std::string_view className) {
    if (StaticClass* known = findClass(className))
        return *known;
    const Ref<StaticClass>& made = _classes.emplace_back(make<StaticClass>(std::string(className)));
    _classesByName.set(className, made);
    return *made;
}

void StaticRegistry::declareConstants(std::string_view className, std::string_view constantsNamespace) {
    // Set before reread(), because read() looks here to choose how the sheet is taken.
    _constantsNamespaces.set(className, constantsNamespace);
    reread(declare(className));
}

void StaticRegistry::reread(StaticClass& sheetClass) {
    if (sheetClass.sheet().isPresent())
        reload({&sheetClass});
}

StaticClass* StaticRegistry::findClass(std::string_view className) const {
    return static_cast<StaticClass*>(_classesByName.get(className).object());
}

const StaticData* StaticRegistry::fetchByUid(std::string_view uid) {
    if (_byUidIsStale)
        indexUids();
    const auto found = _byUid.find(uid);
    return found == _byUid.end() ? nullptr : found->second;
}

void StaticRegistry::loadSheets() {
    const auto& files = platform::FileManager::GetInstance();
    Value sheets = Value::map();
    for (const std::string& path : files.listContent(kSheetFolder)) {
        if (!path.ends_with(kSheetExtension))
            continue;
        std::string error;
        if (const auto sheet = json::decode(files.readContent(path).value_or(""), &error))
            sheets.set(classNameOf(path), *sheet);
        else
            log::error("Sheet %s cannot be read: %s", classNameOf(path), error);
    }
    // A sheet that failed to decode is not in the map, so its class keeps the sheet and records it
    // had.
    setSheets(sheets);
}

void StaticRegistry::setSheets(const Value& sheets) {
    std::vector<StaticClass*> changed;
    for (const auto& [className, sheet] : sheets.fields()) {
        if (!sheet.isTable()) {
            log::error("Sheet %s is neither a list nor a map", className);
            continue;
        }
        changed.push_back(&declare(className));
        changed.back()->_sheet = sheet;
    }
    reload(changed);
}

void StaticRegistry::checkGates() {
    // Starts from infinity so that the classes judged below can set the next change anew; a moment
    // that has passed would trigger a check in every frame.
    _nextGateChange = std::numeric_limits<double>::infinity();
    std::vector<StaticClass*> changed;
    for (const Ref<StaticClass>& sheetClass : _classes) {
        if (!sheetClass->judgeGates(_nextGateChange))
            continue;
        sheetClass->listVisibleRecords();
        changed.push_back(sheetClass.get());
        _byUidIsStale = true;
    }
    activate(changed);
}

void StaticRegistry::reload(const std::vector<StaticClass*>& classes) {
    for (StaticClass* sheetClass : classes)
        read(*sheetClass);
    // Marked before updateRecords(), so a uid lookup made from there indexes the rows just read.
    _byUidIsStale = true;
    // A pass of its own, so that one class's update can rely on the whole batch having been read.
    for (StaticClass* sheetClass : classes)
        sheetClass->updateRecords();
    activate(classes);
}

void StaticRegistry::read(StaticClass& sheetClass) {
    if (const Value space = _constantsNamespaces.get(sheetClass.name()); space.isPresent()) {
        KeyValueSheetModel::Load(sheetClass.name(), space.view(), sheetClass.sheet());
        return;
    }
    if (!sheetClass.sheet().isList()) {
        log::warning("Sheet %s is not a list of rows", sheetClass.name());
        return;
    }
    sheetClass.readRows();
    sheetClass.judgeGates(_nextGateChange);
    sheetClass.listVisibleRecords();
}

void StaticRegistry::activate(const std::vector<StaticClass*>& classes) {
    watchDateGates();
    // The behaviours of the whole batch load before the first activation listener runs, and
    // protect() keeps an error in one class from stopping the rest.
    for (const StaticClass* sheetClass : classes)
        protect([&] { sheetClass->_behaviour.load(); });
    for (const StaticClass* sheetClass : classes)
        protect([&] { sheetClass->_onActivate.emit(); });
}

void StaticRegistry::watchDateGates() {
    // One connection is enough: it stays and compares with the current _nextGateChange, which at
    // infinity never comes due.
    if (_frame || std::isinf(_nextGateChange))
        return;
    _frame = platform::Application::GetInstance().onPhase(platform::FramePhase::Timers, [this] {
        if (serverTime() >= _nextGateChange)
            checkGates();
    });
}

void StaticRegistry::indexUids() {
    _byUid.clear();
    for (const Ref<StaticClass>& sheetClass : _classes) {
        for (const StaticData* record : sheetClass->records()) {
            // emplace() keeps the first entry, so a uid used twice belongs to the class declared
            // earlier.
            if (!record->uid().empty())
                _byUid.emplace(record->uid(), record);
        }
    }
    _byUidIsStale = false;
}

} // namespace veldrane
