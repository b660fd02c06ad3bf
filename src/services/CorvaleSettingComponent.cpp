/*
 * Builds the settings dialog in code and ties its three switch rows to the flags AudioPlayer keeps
 * in storage. CreateAndPop instantiates the registered template, Refresh copies the stored flags
 * into the rows, and only then is the dialog popped up. Each row handler flips its flag, then
 * reads it back to choose which indicator to show, so the screen follows what was stored. Music
 * needs one more step, because its flag alone does not touch tracks that are already running. The
 * contact button composes a mail with version, language, region and device details.
 */
#include "services/CorvaleSettingComponent.h"

#include <map>

#include "config/GamePrefix.h"
#include "runtime/Localization.h"
#include "runtime/Log.h"
#include "runtime/Resources.h"
#include "runtime/SystemInfo.h"
#include "runtime/UIBuild.h"
#include "services/AppConstant.h"
#include "services/AudioPlayer.h"
#include "services/ShareManager.h"
#include "services/Utils.h"

namespace {
constexpr rt::Color kInk = rt::Color::Rgb(58, 45, 42);
constexpr float kPanelW = 620, kPanelH = 790;
constexpr float kRowW = 540, kRowH = 112;

// The two faces of one switch. They fill the same row, so just one of them should be active at a
// time; ShowPair sees to that.
struct Row {
  rt::Node* on;
  rt::Node* off;
};

// One switch row: the whole row is the button; the indicator pair is an icon and a pill each.
Row SwitchRow(rt::Node* panel, const std::string& button, const std::string& label, const std::string& iconOn,
              const std::string& iconOff, float y, std::function<void()> onClick) {
  using namespace rt;
  // The background image is what receives the press, and the UIButton added to its node makes the
  // whole row clickable.
  UIImage* bg = ui::Solid(panel, button, Color::Rgb(58, 45, 42, 22), ui::kTop, {0, y}, {kRowW, kRowH});
  bg->node()->AddComponent<UIButton>()->onClick = std::move(onClick);
  Node* row = bg->node();
  UIText* text = ui::Text(row, "lbName", label, 40, kInk, ui::kLeft, {240, 0}, {260, 80});
  text->bold = true;
  text->align = UIText::Align::Left;

  // Builds one face, the icon on the left and the state pill on the right, under a holder node so
  // that a single SetActive call shows or hides both.
  auto indicator = [&](const std::string& name, const std::string& iconSprite, const std::string& pill,
                       const std::string& state) {
    Node* holder = ui::Fill(row, name);
    // The icon and the pill take no touches, so a press on them goes to the row's button behind.
    ui::Image(holder, "icon", kUIAtlas, iconSprite, ui::kLeft, {54, 0}, {72, 72})->raycastTarget = false;
    UIImage* pillImage = ui::Sliced(holder, "pill", kUIAtlas, pill, ui::kRight, {-86, 0}, {148, 72});
    pillImage->raycastTarget = false;
    UIText* stateText =
        ui::Text(pillImage->node(), "Text", state, 32, Color::Rgb(255, 255, 255), ui::kCenter, {0, 3}, {128, 56});
    stateText->bold = true;
    stateText->outlineColor = Color::Rgb(0, 0, 0, 90);
    stateText->outlineWidth = 2;
    return holder;
  };
  Row r;
  r.on = indicator("On", iconOn, "btn_green", Localization::Get("switch_on"));
  r.off = indicator("Off", iconOff, "btn_grey", Localization::Get("switch_off"));
  return r;
}

rt::Node* BuildSettingView(rt::Node* parent) {
  using namespace rt;
  Node* root = ui::Fill(parent, "SettingView");
  // Attached first, since the row and button callbacks below capture this pointer. Its node fields
  // are filled at the end, once the widgets exist.
  auto* setting = root->AddComponent<CorvaleSettingComponent>();

  Node* panel = ui::Sliced(root, "bg", kUIAtlas, "panel", ui::kCenter, {0, 0}, {kPanelW, kPanelH})->node();
  UIText* title =
      ui::Text(panel, "lbTitle", Localization::Get("setting_title"), 50, kInk, ui::kTop, {0, -66}, {kPanelW - 170, 76});
  title->bold = true;
  ui::Solid(panel, "line", Color::Rgb(58, 45, 42, 40), ui::kTop, {0, -116}, {kPanelW - 80, 3})->raycastTarget = false;

  // The rows are placed 132 apart, at -196, -328 and -460: the row height of 112 plus a gap of 20.
  // A further row would have to keep that step and the panel height would have to grow with it.
  Row audio = SwitchRow(panel, "OnAudioClicked", Localization::Get("setting_sound"), "icon_sound", "icon_sound_off",
                        -196, [setting] { setting->OnAudioClicked(); });
  Row music = SwitchRow(panel, "OnMusicClicked", Localization::Get("setting_music"), "icon_music", "icon_music_off",
                        -328, [setting] { setting->OnMusicClicked(); });
  Row vibrate = SwitchRow(panel, "OnVibrateClicked", Localization::Get("setting_vibrate"), "icon_vibration",
                          "icon_vibration_off", -460, [setting] { setting->OnVibrateClicked(); });

  ui::Button(panel, "OnContactClicked", kUIAtlas, "btn_blue", Localization::Get("setting_contact"), ui::kBottom,
             {0, 152}, {380, 104}, [setting] { setting->OnContactClicked(); });
  // The label stays empty until Refresh writes the version into it.
  UIText* version =
      ui::Text(panel, "lblVersion", "", 30, Color::Rgb(58, 45, 42, 150), ui::kBottom, {0, 58}, {kPanelW - 120, 44});
  ui::IconButton(panel, "OnCloseClicked", kUIAtlas, "icon_close", ui::kTopRight, {-46, -46}, {68, 68},
                 [setting] { setting->OnCloseClicked(); });

  setting->ndAudioOn = audio.on;
  setting->ndAudioOff = audio.off;
  setting->ndMusicOn = music.on;
  setting->ndMusicOff = music.off;
  setting->ndVibrateOn = vibrate.on;
  setting->ndVibrateOff = vibrate.off;
  setting->lblVersion = version;
  return root;
}

// Shows exactly one of the pair; a null node is skipped, so a view without some of its indicators
// still works.
void ShowPair(rt::Node* on, rt::Node* off, bool isOn) {
  if (on) on->SetActive(isOn);
  if (off) off->SetActive(!isOn);
}
}  // namespace

