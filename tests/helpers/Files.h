#pragma once
#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// Reading what the game and its child processes write.

// The whole file; "" when there is none.
inline std::string ReadFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

inline std::vector<std::string> FileLines(const std::filesystem::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Whether a line of the file contains the text.
inline bool AnyLineHas(const std::filesystem::path& file, const std::string& text) {
  for (const std::string& line : FileLines(file))
    if (line.find(text) != std::string::npos) return true;
  return false;
}

// One JSON value a line; a line that does not parse is a discarded value.
inline std::vector<nlohmann::json> JsonLines(const std::filesystem::path& file) {
  std::vector<nlohmann::json> lines;
  for (const std::string& line : FileLines(file)) lines.push_back(nlohmann::json::parse(line, nullptr, false));
  return lines;
}

// What a child process writes into the file, once it is there (5 s at most), then removes it;
// "" when it did not come.
inline std::string TakeFile(const std::filesystem::path& file) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (!std::filesystem::exists(file) && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  std::string text = ReadFile(file);
  std::filesystem::remove(file);
  return text;
}
