// AudioPlayer and AudioHelper on the silent backend and the real storage; the SDL_mixer backend on
// SDL's dummy sound driver.
#include "services/AudioPlayer.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>

#include "helpers/FreshWorld.h"
#include "helpers/RecordingBridge.h"
#include "platform/NativeBridge.h"
#include "player/PlayerMan.h"
#include "runtime/Engine.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Storage.h"
#include "services/AudioBackendMixer.h"
#include "services/AudioBackendSilent.h"
#include "services/AudioHelper.h"

namespace {

using Calls = std::vector<std::vector<std::string>>;  // method, then its arguments

// Gives each test an opened world and a bridge that records the native calls. Restart() reopens
// that world in mid-test, which shows what storage has kept.
class AudioTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(world.Open());
    // An empty scene to switch to, for the tests of what keeps playing across a scene load.
    rt::Engine::Get().RegisterScene("Other", [] {});
  }
  void TearDown() override { world.Close(); }

  void Restart() { ASSERT_TRUE(world.Restart()); }
  // The vibrations asked of the native side.
  Calls Vibrations() const {
    // Takes the calls whose method starts with "vibrate" and puts the method before its arguments,
    // so Vibrate("heartbeat") reads {"vibrate", "heartbeat"}.
    Calls out;
    for (const RecordingBridge::Call& c : bridge->calls)
      if (c.method.rfind("vibrate", 0) == 0) {
        out.push_back({c.method});
        out.back().insert(out.back().end(), c.args.begin(), c.args.end());
      }
    return out;
  }

  // Asks for the instance on each call, so no reference is carried over a Restart().
  static AudioPlayer& Audio() { return *AudioPlayer::Instance(); }
  static SilentAudioBackend& Silent() {
    auto* silent = dynamic_cast<SilentAudioBackend*>(&Audio().backend());
    EXPECT_NE(silent, nullptr);
    return *silent;
  }
  // Finds the backend's record by voice handle and copies it into one static object. The result is
  // a snapshot: call again after time has passed, and do not hold two results at once, as both
  // point to the same object. Null means that the source is gone or its voice is no longer listed.
  static const SilentAudioBackend::VoiceInfo* VoiceOf(const AudioPlayer::Source& s) {
    static SilentAudioBackend::VoiceInfo found;
    for (auto& v : Silent().Voices())
      if (s.get() && v.voice == s.get()->voice()) return &(found = v);
    return nullptr;
  }
  // Reads the length from the sound file itself, so the timings below follow the file if it is
  // replaced.
  static double Seconds(const std::string& key) {
    std::string error;
    return SilentAudioBackend::WavSeconds(AudioPlayer::SoundFile(key), error);
  }
  // Live nodes of that name ("Sounds/bg" is a name here, not a path).
  static int NodesNamed(const std::string& name) {
    int n = 0;
    // A destroyed node may still be visited, so it is left out explicitly.
    rt::Engine::Get().VisitAll([&](rt::Node& node) { n += !node.destroyed() && node.name == name; });
    return n;
  }
  static void Advance(double seconds) { rt::Engine::Get().Advance(seconds); }
  // One frame of about 1/60 s, enough for clean-up that is put off to the next frame.
  static void Frame() { rt::Engine::Get().Step(16667); }
  std::string LogText() const { return world.Log(); }

  FreshWorld world;
  // A reference into world, so world has to be declared before it.
  TempDir& dir = world.dir;
  BoundBridge<RecordingBridge> bridge;
};

// The search goes on one character after each hit, so overlapping hits count as well: "aa" is
// found twice in "aaa".
size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

