#include "config/ItemConfig.h"

#include "config/ConfigMan.h"

const rt::Sprite* ItemConfig::GetSprite() const {
  return rt::Resources::GetSprite(std::string(ConfigMan::RESOURCE_PREFIX) + atlas, image);
}

const rt::Sprite* PropConfig::GetSprite() const {
  return rt::Resources::GetSprite(std::string(ConfigMan::RESOURCE_PREFIX) + "UI", image);
}
