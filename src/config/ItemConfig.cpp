#include "config/ItemConfig.h"

#include "config/GamePrefix.h"

const rt::Sprite* ItemConfig::GetSprite() const {
  return rt::Resources::GetSprite(std::string(kGamePrefix) + atlas, image);
}

const rt::Sprite* PropConfig::GetSprite() const {
  return rt::Resources::GetSprite(std::string(kGamePrefix) + "UI", image);
}
