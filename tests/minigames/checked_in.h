// A file the tests write, compared with the checked-in copy: the test fails where they differ.
// With ZORELLE_REMAKE_SCRIPTS set in the environment the checked-in copy is written anew instead.
#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace test_support {

inline void compareWithCheckedIn(const std::string& path, const std::string& made) {
  if (std::getenv("ZORELLE_REMAKE_SCRIPTS")) {
    std::ofstream(path) << made;
    return;
  }
  std::ifstream in(path);
  std::ostringstream checkedIn;
  checkedIn << in.rdbuf();
  if (checkedIn.str() == made) return;
  // The first line that differs, so the failure says where.
  std::istringstream a(checkedIn.str()), b(made);
  std::string la, lb;
  int line = 0;
  while (true) {
    ++line;
    const bool moreA = static_cast<bool>(std::getline(a, la)), moreB = static_cast<bool>(std::getline(b, lb));
    if (!moreA && !moreB) break;
    if (!moreA || !moreB || la != lb) break;
  }
  ADD_FAILURE() << path << " is not the plan played, from line " << line << ": checked in \"" << la
                << "\", played \"" << lb << "\" (remake it with ZORELLE_REMAKE_SCRIPTS=1)";
}

}  // namespace test_support