TEST_F(AudioTest, SwitchesAreStoredIntegersThatDefaultToOnAndSurviveARestart) {
  using Get = bool (AudioPlayer::*)() const;
  using Set = void (AudioPlayer::*)(bool);
  // Pointers to the getter and setter let the three switches go through the same steps.
  struct Case {
    const char* key;
    Get get;
    Set set;
  };
  const Case cases[] = {{"music_on", &AudioPlayer::IsMusicOn, &AudioPlayer::SetMusicOn},
                        {"effect_on", &AudioPlayer::IsEffectOn, &AudioPlayer::SetEffectOn},
                        {"vibrate_on", &AudioPlayer::IsVibrateOn, &AudioPlayer::SetVibrateOn}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key);
    EXPECT_TRUE((Audio().*c.get)()) << "missing reads as on";
    // Reading must not write the default back, or a missing key could no longer be told from a
    // stored choice.
    EXPECT_FALSE(rt::Storage::HasKey(c.key)) << "reading stores nothing";
    (Audio().*c.set)(false);
    // The fallback of -1 is neither on nor off, so getting 0 proves that the value was really
    // stored.
    EXPECT_EQ(rt::Storage::GetInt(c.key, -1), 0);
    Restart();
    EXPECT_FALSE((Audio().*c.get)());
    (Audio().*c.set)(true);
    EXPECT_EQ(rt::Storage::GetInt(c.key, -1), 1);
    Restart();
    EXPECT_TRUE((Audio().*c.get)());
    // Only 1 is on.
    rt::Storage::SetInt(c.key, 2);
    EXPECT_FALSE((Audio().*c.get)());
    // The type counts too: a stored text "1" is not the integer 1 and reads as off.
    rt::Storage::SetString(c.key, "1");
    EXPECT_FALSE((Audio().*c.get)());
  }
}

// Follows one effect from its node and voice to its removal, with a scene load in between.
TEST_F(AudioTest, AnEffectIsASurvivingNodeThatEndsWithItsClipAndGoesTheFrameAfter) {
  Audio().PlayEffectByKey("fight2", false, 1, 0.3f);
  ASSERT_EQ(Audio().effects.size(), 1u);
  // A copy of the entry, kept so that the node can still be asked about after the player has
  // dropped the effect from its list.
  AudioPlayer::Source effect = Audio().effects[0];
  rt::Node* n = effect.node.Get();
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->name, "Sounds/fight2");
  ASSERT_NE(n->GetComponent<AudioData>(), nullptr);
  EXPECT_EQ(n->GetComponent<AudioData>()->name, "Sounds/fight2");
  EXPECT_TRUE(n->surviveSceneLoad());
  EXPECT_EQ(effect.get()->spatialBlend, 0);
  EXPECT_TRUE(Audio().IsPlayingEffect("fight2"));
  EXPECT_FALSE(Audio().IsPlayingEffect("button"));
  ASSERT_NE(VoiceOf(effect), nullptr);
  EXPECT_EQ(VoiceOf(effect)->file, AudioPlayer::SoundFile("fight2"));
  EXPECT_FLOAT_EQ(VoiceOf(effect)->volume, 0.3f);
  EXPECT_FALSE(VoiceOf(effect)->loop);
  ASSERT_EQ(Audio().played().size(), 1u);
  EXPECT_FLOAT_EQ(Audio().played()[0].volume, 0.3f);

  double length = Seconds("fight2");
  // Makes sure that there is a stretch of playing time to look at before the end, as the next step
  // stops 0.1 s short of it.
  ASSERT_GT(length, 0.2);
  rt::Engine::Get().LoadScene("Other");
  Advance(length - 0.1);
  EXPECT_TRUE(Audio().IsPlayingEffect("fight2")) << "a scene load does not cut it short";
  // Now 0.1 s past the end, which leaves room for the frame that removes the node.
  Advance(0.2);
  EXPECT_FALSE(Audio().IsPlayingEffect("fight2"));
  EXPECT_TRUE(Audio().effects.empty());
  EXPECT_FALSE(effect.node.Get());
  EXPECT_TRUE(Silent().Voices().empty());
}

TEST_F(AudioTest, PitchAndVolumeReachTheVoice) {
  double length = Seconds("fight2");
  struct Case {
    float pitch, volume;
    float wantPitch, wantVolume;
  };
  // Volume is held between 0 and 1, so 1.5 becomes 1 and -1 becomes 0. A pitch of 0 is played as
  // 1, which also keeps the division by wantPitch below valid.
  const Case cases[] = {{2, 1, 2, 1}, {0.5f, 0.25f, 0.5f, 0.25f}, {1, 1.5f, 1, 1}, {1, -1, 1, 0}, {0, 1, 1, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pitch << " " << c.volume);
    // Clears the effect of the previous case, and the frame frees it, so that IsPlayingEffect can
    // only answer for the new one.
    Audio().StopAllEffects();
    Frame();
    Audio().PlayEffectByKey("fight2", false, c.pitch, c.volume);
    const auto* v = VoiceOf(Audio().effects.back());
    ASSERT_NE(v, nullptr);
    EXPECT_FLOAT_EQ(v->pitch, c.wantPitch);
    EXPECT_FLOAT_EQ(v->volume, c.wantVolume);
    // A higher pitch plays faster and so ends sooner.
    Advance(length / c.wantPitch - 0.05);
    // The clip lasts length / pitch, half as long at pitch 2 and twice as long at 0.5. The checks
    // lie 0.05 s before and after that moment.
    EXPECT_TRUE(Audio().IsPlayingEffect("fight2"));
    Advance(0.1);
    EXPECT_FALSE(Audio().IsPlayingEffect("fight2"));
  }
  Audio().PlayEffectByKey("button");
  // A volume set on a source that is already playing must reach its voice as well.
  Audio().effects.back().get()->SetVolume(0.5f);
  EXPECT_FLOAT_EQ(VoiceOf(Audio().effects.back())->volume, 0.5f);
}

