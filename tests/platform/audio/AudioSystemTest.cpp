/*
 * Plays short sounds on the test client's clock and checks lengths, channel ends, group volumes,
 * banks with their events, and the mixing of a single voice. Sounds are loaded by name from
 * content the client holds, then played on channels that sit in nested groups. Loads and finish
 * signals are reported on frames, so the tests step the client before they look for them.
 */
#include "platform/audio/AudioSystem.h"
#include "platform/audio/Output.h"
#include "support/TestClient.h"

#include <gtest/gtest.h>

namespace veldrane::audio {
namespace {

using namespace std::string_literals;

/// One second of 8-bit mono at 1024 Hz.
std::string oneSecondWav() {
    // The s suffix keeps the zero bytes inside the literals, where a plain C string would end at
    // the first one. The 1024 samples of one byte each last one second at 1024 Hz, and 0x80 is the
    // middle of the unsigned 8-bit range, thus silence.
    return "RIFF\x24\x04\0\0WAVEfmt \x10\0\0\0\x01\0\x01\0\0\x04\0\0\0\x04\0\0\x01\0\x08\0"s + "data\0\x04\0\0"s +
           std::string(1024, '\x80');
}

class AudioSystemTest : public testing::Test {
protected:
    AudioSystemTest() {
        client.writeContent("second.wav", oneSecondWav());
        finishes = system.channelFinished.connect([this](Channel&) { ++finished; });
    }

    Ref<Channel> play(std::string_view group = {}) {
        return system.playSound(system.loadSound("second.wav").sound, group);
    }

    // The order of members matters: the client must exist before the system is fetched, and the
    // connection, whose callback uses this fixture, is dropped before the client goes.
    TestClient client;
    AudioSystem& system = AudioSystem::GetInstance();
    Connection finishes;
    int finished = 0;
};

TEST_F(AudioSystemTest, LengthsAreReadFromTheFiles) {
    EXPECT_DOUBLE_EQ(system.loadSound("second.wav").sound->getDuration(), 1);
    EXPECT_NEAR(system.loadSound("music_city.ogg").sound->getDuration(), 16, 0.01);
    EXPECT_FALSE(system.loadSound("absent.ogg").error.empty());
    // Nothing at all, a broken Ogg page, a WAV cut inside its format chunk, and a data chunk that
    // claims far more bytes than follow: each must give no duration instead of a guess or a read
    // past the end.
    for (const std::string& data :
         {""s, "OggS\x01vorbis"s, oneSecondWav().substr(0, 30), "RIFF....WAVEdata\xff\xff\xff\xffx"s})
        EXPECT_FALSE(Sound::MeasureDuration(data));
}

TEST_F(AudioSystemTest, ChannelsEndOnTimeUnlessPausedOrLooping) {
    const Ref<Channel> plain = play();
    const Ref<Channel> paused = play("inner");
    const Ref<Channel> looping = play();
    // Pausing the outer group must reach a channel that sits in the inner one.
    system.findOrCreateGroup("outer")->addGroup(*system.findGroup("inner"));
    system.findGroup("outer")->setPaused(true);
    looping->setLooping(true);

    client.advance(0.9);
    EXPECT_EQ(finished, 0);
    // The clock is now at 1.1: the plain channel has ended, the paused one has not moved, and the
    // looping one has wrapped to 1.1 - 1 = 0.1.
    client.advance(0.2);
    EXPECT_FALSE(plain->isPlaying());
    EXPECT_EQ(paused->getPosition(), 0);
    EXPECT_NEAR(looping->getPosition(), 0.1, 1e-6);

    system.findGroup("outer")->stop();
    // The one finish counted here is that of the plain channel. The stopped channel reports its
    // own on a later frame, not from within stop().
    EXPECT_EQ(finished, 1);
    client.frames(2);
    EXPECT_EQ(finished, 2);
    EXPECT_EQ(system.getMasterGroup()->getChannels(), std::vector{looping});
}

TEST_F(AudioSystemTest, VolumesMultiplyUpTheGroups) {
    const Ref<Channel> channel = play("inner");
    const Ref<Group> outer = system.findOrCreateGroup("outer");
    outer->addGroup(*channel->getGroup());
    // The outer group already holds the inner one, so the reverse would close a circle and is
    // refused.
    EXPECT_FALSE(channel->getGroup()->addGroup(*outer));
    channel->setVolume(0.5);
    outer->setVolume(0.5);
    system.setVolume(0.5);
    // Channel, outer group and system each halve the volume: 0.5 * 0.5 * 0.5 = 0.125.
    EXPECT_DOUBLE_EQ(channel->getAudibility(), 0.125);
    outer->setMuted(true);
    EXPECT_EQ(channel->getAudibility(), 0);
}

TEST_F(AudioSystemTest, EventsLastWhileTheirBankIsHeld) {
    client.writeContent("war.bank", R"({"parameters": {"fury": 0.5},
        "events": {"drums": {"sound": "second.wav", "bus": "WAR", "loop": true, "volumeParameter": "fury"}}})");
    Ref<Bank> bank = system.loadBank("war.bank");
    // The bank is still loading, so its events are unknown until a frame has passed.
    EXPECT_FALSE(system.playEvent("drums"));
    client.frame();

    // The old reference is still held while the bank is asked for again, and its events can be
    // used at once, without another frame.
    bank = system.loadBank("war.bank");
    const Ref<EventInstance> drums = system.prepareEvent("drums");
    EXPECT_FALSE(drums->isPlaying());
    drums->start();
    EXPECT_EQ(drums->getAudibility(), 0.5);
    drums->setParameterValue("fury", 0.25);
    EXPECT_EQ(drums->getAudibility(), 0.25);
    system.getBus("WAR")->setMuted(true);
    EXPECT_EQ(drums->getAudibility(), 0);

    // Letting the bank go stops new instances from being prepared, but one that has started plays
    // on. After two seconds only the loop can keep the one-second sound going.
    bank.reset();
    client.advance(2);
    EXPECT_FALSE(system.prepareEvent("drums"));
    EXPECT_TRUE(drums->isPlaying());
}

TEST_F(AudioSystemTest, AMalformedBankFailsItsLoad) {
    client.writeContent("bad.bank", R"({"events": {"mute": {}}})");
    client.expectLog("bad.bank: the event mute names no sound");
    std::optional<bool> success;
    // The test keeps no reference to the bank, yet the result must still arrive. The optional
    // tells a load that failed from one that never answered.
    system.loadBank("bad.bank")->loaded.connect([&](bool loaded) { success = loaded; }).keep();
    client.frame();
    EXPECT_EQ(success, false);
}

TEST(VoiceTest, MixesAtItsGainUntilItRunsOut) {
    Voice voice{.samples = std::make_shared<Samples>(Samples{100, 200}), .gain = 0.5, .paused = false, .looping = true};
    std::vector<float> mix(4, 1);
    EXPECT_TRUE(voice.addTo(mix));
    // Samples are added to what the mix already holds: 1 + 100 * 0.5 = 51 and 1 + 200 * 0.5 = 101,
    // and the loop repeats the pair to fill four places. Without looping the voice cannot fill the
    // mix again, so addTo() returns false.
    EXPECT_EQ(mix, (std::vector<float>{51, 101, 51, 101}));
    voice.looping = false;
    EXPECT_FALSE(voice.addTo(mix));
}

} // namespace
} // namespace veldrane::audio
