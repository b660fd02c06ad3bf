#pragma once
#include <string>

namespace rt {

// One PNG showing every picture of every atlas folder under Corvale/ (each folder holding .svg or
// .png files): a section per atlas, each picture fitted into a checkerboard cell with its name,
// native size and slice borders under it. Runs headless on its own software-rendered engine,
// replacing any engine that exists.
class ContactSheet {
 public:
  static constexpr int kWidth = 2400;
  static constexpr int kMaxHeight = 16000;
  static bool Write(const std::string& file, int width = kWidth);
};

}  // namespace rt
