// Shared set-up of the toolkit tests: a fresh runtime with its store in a temporary folder,
// the game state back at its start values, and the "toolkit" fixture library (see
// fixtures/assets/toolkit/README.md) as the library of the root scope, with its main clip on
// the stage.
#pragma once
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>

#include "tests/toolkit/fresh_run.h"
#include "reusables/VarClass.h"
#include "runtime/clip.h"
#include "runtime/library.h"
#include "runtime/runtime.h"
#include "runtime/sound.h"
#include "runtime/trace.h"
#include "tests/support/recording_audio.h"

namespace toolkit_test {

inline std::string makeTempDir() { return test_support::makeTempDir("toolkit"); }
using test_support::optionsFor;

class ToolkitTest : public test_support::FreshRun {
 protected:
  ToolkitTest() : FreshRun("toolkit") {
    rec = &test_support::recorder(R.sound());
    std::string err;
    lib = rt::Library::load("toolkit", ZORELLE_TEST_DIR "/fixtures/assets", &err);
    EXPECT_TRUE(lib) << err;
    if (!lib) return;
    R.rootScope()->setLibrary(lib);
    root = lib->create(lib->mainSymbol());
    R.stage().addChild(root);
  }

  template <class T = rt::Clip>
  std::shared_ptr<T> get(const std::string& name) const {
    return root ? root->child<T>(name) : nullptr;
  }
  rt::Store& store() { return R.stores().open("level"); }

  test_support::RecordingAudioBackend* rec = nullptr;
  std::shared_ptr<rt::Library> lib;
  rt::ClipRef root;
};

}  // namespace toolkit_test
