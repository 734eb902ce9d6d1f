// The local promotion server (tests/promo_server.py) as a child process serving one folder on
// 127.0.0.1. It prints its port first; it leaves when this object goes, or when the test
// process dies (its standard input closes).
#pragma once
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace test_support {

class PromoServerProcess {
 public:
  explicit PromoServerProcess(const std::string& root) { start(root); }
  ~PromoServerProcess() { stop(); }
  PromoServerProcess(const PromoServerProcess&) = delete;
  PromoServerProcess& operator=(const PromoServerProcess&) = delete;

  bool running() const { return port_ > 0; }
  // Why it is not running ("" when it is).
  const std::string& why() const { return why_; }
  std::string base() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  void start(const std::string& root) {
    stop();
    why_.clear();
    std::string python;
    const char* path = std::getenv("PATH");
    std::stringstream dirs(path ? path : "");
    for (std::string dir; std::getline(dirs, dir, ':');)
      if (!dir.empty() && access((dir + "/python3").c_str(), X_OK) == 0) {
        python = dir + "/python3";
        break;
      }
    if (python.empty()) {
      why_ = "python3 is not on PATH";
      return;
    }
    int out[2], in[2];
    if (pipe(out) != 0 || pipe(in) != 0) {
      why_ = "no pipes";
      return;
    }
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    for (int fd : {out[0], out[1], in[0], in[1]}) posix_spawn_file_actions_addclose(&fa, fd);
    std::string script = ZORELLE_TEST_DIR "/promo_server.py";
    std::string rootArg = root;
    std::string portOnly = "--port-only";  // the port alone, and gone when our end of stdin closes
    std::vector<char*> argv = {python.data(), script.data(), portOnly.data(), rootArg.data(), nullptr};
    const int rc = posix_spawn(&pid_, python.c_str(), &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(out[1]);
    close(in[0]);
    in_ = in[1];
    if (rc != 0) {
      close(out[0]);
      pid_ = -1;
      why_ = "python3 did not start";
      return;
    }
    FILE* f = fdopen(out[0], "r");
    char line[32] = {};
    if (f && std::fgets(line, sizeof line, f)) port_ = std::atoi(line);
    if (f) std::fclose(f);
    if (port_ <= 0) {
      stop();
      why_ = "the server printed no port";
    }
  }

  void stop() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      waitpid(pid_, nullptr, 0);
      pid_ = -1;
    }
    if (in_ >= 0) close(in_), in_ = -1;
    port_ = 0;
  }

 private:
  pid_t pid_ = -1;
  int in_ = -1;
  int port_ = 0;
  std::string why_;
};

}  // namespace test_support
