// Running the real window in a test: a private X server, environment variables set for one
// test, and SDL input events as a device would send them.
#pragma once
#include <SDL.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace test_support {

// Sets an environment variable for the life of the object, then puts the old value back.
class EnvVar {
 public:
  EnvVar(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  ~EnvVar() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }
  EnvVar(const EnvVar&) = delete;
  EnvVar& operator=(const EnvVar&) = delete;

 private:
  const char* name_;
  std::optional<std::string> old_;
};

// A private Xvfb for the life of the object. It picks a free display itself and reports it
// through a pipe once it accepts connections.
class Xvfb {
 public:
  static std::optional<std::string> findOnPath() {
    const char* path = std::getenv("PATH");
    std::string p = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= p.size()) {
      size_t end = p.find(':', start);
      if (end == std::string::npos) end = p.size();
      std::filesystem::path cand = std::filesystem::path(p.substr(start, end - start)) / "Xvfb";
      if (access(cand.c_str(), X_OK) == 0) return cand.string();
      start = end + 1;
    }
    return std::nullopt;
  }

  explicit Xvfb(const std::string& exe) {
    int fds[2];
    if (pipe(fds) != 0) return;
    pid_ = fork();
    if (pid_ == 0) {
      close(fds[0]);
      int null = open("/dev/null", O_WRONLY);
      if (null >= 0) {
        dup2(null, 1);
        dup2(null, 2);
      }
      std::string fd = std::to_string(fds[1]);
      execl(exe.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "800x480x24",
            "-nolisten", "tcp", static_cast<char*>(nullptr));
      _exit(127);
    }
    close(fds[1]);
    if (pid_ < 0) {
      close(fds[0]);
      return;
    }
    // Blocks until the server is ready (it writes the number) or dies (end of file).
    std::string num;
    char c;
    while (read(fds[0], &c, 1) == 1 && c != '\n') num += c;
    close(fds[0]);
    if (!num.empty()) display_ = ":" + num;
  }
  ~Xvfb() {
    if (pid_ > 0) {
      kill(pid_, SIGTERM);
      int status = 0;
      waitpid(pid_, &status, 0);
    }
  }
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;
  const std::string& display() const { return display_; }

 private:
  pid_t pid_ = -1;
  std::string display_;
};

// A display for SDL's X11 driver, and the dummy audio driver, for the life of the object:
// a private Xvfb when there is one, else the display the tests run under. `why()` says why
// there is none (the test then skips).
class WindowDisplay {
 public:
  WindowDisplay() {
    if (auto exe = Xvfb::findOnPath()) {
      server_.emplace(*exe);
      if (server_->display().empty()) {
        why_ = "Xvfb did not start";
        return;
      }
      display_.emplace("DISPLAY", server_->display());
      driver_.emplace("SDL_VIDEODRIVER", "x11");
    } else if (!std::getenv("DISPLAY")) {
      why_ = "no display and no Xvfb";
    }
  }
  const std::string& why() const { return why_; }

 private:
  std::optional<Xvfb> server_;
  std::optional<EnvVar> display_, driver_;
  EnvVar audio_{"SDL_AUDIODRIVER", "dummy"};
  std::string why_;
};

inline bool pushEvent(SDL_Event e) { return SDL_PushEvent(&e) == 1; }

inline SDL_Event keyEvent(bool down, SDL_Scancode sc, SDL_Keycode sym) {
  SDL_Event e{};
  e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
  e.key.state = down ? SDL_PRESSED : SDL_RELEASED;
  e.key.keysym.scancode = sc;
  e.key.keysym.sym = sym;
  return e;
}

}  // namespace test_support
