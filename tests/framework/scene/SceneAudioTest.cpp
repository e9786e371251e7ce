/*
 * Checks which music plays as scenes change, and which sound event is on top as scenes and popups
 * come and go. Activating a scene makes the music manager fade from the current playback to the
 * music the new scene reports; direct requests, overrides, pauses and startup music go through the
 * same manager. The tests advance the client's clock to move the fades along, then look at the
 * playbacks the audio system still lists. The last test reads the event stack and the log instead.
 */
#include "SceneTestFixture.h"
#include "framework/engine/audio/AudioEngine.h"
#include "framework/engine/audio/Sounds.h"
#include "framework/engine/audio/SoundsMapping.h"
#include "framework/scene/audio/SceneMusicManager.h"
#include "framework/scene/audio/SoundsStackView.h"
#include "framework/settings/Settings.h"
#include "support/Records.h"

namespace veldrane {
namespace {

// Reports a fixed music entry, so that activating it is a request for that music.
struct MusicalScene final : SceneBase {
    MusicalScene(std::string name, SoundEntry music) : SceneBase(std::move(name)), music(std::move(music)) {}
    SoundEntry getSceneMusic() const override { return music; }

    SoundEntry music;
};

class SceneMusicTest : public SceneTestFixture {
protected:
    SceneMusicTest() {
        addScene<MusicalScene>("City", Sounds::cityMusic);
        addScene<MusicalScene>("Province", Sounds::provinceMusic);
        addScene("Silent");
    }

    static std::vector<Ref<audio::Playback>> playing() { return audio::AudioSystem::GetInstance().getPlaying(); }

    /// What plays once all fades are over.
    Lines settledFiles() {
        // A fade is about half done after 0.5 seconds, so two seconds take it past its end.
        client.advance(2);
        Lines files;
        for (const Ref<audio::Playback>& playback : playing())
            files.push_back(playback->getSound()->getName());
        return files;
    }

