#pragma once
#include <map>
#include <string>

#include "config/ConfigTypes.h"
#include "runtime/Component.h"

// One view template per element kind, by resource path, and a default for any other kind.
class ElementTemplateSet : public rt::Component {
 public:
  std::map<WormType, std::string> templates;
  std::string defaultTemplate;

  const std::string& GetTemplate(WormType type) const {
    auto it = templates.find(type);
    return it == templates.end() ? defaultTemplate : it->second;
  }
};