// Tries all three ways to ask for an effect, since each has to respect the switch. Neither a node
// nor a voice nor an entry in the played list may result.
TEST_F(AudioTest, EffectsSwitchedOffCreateNothing) {
  Audio().SetEffectOn(false);
  Audio().PlayEffectByKey("button");
  Audio().PlaySound("fight2", 0.3f);
  AudioHelper::Instance()->PlayAudio("stop", 0.3f);
  EXPECT_FALSE(Audio().IsPlayingEffect("button"));
  EXPECT_TRUE(Audio().effects.empty());
  EXPECT_TRUE(Audio().played().empty());
  EXPECT_TRUE(Silent().Voices().empty());
  EXPECT_EQ(NodesNamed("Sounds/button"), 0);
  // Music has its own switch.
  Audio().PlayMusicByKey("bg");
  EXPECT_TRUE(Audio().IsMusicPlaying());
}

TEST_F(AudioTest, StopByKeyStopsTheOldestOrAllOfThatKeyAndFreesThemNextFrame) {
  // All four are looped, so whatever ends here was stopped and did not just run out.
  for (const char* key : {"fight2", "button", "fight2", "fight2"}) Audio().PlayEffectByKey(key, true);
  // Lists the playing state of the fight2 effects in list order, oldest first, and leaves out the
  // button.
  auto fights = [] {
    std::vector<bool> playing;
    for (auto& e : Audio().effects)
      if (e.name() == "Sounds/fight2") playing.push_back(e.get()->isPlaying());
    return playing;
  };
  Audio().StopEffectByKey("fight2", false);
  // Only the first entry has stopped, and it stays in the list until the next frame. Code that
  // walks the effects must expect entries that no longer play.
  EXPECT_EQ(fights(), (std::vector<bool>{false, true, true}));
  EXPECT_TRUE(Audio().IsPlayingEffect("fight2")) << "the newest still plays";
  EXPECT_EQ(Audio().effects.size(), 4u) << "freed on the next frame";
  Frame();
  EXPECT_EQ(fights(), (std::vector<bool>{true, true}));

  Audio().StopEffectByKey("fight2", true);
  Frame();
  EXPECT_TRUE(fights().empty());
  ASSERT_EQ(Audio().effects.size(), 1u);
  EXPECT_TRUE(Audio().IsPlayingEffect("button"));
  // A key with no effect behind it is accepted and changes nothing.
  Audio().StopEffectByKey("nothing", true);

  // Looped effects last until stopped, however long.
  Advance(30);
  EXPECT_TRUE(Audio().IsPlayingEffect("button"));
  Audio().StopAllEffects();
  // The answer is false straight after the stop, although the entry itself goes only with the next
  // frame.
  EXPECT_FALSE(Audio().IsPlayingEffect("button"));
  Frame();
  EXPECT_TRUE(Audio().effects.empty());
  EXPECT_TRUE(Silent().Voices().empty());
}

