// A fresh folder for one test's saved game, and runtime options that put the store there.
#pragma once
#include <stdlib.h>

#include <string>

#include "runtime/runtime.h"

namespace test_support {

// Makes /tmp/zorelle-<tag>-XXXXXX (falls back to /tmp when that fails).
inline std::string makeTempDir(const std::string& tag) {
  std::string tmpl = "/tmp/zorelle-" + tag + "-XXXXXX";
  const char* d = mkdtemp(tmpl.data());
  return d ? std::string(d) : std::string("/tmp");
}

inline rt::RuntimeOptions optionsFor(const std::string& dir) {
  rt::RuntimeOptions o;
  o.dataDir = dir;
  return o;
}

}  // namespace test_support
