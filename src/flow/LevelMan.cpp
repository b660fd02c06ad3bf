#include "flow/LevelMan.h"

#include "flow/HttpMan.h"

void LevelMan::TryUploadLevel(const std::string& data, std::function<void(bool)> done) {
  auto reply = [done = std::move(done)](bool ok) {
    if (done) done(ok);
  };
  if (editServerConfig)
    HttpMan::Instance()->EditLevel(data, editServerConfig->_id, std::move(reply));
  else
    HttpMan::Instance()->UploadLevel(data, std::move(reply));
}