// ClearAll empties the list without stopping anything. From then on the stops and IsPlayingEffect,
// which work from the list, no longer find those effects.
TEST_F(AudioTest, ClearAllLeavesEffectsPlayingToTheirEndOutOfReachOfTheStops) {
  Audio().PlayEffectByKey("fight2");
  Audio().PlayEffectByKey("bees");
  Audio().ClearAll();
  EXPECT_TRUE(Audio().effects.empty());
  EXPECT_EQ(NodesNamed("Sounds/fight2"), 1) << "forgotten, not destroyed";
  EXPECT_FALSE(Audio().IsPlayingEffect("fight2"));
  Audio().StopAllEffects();
  Audio().StopEffectByKey("bees", true);
  // Both voices still play after the two stop calls.
  ASSERT_EQ(Silent().Voices().size(), 2u);
  for (auto& v : Silent().Voices()) EXPECT_TRUE(v.playing) << v.file;

  // A new effect after the clearing is reached as usual.
  Audio().PlayEffectByKey("fight2");
  // Reaches only the new effect; the older fight2 is not in the list and plays on.
  Audio().StopEffectByKey("fight2");
  // Waits for the longer of the two clips. The forgotten effects must still remove their own nodes
  // when they end, or each ClearAll would leave some behind.
  Advance(std::max(Seconds("fight2"), Seconds("bees")) + 0.05);
  EXPECT_TRUE(Silent().Voices().empty());
  EXPECT_EQ(NodesNamed("Sounds/fight2"), 0);
  EXPECT_EQ(NodesNamed("Sounds/bees"), 0);
}

TEST_F(AudioTest, MusicLoopsUnderThePlayerAndPausesWhereItWas) {
  Audio().PlayMusicByKey("bg");
  ASSERT_EQ(Audio().musics.size(), 1u);
  AudioPlayer::Source track = Audio().musics[0];
  // Music sits under the player's own node, which carries it from scene to scene.
  EXPECT_EQ(track.node.Get()->parent(), Audio().node());
  EXPECT_EQ(track.node.Get()->GetComponent<AudioData>()->name, "Sounds/bg");
  EXPECT_FLOAT_EQ(VoiceOf(track)->volume, AudioPlayer::kMusicVolume);
  EXPECT_TRUE(VoiceOf(track)->loop);
  EXPECT_TRUE(Audio().IsMusicPlaying());

  double length = Seconds("bg");
  Advance(length + 1);
  EXPECT_TRUE(Audio().IsMusicPlaying()) << "loops";
  // One second past the end of the clip the position is back at 1, so the track started over. The
  // tolerance of 0.02 s allows for a frame.
  EXPECT_NEAR(VoiceOf(track)->position, 1, 0.02);

  Audio().PauseMusics();
  EXPECT_FALSE(Audio().IsMusicPlaying());
  // The five seconds spent in pause must not move the position.
  Advance(5);
  Audio().ResumeMusics();
  EXPECT_TRUE(Audio().IsMusicPlaying());
  EXPECT_NEAR(VoiceOf(track)->position, 1, 0.02) << "goes on from where it was";
  rt::Engine::Get().LoadScene("Other");
  Frame();
  EXPECT_TRUE(Audio().IsMusicPlaying()) << "carries on across scenes";

  // A track that is not looped ends but is not cleaned up.
  Audio().PlayMusicByKey("button", false);
  Advance(Seconds("button") + 0.05);
  // Unlike an effect, a finished track keeps its place in the list, stopped, until it is stopped
  // by key or with all the others.
  EXPECT_EQ(Audio().musics.size(), 2u);
  EXPECT_FALSE(Audio().musics[1].get()->isPlaying());

  Audio().PlayMusicByKey("bg");
  // One stop is enough to leave no bg track, although bg was asked for twice.
  Audio().StopMusic("bg");
  ASSERT_EQ(Audio().musics.size(), 1u);
  EXPECT_EQ(Audio().musics[0].name(), "Sounds/button");
  // No frame is run in between: a stopped track goes immediately, whereas a stopped effect waits
  // for the next frame.
  EXPECT_FALSE(track.node.Get()) << "destroyed at once";
  Audio().PlayMusicByKey("bg");
  Audio().StopMusics();
  EXPECT_TRUE(Audio().musics.empty());
  EXPECT_FALSE(Audio().IsMusicPlaying());
  EXPECT_TRUE(Silent().Voices().empty());
}