// The path is used as it is, without the GamePath prefix that the rating view adds. CreateAndPop
// checks and instantiates the same bare path, so the three must change together.
void CorvaleSettingComponent::RegisterTemplate() { rt::Resources::RegisterTemplate(kViewPath, BuildSettingView); }

CorvaleSettingComponent* CorvaleSettingComponent::CreateAndPop() {
  if (!rt::Resources::HasTemplate(kViewPath)) RegisterTemplate();
  rt::Node* view = rt::Resources::Instantiate(kViewPath, nullptr);
  auto* setting = view ? view->GetComponent<CorvaleSettingComponent>() : nullptr;
  if (!setting) {
    rt::LogError("the view " + std::string(kViewPath) + " lacks its dialog component");
    // A view without its component could not be closed by its own buttons, so it is removed
    // instead of being left behind. The caller gets null in this case and when no view was made.
    if (view) rt::Engine::Get().Destroy(view);
    return nullptr;
  }
  // Both faces of each row are still active after building, so the state has to be set before the
  // dialog is shown.
  setting->Refresh();
  setting->Popup();
  return setting;
}

void CorvaleSettingComponent::Refresh() {
  AudioPlayer* audio = AudioPlayer::Instance();
  ShowPair(ndAudioOn, ndAudioOff, audio->IsEffectOn());
  ShowPair(ndMusicOn, ndMusicOff, audio->IsMusicOn());
  ShowPair(ndVibrateOn, ndVibrateOff, audio->IsVibrateOn());
  if (lblVersion) lblVersion->text = "v" + Utils::GetVersion();
}

void CorvaleSettingComponent::OnAudioClicked() {
  PlayButtonSound();
  AudioPlayer* audio = AudioPlayer::Instance();
  // Only the stored flag changes. Effects already sounding play on to their end, and the flag is
  // checked when the next one is asked for.
  audio->SetEffectOn(!audio->IsEffectOn());
  ShowPair(ndAudioOn, ndAudioOff, audio->IsEffectOn());
}

