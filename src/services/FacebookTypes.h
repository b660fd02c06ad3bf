#pragma once
#include <string>

// The social network's answers from the native side, read by field name.
struct FBLoginResponse {
  bool success = false;
  std::string errorMsg;
  std::string id;     // the player's id on the social network
  std::string token;  // access token: never logged
  std::string email;
  std::string name;
};

struct FBShareResponse {
  bool success = false;
  std::string message;  // why it failed
};
