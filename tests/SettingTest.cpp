/*
 * Drives the settings dialog by pressing its buttons by name, and checks the three switches, the
 * playing music track and the feedback mail. The fixture opens the storage once for a test and can
 * put a new engine on top of it, which shows what outlives a restart. A recording bridge takes the
 * place of the native side: it answers the version query and keeps the mail call for the test to
 * read. The version answer is set before the engine and the scene are built.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "helpers/EnvGuard.h"
#include "helpers/FreshWorld.h"
#include "helpers/RecordingBridge.h"
#include "platform/NativeBridge.h"
#include "runtime/Engine.h"
#include "runtime/InputScript.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
#include "runtime/Paths.h"
#include "runtime/Storage.h"
#include "runtime/SystemInfo.h"
#include "runtime/UIBuild.h"
#include "services/AppConstant.h"
#include "services/AudioPlayer.h"
#include "services/CorvaleSettingComponent.h"
#include "services/DialogManager.h"

namespace {

class SettingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A failed ASSERT here leaves SetUp at once, and the framework then skips the test body.
    ASSERT_TRUE(world.OpenStorage());
    bridge->strs["getVersion"] = "2.4.1";
    NewRun();
  }
  // TearDown runs before the members are destroyed, so the world closes while the bridge still
  // exists.
  void TearDown() override { world.Close(); }

  // A fresh process on the same storage.
  void NewRun() {
    world.NewEngine();
    rt::Localization::Load("en");
    LoadCanvasScene("Home");
  }
  CorvaleSettingComponent* Open() {
    CorvaleSettingComponent* s = CorvaleSettingComponent::CreateAndPop();
    rt::Engine::Get().Advance(0.3);  // the opening animation
    return s;
  }
  // Looks the instance up at each use, so no pointer is carried across NewRun.
  AudioPlayer& audio() { return *AudioPlayer::Instance(); }

  FreshWorld world{"data"};
  BoundBridge<RecordingBridge> bridge;
};

TEST_F(SettingTest, SwitchesFlipTheirIndicatorsAndStayAsSetAfterARestart) {
  struct Case {
    const char* button;
    const char* key;
    // Pointers to members name the indicator without naming a dialog, so one row can be applied to
    // the dialog opened before the restart and to the one opened after it.
    rt::Node* CorvaleSettingComponent::*on;
    rt::Node* CorvaleSettingComponent::*off;
    std::function<bool(AudioPlayer&)> isOn;
  };
  const std::vector<Case> cases = {
      {"OnMusicClicked", AudioPlayer::kMusicOnKey, &CorvaleSettingComponent::ndMusicOn,
       &CorvaleSettingComponent::ndMusicOff, [](AudioPlayer& a) { return a.IsMusicOn(); }},
      {"OnVibrateClicked", AudioPlayer::kVibrateOnKey, &CorvaleSettingComponent::ndVibrateOn,
       &CorvaleSettingComponent::ndVibrateOff, [](AudioPlayer& a) { return a.IsVibrateOn(); }},
      // Last: with effects off the other buttons press silently.
      {"OnAudioClicked", AudioPlayer::kEffectOnKey, &CorvaleSettingComponent::ndAudioOn,
       &CorvaleSettingComponent::ndAudioOff, [](AudioPlayer& a) { return a.IsEffectOn(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.button);
    CorvaleSettingComponent* s = Open();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->lblVersion->text, "v2.4.1");
    // This holds in the later rows too: the rows share one storage, but each one touches just its
    // own switch.
    EXPECT_TRUE((s->*c.on)->activeSelf());  // every switch starts on
    EXPECT_FALSE((s->*c.off)->activeSelf());

    audio().ClearPlayed();
    ASSERT_TRUE(rt::InputScript::Click(c.button));
    EXPECT_FALSE(c.isOn(audio()));
    // The default of -1 tells a stored 0 from a key that was never written.
    EXPECT_EQ(rt::Storage::GetInt(c.key, -1), 0);
    EXPECT_FALSE((s->*c.on)->activeSelf());
    EXPECT_TRUE((s->*c.off)->activeSelf());
    // The press sounds while effects are on; the effects switch itself is pressed while on.
    EXPECT_EQ(audio().CountPlayed("button"), 1);

    ASSERT_TRUE(rt::InputScript::Click(c.button));
    EXPECT_TRUE(c.isOn(audio()));
    EXPECT_TRUE((s->*c.on)->activeSelf());
    // The third press leaves the switch off. Off differs from the starting state, so the restart
    // below cannot pass by falling back to the default.
    ASSERT_TRUE(rt::InputScript::Click(c.button));  // off again, and so it stays

    // s belongs to the engine replaced here and must be fetched again from a newly opened dialog.
    NewRun();
    s = Open();
    EXPECT_FALSE(c.isOn(audio()));
    EXPECT_FALSE((s->*c.on)->activeSelf());
    EXPECT_TRUE((s->*c.off)->activeSelf());
    ASSERT_TRUE(rt::InputScript::Click("OnCloseClicked"));
    EXPECT_FALSE(DialogManager::Instance()->HasDialog());
  }
}

TEST_F(SettingTest, MusicSwitchPausesAndContinuesTheTrack) {
  audio().PlayMusicByKey("bg", true);
  ASSERT_EQ(audio().musics.size(), 1u);
  AudioSource* track = audio().musics[0].get();
  ASSERT_NE(track, nullptr);
  ASSERT_TRUE(track->isPlaying());
  Open();
  ASSERT_TRUE(rt::InputScript::Click("OnMusicClicked"));
  EXPECT_FALSE(track->isPlaying());
  // Time passes while the track is paused, and the paused source must stay in the list, since the
  // next press has to continue that same one.
  rt::Engine::Get().Advance(1);
  ASSERT_TRUE(rt::InputScript::Click("OnMusicClicked"));
  EXPECT_TRUE(track->isPlaying());
  EXPECT_EQ(audio().musics.size(), 1u);  // the same track goes on, not a new one
  // Effects and vibration leave the music alone.
  ASSERT_TRUE(rt::InputScript::Click("OnAudioClicked"));
  ASSERT_TRUE(rt::InputScript::Click("OnVibrateClicked"));
  EXPECT_TRUE(track->isPlaying());
}

TEST_F(SettingTest, FeedbackMailCarriesTheReportBelowTenEmptyLines) {
  // The guard covers the click as well as the opening. The mail spells the language out in
  // English, "German", but gives the region as its code, AT.
  EnvGuard locale("LC_ALL", "de_AT.UTF-8");
  Open();
  ASSERT_TRUE(rt::InputScript::Click("OnContactClicked"));
  auto mails = bridge->Of("sendEmail");
  ASSERT_EQ(mails.size(), 1u);
  ASSERT_EQ(mails[0].args.size(), 3u);
  EXPECT_EQ(mails[0].args[0], AppConstant::FeedBackEmail);
  // Without this line the comparison above would also hold for an empty address.
  EXPECT_FALSE(mails[0].args[0].empty());
  EXPECT_EQ(mails[0].args[1], "Corvale Feedback");
  // The adjacent literals are joined into one before DeviceModel is added. The version stands here
  // without the "v" that the dialog's label puts before it.
  EXPECT_EQ(mails[0].args[2],
            "My problem/suggestion is:\n\n\n\n\n\n\n\n\n\n"
            "Please don't delete the important info below!\n"
            "Version=2.4.1\n"
            "Language=German\n"
            "Region=AT\n"
            "Model=" +
                rt::SystemInfo::DeviceModel() + "\n");
  EXPECT_TRUE(DialogManager::Instance()->HasDialog());  // the dialog stays open
}

}  // namespace
