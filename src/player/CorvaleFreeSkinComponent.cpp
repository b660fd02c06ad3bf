#include "player/CorvaleFreeSkinComponent.h"

#include <string>

#include "runtime/Engine.h"
#include "runtime/Log.h"

void CorvaleFreeSkinComponent::CreateAndPop(const SkinConfig& config, std::function<void()> callback) {
  lastOffered = config;
  ++offers;
  rt::LogInfo("free skin offer: skin " + std::to_string(config.id) + " of kind " +
              std::to_string(static_cast<int>(config.itemType)) + " (no dialog yet; closes as declined)");
  if (callback) rt::Delay(0, std::move(callback));
}