    SceneMusicManager& music = SceneMusicManager::GetInstance();
};

TEST_F(SceneMusicTest, CrossFadesBetweenScenesAndPlaysOnThroughSilentOnes) {
    manager().setActiveScene("City");
    client.advance(2);
    const Ref<audio::Playback> city = playing().at(0);
    manager().setActiveScene("Silent");
    manager().setActiveScene("City");
    // One playback: the silent scene did not end the city music, and coming back did not start it
    // a second time.
    EXPECT_EQ(playing().size(), 1U);

    manager().setActiveScene("Province");
    client.advance(0.5);
    EXPECT_NEAR(city->getVolume(), 0.5, 0.1);
    // The new playback is listed after the one that fades out, and both are near half volume at
    // the same moment.
    EXPECT_NEAR(playing().at(1)->getVolume(), 0.5, 0.1);
    EXPECT_EQ(settledFiles(), Lines{"music_realm.ogg"});
}

TEST_F(SceneMusicTest, GoingBackWithinTheFadeBringsTheFirstMusicBack) {
    manager().setActiveScene("City");
    client.advance(2);
    manager().setActiveScene("Province");
    // Short enough that the city music is still fading out and can be brought back instead of
    // started anew.
    client.advance(0.3);
    manager().setActiveScene("City");
    EXPECT_EQ(settledFiles(), Lines{"music_city.ogg"});
    EXPECT_EQ(playing().at(0)->getVolume(), 1);
}

TEST_F(SceneMusicTest, TheMemberChosenFromAListPlaysAtItsOwnVolume) {
    constexpr SoundLiteral kList[] = {{"music_city.ogg", AUDIOGROUP::MUSIC, 0.25},
                                      {"music_realm.ogg", AUDIOGROUP::MUSIC, 0.75}};
    for (int round = 0; round < 8; ++round) {
        // Other music in between makes each request for the list a real change.
        music.changeSceneMusic(Sounds::caveMusic, 0);
        music.changeSceneMusic(kList, 0);
        client.advance(0.3);
        const Ref<audio::Playback> chosen = playing().at(0);
        // The expected volume follows from the file that was picked, so the test holds whichever
        // member that is.
        EXPECT_EQ(chosen->getVolume(), chosen->getSound()->getName() == "music_city.ogg" ? 0.25 : 0.75);
    }
}

TEST_F(SceneMusicTest, AnOverrideHoldsUntilTheTutorialEnds) {
    music.overrideSceneMusic(Sounds::caveMusic);
    // City's music is requested while the override holds. It is not lost: it starts once the
    // tutorial's ending is posted.
    manager().setActiveScene("City");
    EXPECT_EQ(settledFiles(), Lines{"music_depths.ogg"});
    ZRNotificationCenter::GetInstance().post("TutorialManager.kNotificationTutorialEnding");
    EXPECT_EQ(settledFiles(), Lines{"music_city.ogg"});
}

TEST_F(SceneMusicTest, MusicWaitsForItsBankAndYieldsToALaterRequest) {
    constexpr SoundLiteral kBanked{.file = "music_depths.ogg", .group = AUDIOGROUP::MUSIC, .bank = "interface"};
    music.changeSceneMusic(kBanked);
    // Comes while the first request still waits for its bank. The later request wins, and the
    // banked music must not start when the bank arrives.
    music.changeSceneMusic(Sounds::cityMusic);
    EXPECT_EQ(settledFiles(), Lines{"music_city.ogg"});

    music.changeSceneMusic(SoundLiteral{"not_downloaded.ogg"});
    // A file that is not there leaves the current music playing.
    EXPECT_EQ(settledFiles(), Lines{"music_city.ogg"});

    music.changeSceneMusic(kBanked);
    // Repeating a request that is still waiting must not lead to a second playback.
    music.changeSceneMusic(kBanked);
    EXPECT_EQ(settledFiles(), Lines{"music_depths.ogg"});
}

TEST_F(SceneMusicTest, APauseCarriesOverToTheNextMusic) {
    manager().setActiveScene("City");
    music.pauseSceneMusic(true);
    manager().setActiveScene("Province");
    EXPECT_EQ(settledFiles(), Lines{"music_realm.ogg"});
    // The playback is new and was never paused itself; it takes over the pause set during City.
    // Paused playbacks stay in the list.
    EXPECT_TRUE(playing().at(0)->isPaused());
    music.pauseSceneMusic(false);
    EXPECT_FALSE(playing().at(0)->isPaused());
}

TEST_F(SceneMusicTest, AdoptsOneStartupChannelUnlessMusicIsOff) {
    AudioEngine& engine = AudioEngine::GetInstance();
    const SoundDefinition splash = AudioEngine::MakeSoundFromFilename("music_city.ogg");
    Settings::GetInstance().setOption("sound_city", 0);
    // A looping sound does not run out by itself, so the empty list below shows that adopting
    // ended it while the option was off.
    engine.playSound(splash)->setLooping(true);
    music.adoptStartupMusic(Sounds::cityMusic);
    EXPECT_EQ(settledFiles(), Lines{});

    Settings::GetInstance().setOption("sound_city", 1);
    // Two copies of the startup sound play at once. Adopting keeps the first, moves it to the
    // MUSIC group and ends the looping second one; activating City then plays on with it.
    const Ref<audio::Playback> first = engine.playSound(splash);
    engine.playSound(splash)->setLooping(true);
    music.adoptStartupMusic(Sounds::cityMusic);
    manager().setActiveScene("City");
    EXPECT_EQ(settledFiles(), Lines{"music_city.ogg"});
    EXPECT_EQ(playing().at(0), first);
    EXPECT_EQ(first->getGroup()->getName(), "MUSIC");
}

using SoundsStackViewTest = SceneTestFixture;

TEST_F(SoundsStackViewTest, PostsWhatComesOutOnTop) {
    SoundsMapping::Subclass();
    defineSheet("SoundsMapping", R"([
        {"id": 1, "game_event": "Scene.City", "order": 1, "action": "loadBank", "input": "interface"},
        {"id": 2, "game_event": "Scene.Field", "order": 1, "action": "loadBank", "input": "interface"},
        {"id": 3, "game_event": "Popup.gift.rml", "order": 1, "action": "loadBank", "input": "interface"}])");
    AudioEngine::GetInstance().SetVerboseLogging(true);
    const SoundsStackView& view = SoundsStackView::GetInstance();
    const auto popup = [](std::string_view event, std::string_view name) {
        ZRNotificationCenter::GetInstance().post(event, {{"name", name}});
    };

    manager().setActiveScene(addScene("City"));
    // Closing a popup that is not open must not count against the two loads that follow.
    popup("popup.closing", "gift.rml");
    popup("popup.loading", "gift.rml");
    popup("popup.loading", "gift.rml");
    popup("popup.loading", "unmapped.rml");
    // One close against two loads: the popup stays on the stack, and the second load has not
    // posted it again.
    popup("popup.closing", "gift.rml");
    EXPECT_EQ(view.stack(), (Lines{"Scene.City", "Popup.gift.rml"}));
    EXPECT_EQ(client.countLogged("post: Popup.gift.rml"), 1);
    EXPECT_TRUE(client.logged("ignored: Popup.unmapped.rml"));

    popup("popup.closing", "gift.rml");
    manager().setActiveScene(addScene("Field"));
    manager().setActiveScene("City");
    // Listed from the bottom up. Going back to City moves its entry to the top instead of adding
    // another.
    EXPECT_EQ(view.stack(), (Lines{"Scene.Field", "Scene.City"}));
    // City was posted when first activated, when the popup above it went, and on the return from
    // Field.
    EXPECT_EQ(client.countLogged("post: Scene.City"), 3);
}

} // namespace
} // namespace veldrane
