// Text downloads by address: from the promotion server (libcurl on a worker thread), from a
// module's package, or from a scripted network in tests.
//
// Addresses:
//   "http://..." or "https://..."   an absolute web address, fetched as given;
//   "package:" + relative            a file of the requesting module's package;
//   anything else                    a path under the promotion server's base address.
// Download::packaged() and Network::serverAddress() build the first two kinds.
//
// Every download ends exactly once, on a later tick than the call that started it: "complete"
// (event text = the body) or "ioError" (event text = the reason). It fails on a transport
// error, an HTTP status outside 200-299, a body above kMaxBody bytes, or no completion within
// kDeadlineMs of game time. With no promotion server set, a server path fails with kNoServer
// without a transfer (the console is told once). The pending download belongs to the scope current at load():
// cancelling that scope drops it (the worker may finish; its result is ignored).
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "runtime/events.h"
#include "runtime/scope.h"
#include "runtime/timer.h"

namespace rt {

// What a scripted network answers for one request.
struct NetworkAnswer {
  enum class Kind { Body, Fail, Never };
  Kind kind = Kind::Body;
  std::string body;    // Body: the text (or picture bytes) delivered
  std::string reason;  // Fail: the error text
  double delayMs = 0;  // game time until the answer; 0 = the next tick

  static NetworkAnswer ok(std::string body, double delayMs = 0) {
    return {Kind::Body, std::move(body), {}, delayMs};
  }
  static NetworkAnswer fail(std::string reason = "network unreachable", double delayMs = 0) {
    return {Kind::Fail, {}, std::move(reason), delayMs};
  }
  // No answer at all: the download runs into its game-time deadline.
  static NetworkAnswer never() { return {Kind::Never, {}, {}, 0}; }
};

// A network answered inside the process in place of the real one (headless test runs).
// Installed with Network::setScripted.
class ScriptedNetwork {
 public:
  virtual ~ScriptedNetwork() = default;
  // The answer to a request of an absolute address.
  virtual NetworkAnswer answer(const std::string& absolute) = 0;
};

// The network of the current runtime.
class Network {
 public:
  // Null (the default) = the real network. A scripted one lasts until the current runtime
  // ends.
  static void setScripted(std::shared_ptr<ScriptedNetwork> network);
  static std::shared_ptr<ScriptedNetwork> scripted();

  // The promotion server's base address (the runtime's option; empty when there is none).
  static std::string serverBase();
  // Base + relative, with exactly one "/" between them.
  static std::string serverAddress(const std::string& relative);
  static bool isWebAddress(const std::string& address);

  // Real transfers run on one libcurl worker thread (http and https only, at most 3
  // redirects), started with the first one and stopped and joined when the runtime ends.
  // Real transfers the worker still holds (for tests and diagnostics).
  static size_t activeTransfers();
  // Downloads (picture loads included) started and not yet ended or dropped.
  static size_t pendingDownloads();
  // Blocks the calling (game) thread until the worker holds at most `stillBusy` transfers, for
  // at most `realMs` of real time; true when it got there. Every transfer that left the worker
  // has then posted its result, which the next tick delivers. For tests against a real server.
  static bool waitIdle(double realMs, size_t stillBusy = 0);
};

class Download : public EventSource, public std::enable_shared_from_this<Download> {
 public:
  enum class State { Idle, Pending, Complete, Failed };
  static constexpr size_t kMaxBody = 4u * 1024u * 1024u;
  static constexpr double kDeadlineMs = 20000;
  // Real-time limit handed to libcurl; the game-time deadline normally comes first.
  static constexpr long kTransferTimeoutMs = 25000;
  // The failure of a server path while no promotion server is set.
  static constexpr const char* kNoServer = "no promotion server";

  Download();
  ~Download() override;

  static std::shared_ptr<Download> make() { return std::make_shared<Download>(); }
  // The address of a file in the requesting module's package.
  static std::string packaged(const std::string& relative) { return "package:" + relative; }

  // Starts a download; a pending one is dropped first (its notices never come).
  void load(const std::string& address);
  // Drops a pending download without any notice; the state goes back to Idle.
  void cancel();

  State state() const { return state_; }
  bool pending() const { return state_ == State::Pending; }
  // The body once complete (empty otherwise).
  const std::string& data() const { return data_; }
  // The failure reason once failed.
  const std::string& error() const { return error_; }
  // The resolved address of the latest load (absolute web address or package path).
  const std::string& address() const { return address_; }

 private:
  struct Token;
  void startWeb(const std::string& url);
  void setState(State s);
  void finish(uint64_t serial, bool ok, std::string text);
  void dropPending();
  // Stops the deadline, unhooks the scope and lets go of the worker's transfer.
  void releasePending();

  State state_ = State::Idle;
  std::string data_, error_, address_;
  uint64_t serial_ = 0;
  std::shared_ptr<Token> token_;  // lets posted results find this object while it lives
  ScopeRef scope_;                // the requesting scope of the pending load
  uint64_t cancelHook_ = 0;
  TimerRef deadline_;
  TimerRef scriptedTimer_;          // a scripted answer due later
  std::shared_ptr<void> transfer_;  // the worker's record of a real transfer
};

using DownloadRef = std::shared_ptr<Download>;

}  // namespace rt