// The switch and the pause are separate steps. SetMusicOn changes what is stored and what
// IsMusicPlaying answers; PauseMusics and ResumeMusics act on the tracks.
TEST_F(AudioTest, MusicSwitchedOffIsPausedAndStaysOffAfterARestart) {
  Audio().PlayMusicByKey("bg");
  Advance(2);
  // The settings dialog's music button: store the switch, pause the tracks.
  Audio().SetMusicOn(false);
  EXPECT_FALSE(Audio().IsMusicPlaying()) << "the switch alone silences the answer";
  Audio().PauseMusics();
  ASSERT_EQ(Audio().musics.size(), 1u) << "paused, not stopped";
  Advance(3);
  Audio().SetMusicOn(true);
  Audio().ResumeMusics();
  EXPECT_TRUE(Audio().IsMusicPlaying());
  // Still at 2 s, where the pause caught it; the 3 s in between did not count.
  EXPECT_NEAR(VoiceOf(Audio().musics[0])->position, 2, 0.02);

  Audio().SetMusicOn(false);
  Audio().PauseMusics();
  Restart();
  Audio().PlayMusicByKey("bg");
  // With the switch off a request creates no track at all, so there is nothing to resume later.
  // After switching on, the music has to be asked for again.
  EXPECT_TRUE(Audio().musics.empty());
  EXPECT_FALSE(Audio().IsMusicPlaying());
  EXPECT_TRUE(Silent().Voices().empty());
  Audio().SetMusicOn(true);
  Audio().PlayMusicByKey("bg");
  EXPECT_TRUE(Audio().IsMusicPlaying());
}

TEST_F(AudioTest, VibrationGoesThroughTheBridgeOnlyWhenSwitchedOn) {
  auto all = [] {
    Audio().VibrateShort();
    Audio().VibrateLong();
    Audio().Vibrate("heartbeat");
  };
  all();
  EXPECT_EQ(Vibrations(), (Calls{{"vibrateShort"}, {"vibrateLong"}, {"vibrate", "heartbeat"}}));
  Audio().SetVibrateOn(false);
  // The recorder keeps adding to its list, so the earlier calls are dropped before the next check.
  bridge->calls.clear();
  all();
  EXPECT_TRUE(Vibrations().empty());

  // Diamonds gained with sound vibrate briefly, when vibration is on.
  PlayerMan::Instance()->AddDiamonds(5, "pass", "", 0, true);
  EXPECT_TRUE(Vibrations().empty());
  Audio().SetVibrateOn(true);
  PlayerMan::Instance()->AddDiamonds(5, "pass", "", 0, true);
  EXPECT_EQ(Vibrations(), (Calls{{"vibrateShort"}}));
  // Two plays for two gains: the vibration switch silences only the vibration, not the sound.
  EXPECT_EQ(Audio().CountPlayed("add_diamonds"), 2);
}

// Four requests, three as an effect and one as music, share a single log line, so a missing file
// cannot flood the log.
TEST_F(AudioTest, AMissingSoundIsLoggedOnceAndPlaysNothing) {
  for (int i = 0; i < 3; ++i) Audio().PlayEffectByKey("no_such_sound");
  Audio().PlayMusicByKey("no_such_sound");
  EXPECT_FALSE(Audio().IsPlayingEffect("no_such_sound"));
  EXPECT_FALSE(Audio().IsMusicPlaying());
  EXPECT_TRUE(Audio().played().empty());
  Frame();
  // The failed effects do get entries at first, which the next frame clears away.
  EXPECT_TRUE(Audio().effects.empty()) << "cleaned up like an ended effect";
  EXPECT_EQ(Count(LogText(), "cannot load sound " + AudioPlayer::SoundFile("no_such_sound") + ": no such file"), 1u);

  // A file that is not a sound.
  std::ofstream(dir / "broken.wav") << "RIFF....WAVEnot really";
  // The file starts like a WAV but holds no usable sound. Load reports this with null and one log
  // line.
  EXPECT_EQ(Silent().Load((dir / "broken.wav").string()), nullptr);
  EXPECT_EQ(Count(LogText(), "cannot load sound " + (dir / "broken.wav").string()), 1u);
}

TEST_F(AudioTest, ThrottledEffectsPlayOncePerGapFixedByTheFirstRequest) {
  AudioHelper& helper = *AudioHelper::Instance();
  Frame();  // the helper counts frames from here
  struct Request {
    double at;  // seconds after the first request
    const char* key;
    float gap;
  };
  // With the gap at 0.3, fight2 plays at 0, is refused at 0.2, plays at 0.35, is refused at 0.45
  // (only 0.1 later) and plays at 0.7. The stop sound plays at 0 and at 0.55.
  const Request requests[] = {{0, "fight2", 0.3f},  {0, "stop", 0.3f},      {0.2, "fight2", 0.3f},
                              {0.2, "stop", 0.05f}, {0.35, "fight2", 0.3f}, {0.45, "fight2", 0.05f},
                              {0.55, "stop", 0.3f}, {0.7, "fight2", 0.01f}};
  double start = rt::Engine::Get().NowSeconds();
  for (const Request& r : requests) {
    // Advances by what is still missing to the planned moment, so rounding in one step does not
    // add up over the list.
    Advance(start + r.at - rt::Engine::Get().NowSeconds());
    helper.PlayAudio(r.key, r.gap);
  }
  EXPECT_EQ(Audio().CountPlayed("fight2"), 3) << "at 0, 0.35 and 0.7";
  EXPECT_EQ(Audio().CountPlayed("stop"), 2) << "at 0 and 0.55";
  EXPECT_FLOAT_EQ(helper.maxIntervalMap["stop"], 0.3f);
  // The extra 0.0167 is the single frame run before the first request.
  EXPECT_NEAR(helper.elpasedTime, 0.7 + 0.0167, 0.001);
}

