#include "support/Journey.h"

#include "game/boot/AppStartupManager.h"
#include "game/boot/Entry.h"
#include "platform/app/Process.h"

#include <filesystem>

namespace veldrane {
namespace {

constexpr double kPatience = 60;

std::string copySampleContent(const std::string& folder) {
    std::filesystem::copy(platform::findInstallDirectory() + "/content/game", folder,
                          std::filesystem::copy_options::recursive);
    return folder;
}

/// The splash request has two seconds, which a busy machine may not keep.
std::vector<std::string> withoutSplashRequest(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), "-uenable_ab_splash_testing=false");
    return arguments;
}

} // namespace

Journey::Journey(std::vector<std::string> arguments)
    : sandbox(copySampleContent(_content.path())), client({.arguments = withoutSplashRequest(std::move(arguments)),
                                                           .sampleContent = false,
                                                           .entry = enterClient,
                                                           .sandbox = &sandbox}) {}

bool Journey::reachGame() {
    return client.runUntil(AppStartupManager::getGameFullyStarted, kPatience);
}

} // namespace veldrane