void CorvaleSettingComponent::OnMusicClicked() {
  PlayButtonSound();
  AudioPlayer* audio = AudioPlayer::Instance();
  bool on = !audio->IsMusicOn();
  audio->SetMusicOn(on);
  if (on) {
    // Resuming continues tracks from where they were paused. A track asked for while music was off
    // was never created, so there is nothing here to resume and its owner has to ask for it again.
    audio->ResumeMusics();
  } else {
    // The tracks are paused rather than stopped, which keeps their nodes and their positions for a
    // later switch back on.
    audio->PauseMusics();
  }
  ShowPair(ndMusicOn, ndMusicOff, audio->IsMusicOn());
}

void CorvaleSettingComponent::OnVibrateClicked() {
  PlayButtonSound();
  AudioPlayer* audio = AudioPlayer::Instance();
  // The new flag takes effect with the next vibration call, as each of them reads it from storage.
  audio->SetVibrateOn(!audio->IsVibrateOn());
  ShowPair(ndVibrateOn, ndVibrateOff, audio->IsVibrateOn());
}

void CorvaleSettingComponent::OnContactClicked() {
  PlayButtonSound();
  // The address comes from the app's constants; the subject and body are put together anew on each
  // press, so they carry the current language and device values.
  ShareManager::Instance()->SendEmail(AppConstant::FeedBackEmail, FeedbackSubject(), FeedbackBody());
}

void CorvaleSettingComponent::OnCloseClicked() {
  if (node()->destroyed()) return;  // a second press in the same frame
  PlayButtonSound();
  Close();
}

std::string CorvaleSettingComponent::FeedbackSubject() {
  return rt::Localization::Get("app_name") + " " + rt::Localization::Get("feed_back_title");
}

std::string CorvaleSettingComponent::FeedbackBody() {
  std::string body = "My problem/suggestion is:";
  // The first newline ends the prompt line and the others open up room for the player's own text
  // above the details.
  body.append(kFeedbackBlankLines, '\n');
  body += "Please don't delete the important info below!\n";
  body += "Version=" + Utils::GetVersion() + "\n";
  // The details are one Name=value pair per line. The language is written as an English name,
  // while the region and model go in just as the system reports them.
  body += "Language=" + LanguageName(rt::SystemInfo::Language()) + "\n";
  body += "Region=" + rt::SystemInfo::Region() + "\n";
  body += "Model=" + rt::SystemInfo::DeviceModel() + "\n";
  return body;
}

std::string CorvaleSettingComponent::LanguageName(const std::string& code) {
  // Built once, on the first call. Several codes share a name: nb, nn and no all give Norwegian,
  // and sh and sr both give SerboCroatian, so a name cannot be turned back into its code.
  static const std::map<std::string, std::string> names = {
      {"af", "Afrikaans"},  {"ar", "Arabic"},        {"be", "Belarusian"}, {"bg", "Bulgarian"},     {"ca", "Catalan"},
      {"cs", "Czech"},      {"da", "Danish"},        {"de", "German"},     {"el", "Greek"},         {"en", "English"},
      {"es", "Spanish"},    {"et", "Estonian"},      {"eu", "Basque"},     {"fi", "Finnish"},       {"fo", "Faroese"},
      {"fr", "French"},     {"he", "Hebrew"},        {"hu", "Hungarian"},  {"id", "Indonesian"},    {"is", "Icelandic"},
      {"it", "Italian"},    {"ja", "Japanese"},      {"ko", "Korean"},     {"lt", "Lithuanian"},    {"lv", "Latvian"},
      {"nb", "Norwegian"},  {"nl", "Dutch"},         {"nn", "Norwegian"},  {"no", "Norwegian"},     {"pl", "Polish"},
      {"pt", "Portuguese"}, {"ro", "Romanian"},      {"ru", "Russian"},    {"sh", "SerboCroatian"}, {"sk", "Slovak"},
      {"sl", "Slovenian"},  {"sr", "SerboCroatian"}, {"sv", "Swedish"},    {"th", "Thai"},          {"tr", "Turkish"},
      {"uk", "Ukrainian"},  {"vi", "Vietnamese"},    {"zh", "Chinese"},
  };
  // The match is exact and case-sensitive: "pt" gives Portuguese, while "pt-BR" or "PT" is not
  // found and comes back unchanged, so an unlisted language still shows up in the mail.
  auto it = names.find(code);
  return it == names.end() ? code : it->second;
}
