// The design tables: one text read as every table at once, through ConfigMan's own loading.
#include "FuzzWorld.h"
#include "config/ConfigMan.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static ConfigMan* cm = [] {
    fuzz::OpenWorld();
    return ConfigMan::Instance();
  }();
  const std::string text = fuzz::Text(data, size);
  cm->SetSource(ConfigSource{"the fuzz input", [&text](const std::string& path) -> std::optional<ConfigText> {
                               return ConfigText{path, text};
                             }});
  cm->Reload();
  // The lookups the game makes at start-up.
  cm->GetLevelConfig(1, "a");
  cm->GetLevelConfig(cm->GetMaxLevel(), "b");
  cm->GetElementDetailConfig(WormType::Wood);
  cm->GetProductionElementDetails();
  cm->GetMaxStateConfig();
  cm->GetSkinConfig(1, ItemType::SKIN);
  cm->GetDiamondsConfigList("a");
  cm->GetServerHttpConfig();
  return 0;
}
