#pragma once
#include <functional>
#include <optional>

#include "config/SkinConfig.h"

// The free skin offer. Minimal form: no dialog yet; the offer is logged and kept in
// lastOffered, and on the next frame it closes as if declined.
class CorvaleFreeSkinComponent {
 public:
  static inline std::optional<SkinConfig> lastOffered;
  static inline int offers = 0;

  static void CreateAndPop(const SkinConfig& config, std::function<void()> callback);
};
