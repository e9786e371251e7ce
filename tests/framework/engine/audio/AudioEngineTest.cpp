/*
 * Exercises the audio engine against the audio system of a test client: late start, tracking of
 * channels, events and banks, failures, fades, muting and the listener. Sounds are started through
 * the engine, and the tests then read audibility, position and bus state from the playback or the
 * system. Time passes only when a test moves the client on, so lengths and tick counts are exact.
 */
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/ZRConfig.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/settings/GameSettings.h"
#include "framework/settings/Settings.h"
#include "platform/scenegraph/camera/Camera.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane {
namespace {

class AudioEngineTest : public testing::Test {
protected:
    static AudioEngine& engine() { return AudioEngine::GetInstance(); }

    TestClient client;
    audio::AudioSystem& system = audio::AudioSystem::GetInstance();
};

TEST_F(AudioEngineTest, ComesUpLateAndFindsWhatIsPlaying) {
    system.setInitialized(false);
    // A sound asked for before the system is up still gives a handle, and that same playback is
    // found once the system is initialized.
    const Ref<audio::Playback> early = engine().playSound(Sounds::cityMusic);
    EXPECT_FALSE(engine().isReady());
    EXPECT_FALSE(engine().isSoundPlaying(Sounds::cityMusic));

    system.setInitialized(true);
    EXPECT_TRUE(engine().isSoundPlaying(Sounds::cityMusic));
    EXPECT_DOUBLE_EQ(early->getAudibility(), 0.3);
    // The sound's own volume is 0.5 and the result 0.25, so the rest of the chain halves it once
    // more.
    EXPECT_DOUBLE_EQ(engine().playSound(SoundDefinition{"sfx_tap.ogg", AUDIOGROUP::PREFAB, 0.5})->getAudibility(),
                     0.25);
    EXPECT_EQ(engine().getGroupVolume("nowhere"), 0);
}

TEST_F(AudioEngineTest, TracksChannelsUntilTheyEnd) {
    // A list of sounds stands for a choice: each call plays one of them. Twenty calls make it very
    // unlikely that one of the two is never picked.
    constexpr SoundLiteral kEither[] = {Sounds::miscBtn, Sounds::itemUse};
    std::set<std::string> picked;
    for (int i = 0; i < 20; ++i)
        picked.insert(engine().playSound(kEither)->getSound()->getName());
    EXPECT_EQ(picked.size(), 2U);
    EXPECT_EQ(engine().getActiveSoundChannels(kEither), engine().getActiveSoundChannels(Sounds::itemUse));

    // After 0.3 seconds the miscBtn channels have ended while those of itemUse go on, so the list
    // as a whole still counts as playing. One more second ends them too.
    client.advance(0.3);
    EXPECT_FALSE(engine().isSoundPlaying(Sounds::miscBtn));
    EXPECT_TRUE(engine().isSoundPlaying(kEither));
    client.advance(1);
    EXPECT_TRUE(engine().getActiveSoundChannels(kEither).empty());
}

TEST_F(AudioEngineTest, AnEventIsTriedBeforeTheFile) {
    const SoundDefinition sound{.file = "sfx_hit.ogg", .group = AUDIOGROUP::SFX, .event = "army/muster"};
    // No bank holds the event yet, so preparing it fails, the failure is logged and the file plays
    // as a plain channel. Once the bank is loaded, the same definition gives an event instance.
    EXPECT_TRUE(engine().playSound(sound).as<audio::Channel>());
    EXPECT_TRUE(client.logged("Failed to play event army/muster"));

    std::vector<bool> loads;
    const auto note = [&](bool success) { loads.push_back(success); };
    const Ref<audio::Bank> bank = engine().loadBank("interface", note);
    EXPECT_FALSE(engine().loadBank("absent", note));
    client.frame();
    // The missing bank reports its failure ahead of the success of the bank that was asked for
    // first.
    EXPECT_EQ(loads, (std::vector{false, true}));
    EXPECT_TRUE(engine().playSound(sound).as<audio::EventInstance>());
}

TEST_F(AudioEngineTest, FailuresGiveNoChannel) {
    EXPECT_FALSE(engine().playSound(Sounds::find("noSuchSound")));
    engine().disableGroup("SFX");
    // A disabled group is refused before the file is looked for: the file is missing, yet nothing
    // is logged until the group is enabled again.
    EXPECT_FALSE(engine().playSound(AudioEngine::MakeSoundFromFilename("absent.ogg")));
    EXPECT_FALSE(client.logged("Failed"));
    engine().enableGroup("SFX");
    EXPECT_FALSE(engine().playSound(AudioEngine::MakeSoundFromFilename("absent.ogg")));
    EXPECT_TRUE(client.logged("Failed to load sound absent.ogg : "));

    // No time passes in this loop, so no channel ends and the system runs out of them, which is
    // what stops it.
    while (engine().playSound(Sounds::find("miscBtn"))) {
    }
    EXPECT_TRUE(client.logged("Failed to play sound sfx_tap.ogg in group SFX"));
}

TEST_F(AudioEngineTest, FadesCountTicksAndReplaceEachOther) {
    const Ref<audio::Playback> music = engine().playSound(Sounds::cityMusic);
    // Each skip moves the clock by 0.2 seconds, so a fade of 0.5 seconds measured by the clock
    // would be over after 3 ticks. It takes 17, because a fade counts its ticks and not the time
    // that passed.
    for (const auto& [seconds, expectedTicks] : {std::pair{0.0, 4}, {0.5, 17}, {1.0, 34}}) {
        bool done = false;
        music->setVolume(0);
        engine().fadeChannelVolume(music, 0.2, 0.1, [](audio::Playback&) { ADD_FAILURE() << "it was replaced"; });
        // Starting a second fade on the same playback drops the first one together with its
        // callback. The target of 1.7 ends as a volume of 1.
        engine().fadeChannelVolume(music, 1.7, seconds, [&](audio::Playback&) { done = true; });
        int ticks = 0;
        for (; !done && ticks < 100; ++ticks)
            client.skip(0.2);
        EXPECT_EQ(ticks, expectedTicks);
        EXPECT_EQ(music->getVolume(), 1);
    }
}

TEST_F(AudioEngineTest, MutedMusicPlaysOnAndComesBack) {
    ZRConfig::set("voMuted", true);
    // Switching the option off mutes the MUSIC bus but does not stop the playback. The position of
    // 2 seconds further down shows that the music ran on in silence and was not started again.
    Settings::GetInstance().setOption("sound_city", 0);
    const Ref<audio::Playback> music = engine().playSound(Sounds::cityMusic);
    client.advance(2);
    EXPECT_EQ(music->getAudibility(), 0);
    EXPECT_TRUE(engine().getBus("MUSIC")->isMuted());
    EXPECT_GT(engine().playSound(Sounds::miscBtn)->getAudibility(), 0);

    Settings::GetInstance().setOption("sound_city", 1);
    EXPECT_DOUBLE_EQ(music->getAudibility(), 0.3);
    EXPECT_NEAR(music->getPosition(), 2, 1e-6);
    // The configuration asked for this mute, so applying the player's settings again must not lift
    // it.
    EXPECT_TRUE(engine().getBus("VO")->isMuted());

    GameSettings::GetInstance().configure({{"mute_all_sounds", 1}});
    engine().ApplyMuteSettings();
    EXPECT_EQ(music->getAudibility(), 0);
    // Muting everything silences the music by another way than the bus's own mute, which stays
    // off.
    EXPECT_FALSE(engine().getBus("MUSIC")->isMuted());
}

TEST_F(AudioEngineTest, TheListenerFollowsTheCamera) {
    scenegraph::Camera camera;
    camera.setPosition({1, 2, 3});
    engine().moveMicrophone(camera, {}, true);
    // The listener takes the camera's x and y but not its height, so 3 becomes 0.
    EXPECT_EQ(system.getListener().position, Vector3f(1, 2, 0));
    EXPECT_EQ(system.getListener().forward, camera.getForward());
}

TEST_F(AudioEngineTest, VerboseLoggingIsRememberedAcrossARestart) {
    GameSettings::GetInstance().configure({{"sound_verbose_logs", false}});
    engine().ToggleVerboseLogging();
    client.restart();
    // The setting is false again after the restart, so only the remembered toggle can make the
    // engine verbose.
    GameSettings::GetInstance().configure({{"sound_verbose_logs", false}});
    EXPECT_TRUE(engine().IsVerboseLogging());
}

} // namespace
} // namespace veldrane
