#pragma once
#include <string>

// One game-server endpoint.
struct ServerHttpConfig {
  std::string url;
  std::string port;
  std::string secret;
};

// The endpoints a build can talk to; ServerType picks one.
struct ServerConfig {
  ServerHttpConfig debug;
  ServerHttpConfig release;
  ServerHttpConfig local;
  ServerHttpConfig localprod;
};