// Both backends without a screen must stay silent, so tests never need a sound device.
TEST(AudioBackend, HeadlessEnginesGetTheSilentBackend) {
  for (rt::Backend b : {rt::Backend::None, rt::Backend::Software}) {
    auto backend = AudioBackend::Create(b);
    EXPECT_FALSE(backend->audible());
    EXPECT_NE(dynamic_cast<SilentAudioBackend*>(backend.get()), nullptr);
  }
}

// The real mixer, heard by nobody: SDL's dummy driver consumes the sound in real time.
TEST(AudioBackend, MixerPlaysPausesAndStopsVoicesOnAsManyChannelsAsNeeded) {
  // The missing file below is asked for on purpose, so its message is kept off the console.
  rt::SetLogToStderr(false);
  // SDL reads the variable when it opens the audio device, so it is set only around Open() and
  // removed right after.
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  auto mixer = MixerAudioBackend::Open();
  unsetenv("SDL_AUDIODRIVER");
  // Without the dummy driver there is nothing to test, which counts as skipped and not as failed.
  if (!mixer) GTEST_SKIP() << "no SDL dummy sound driver";
  EXPECT_TRUE(mixer->audible());
  EXPECT_EQ(mixer->Load(AudioPlayer::SoundFile("no_such_sound")), nullptr);
  const AudioClip* bg = mixer->Load(AudioPlayer::SoundFile("bg"));
  ASSERT_NE(bg, nullptr);
  // The same pointer comes back, so a clip is shared by all voices that play it.
  EXPECT_EQ(mixer->Load(AudioPlayer::SoundFile("bg")), bg) << "loaded once";
  std::string error;
  EXPECT_NEAR(bg->seconds, SilentAudioBackend::WavSeconds(bg->file, error), 0.01);

  // Looped, so nothing ends while the test looks.
  std::vector<AudioBackend::Voice> voices;
  // Far more voices than the 8 channels SDL_mixer starts with, so the backend has to add channels.
  // Odd ones play at pitch 1.5, so changed and unchanged sound run side by side.
  for (int i = 0; i < 40; ++i) voices.push_back(mixer->Play(*bg, true, i % 2 ? 1.5f : 1, 0.5f));
  for (auto v : voices) EXPECT_TRUE(mixer->IsPlaying(v)) << v;
  mixer->Pause(voices[0]);
  EXPECT_FALSE(mixer->IsPlaying(voices[0]));
  // A paused voice keeps its channel: a new one does not take it.
  AudioBackend::Voice extra = mixer->Play(*bg, true, 1, 1);
  // Had the new voice been given the paused one's channel, resuming would fail or would disturb
  // the new voice; both have to play.
  mixer->Resume(voices[0]);
  EXPECT_TRUE(mixer->IsPlaying(voices[0]));
  EXPECT_TRUE(mixer->IsPlaying(extra));
  for (auto v : voices) mixer->Stop(v);
  for (auto v : voices) EXPECT_FALSE(mixer->IsPlaying(v));
  // The stops went to the 40 listed voices only, so the extra one must not be affected.
  EXPECT_TRUE(mixer->IsPlaying(extra));
  // A stopped voice's channel, used again, belongs to the new voice only.
  AudioBackend::Voice again = mixer->Play(*bg, true, 1, 1);
  // Acts on a handle that was stopped earlier. Handles must not be plain channel numbers, or this
  // would pause and stop whichever voice uses the channel now.
  mixer->Pause(voices[0]);
  mixer->Stop(voices[0]);
  EXPECT_TRUE(mixer->IsPlaying(again));
  // 0 stands for no voice, so it can be asked about and never plays.
  EXPECT_FALSE(mixer->IsPlaying(0));
}

}  // namespace
