// What the process writes to its standard error (the console) while a piece of code runs.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace test_support {

inline std::string stderrOf(const std::function<void()>& fn) {
  namespace fs = std::filesystem;
  const fs::path file = fs::temp_directory_path() / ("zorelle-stderr-" + std::to_string(getpid()) + ".txt");
  std::fflush(stderr);
  const int saved = dup(STDERR_FILENO);
  FILE* f = std::fopen(file.c_str(), "w");
  if (!f) return "(no capture)";
  dup2(fileno(f), STDERR_FILENO);
  fn();
  std::fflush(stderr);
  dup2(saved, STDERR_FILENO);
  close(saved);
  std::fclose(f);
  std::ifstream in(file);
  std::stringstream got;
  got << in.rdbuf();
  fs::remove(file);
  return got.str();
}

}  // namespace test_support
