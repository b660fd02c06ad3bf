/*
 * Finds sprites by atlas and image; PropConfig is tied to the UI atlas.
 */
#include "config/ItemConfig.h"

#include "config/GamePrefix.h"

const rt::Sprite* ItemConfig::GetSprite() const { return rt::Resources::GetSprite(GamePath(atlas), image); }

const rt::Sprite* PropConfig::GetSprite() const { return rt::Resources::GetSprite(kUIAtlas, image); }
