// Downloads: scripted network, packaged files and real transfers on one libcurl worker thread.
//
// Threads: everything here runs on the game thread except Worker::run. The worker only sees
// its Transfer records (the address, an abandon flag and a result maker made on the game
// thread) and hands finished results to the runtime with postFromWorker. The worker lives
// while the runtime that started it lives: the root scope's cancel hook (the first thing the
// runtime's destructor does) stops and joins it.
#include "runtime/download.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "runtime/module.h"
#include "runtime/runtime.h"
#include "runtime/trace.h"

namespace rt {

struct Download::Token {
  Download* self;
};

namespace {

// An address as it may appear in a trace line: no user or password, no control characters.
std::string shownAddress(const std::string& address) {
  std::string a = address;
  const size_t scheme = a.find("://");
  if (scheme != std::string::npos) {
    const size_t hostStart = scheme + 3;
    const size_t hostEnd = a.find_first_of("/?#", hostStart);
    const size_t at = a.rfind('@', hostEnd == std::string::npos ? a.size() : hostEnd);
    if (at != std::string::npos && at >= hostStart) a.erase(hostStart, at + 1 - hostStart);
  }
  std::string out;
  for (char c : a.substr(0, 200)) out += (static_cast<unsigned char>(c) < 0x20) ? '?' : c;
  return out;
}

bool startsWithNoCase(const std::string& s, const char* prefix) {
  size_t i = 0;
  for (; prefix[i]; ++i) {
    if (i >= s.size()) return false;
    if (std::tolower(static_cast<unsigned char>(s[i])) != prefix[i]) return false;
  }
  return true;
}

const std::string kPackagePrefix = "package:";

// One real transfer, shared by the requesting Download and the worker.
struct Transfer {
  std::string url;
  std::string userAgent;
  // Made on the game thread; the worker calls it to get the closure it posts.
  std::function<std::function<void()>(bool ok, std::string text)> result;
  std::atomic<bool> abandoned{false};

  // Headless runs keep results in step with the game's ticks (see "Keeping in step" below):
  // the worker leaves the result here instead of posting it, and the game thread delivers it.
  bool inStep = false;
  uint64_t requestTick = 0;
  bool ended = false;  // under the worker's lock
  bool endedOk = false;
  std::string endedText;
  bool slow = false;       // game thread: still running after the wait of the tick after it
  bool delivered = false;  // game thread

  // Worker only.
  CURL* easy = nullptr;
  std::string body;
  bool tooBig = false;
  char error[CURL_ERROR_SIZE] = {};
};

size_t writeBody(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  if (t->abandoned.load(std::memory_order_relaxed)) return 0;
  if (t->body.size() + n > Download::kMaxBody) {
    t->tooBig = true;
    return 0;  // aborts the transfer at once
  }
  t->body.append(data, n);
  return n;
}

class Worker {
 public:
  Worker(Runtime* runtime, ScopeRef deliverScope)
      : runtime_(runtime), deliverScope_(std::move(deliverScope)) {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    multi_ = curl_multi_init();
    thread_ = std::thread([this] { run(); });
  }

  ~Worker() {
    {
      std::lock_guard<std::mutex> lock(m_);
      stop_ = true;
    }
    curl_multi_wakeup(multi_);
    thread_.join();
    curl_multi_cleanup(multi_);
  }

  void submit(std::shared_ptr<Transfer> t) {
    {
      std::lock_guard<std::mutex> lock(m_);
      incoming_.push_back(std::move(t));
      ++active_;
    }
    curl_multi_wakeup(multi_);
  }

  void wake() { curl_multi_wakeup(multi_); }

  size_t active() {
    std::lock_guard<std::mutex> lock(m_);
    return active_;
  }

  // Blocks until every transfer of `list` has ended or been abandoned, or until `until`.
  void waitEnded(const std::vector<std::shared_ptr<Transfer>>& list,
                 std::chrono::steady_clock::time_point until) {
    std::unique_lock<std::mutex> lock(m_);
    idle_.wait_until(lock, until, [&list] {
      for (auto& t : list)
        if (!t->ended && !t->abandoned) return false;
      return true;
    });
  }
  bool ended(const Transfer& t) {
    std::lock_guard<std::mutex> lock(m_);
    return t.ended;
  }

  bool waitIdle(double ms, size_t stillBusy) {
    std::unique_lock<std::mutex> lock(m_);
    return idle_.wait_for(lock, std::chrono::duration<double, std::milli>(ms),
                          [this, stillBusy] { return active_ <= stillBusy; });
  }

 private:
  void run() {
    std::vector<std::shared_ptr<Transfer>> running;
    for (;;) {
      std::vector<std::shared_ptr<Transfer>> fresh;
      {
        std::lock_guard<std::mutex> lock(m_);
        if (stop_) break;
        fresh.swap(incoming_);
      }
      for (auto& t : fresh) {
        if (t->abandoned) {
          done(nullptr, t);
          continue;
        }
        begin(*t);
        curl_multi_add_handle(multi_, t->easy);
        running.push_back(t);
      }
      // Abandoned transfers (cancelled, timed out, their Download gone) are dropped at once.
      for (auto it = running.begin(); it != running.end();) {
        if ((*it)->abandoned) {
          done(&running, *it);
          it = running.begin();
        } else {
          ++it;
        }
      }
      int stillRunning = 0;
      curl_multi_perform(multi_, &stillRunning);
      int left = 0;
      while (CURLMsg* msg = curl_multi_info_read(multi_, &left)) {
        if (msg->msg != CURLMSG_DONE) continue;
        for (auto& t : running) {
          if (t->easy != msg->easy_handle) continue;
          finishTransfer(*t, msg->data.result);
          done(&running, t);
          break;
        }
      }
      curl_multi_poll(multi_, nullptr, 0, 1000, nullptr);
    }
    // Stopping: nothing more is posted.
    for (auto& t : running) {
      curl_multi_remove_handle(multi_, t->easy);
      curl_easy_cleanup(t->easy);
      t->easy = nullptr;
    }
    std::lock_guard<std::mutex> lock(m_);
    active_ = 0;
    incoming_.clear();
    idle_.notify_all();
  }

  void begin(Transfer& t) {
    CURL* e = curl_easy_init();
    t.easy = e;
    curl_easy_setopt(e, CURLOPT_URL, t.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 3L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, Download::kTransferTimeoutMs);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, 10000L);
    curl_easy_setopt(e, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(Download::kMaxBody));
    curl_easy_setopt(e, CURLOPT_USERAGENT, t.userAgent.c_str());
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, writeBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.error);
    curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
  }

  // Works out the result of a transfer libcurl has ended and posts it.
  void finishTransfer(Transfer& t, CURLcode code) {
    bool ok = false;
    std::string text;
    long status = 0;
    curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &status);
    if (t.tooBig || code == CURLE_FILESIZE_EXCEEDED) {
      text = "body above " + std::to_string(Download::kMaxBody) + " bytes";
    } else if (code != CURLE_OK) {
      text = t.error[0] ? std::string(t.error) : std::string(curl_easy_strerror(code));
    } else if (status < 200 || status > 299) {
      text = "HTTP status " + std::to_string(status);
    } else {
      ok = true;
      text = std::move(t.body);
    }
    t.body.clear();
    if (t.abandoned) return;
    if (t.inStep) {
      std::lock_guard<std::mutex> lock(m_);
      t.ended = true;
      t.endedOk = ok;
      t.endedText = std::move(text);
      return;  // done() below wakes a waiting game thread
    }
    runtime_->postFromWorker(deliverScope_, t.result(ok, std::move(text)));
  }

  // Takes a transfer off the worker (its result, if any, has been posted already).
  void done(std::vector<std::shared_ptr<Transfer>>* running, std::shared_ptr<Transfer> t) {
    if (t->easy) {
      curl_multi_remove_handle(multi_, t->easy);
      curl_easy_cleanup(t->easy);
      t->easy = nullptr;
    }
    if (running) running->erase(std::find(running->begin(), running->end(), t));
    std::lock_guard<std::mutex> lock(m_);
    if (active_ > 0) --active_;
    idle_.notify_all();
  }

  Runtime* runtime_;
  ScopeRef deliverScope_;
  CURLM* multi_ = nullptr;
  std::thread thread_;
  std::mutex m_;
  std::condition_variable idle_;
  std::vector<std::shared_ptr<Transfer>> incoming_;
  size_t active_ = 0;
  bool stop_ = false;
};

// Network state of the current runtime (game thread only).
struct NetState {
  std::weak_ptr<Scope> boundRoot;
  std::shared_ptr<ScriptedNetwork> scripted;
  std::unique_ptr<Worker> worker;
  bool saidNoServer = false;  // the console has been told there is no promotion server
  // Keeping in step: real transfers not yet delivered, in request order; the tick whose wait
  // has been done; and while a slow transfer runs, the tick and real time the clock is held to.
  std::vector<std::shared_ptr<Transfer>> inStep;
  uint64_t waitedTick = UINT64_MAX;
  bool pacing = false;
  uint64_t paceTick = 0;
  std::chrono::steady_clock::time_point paceStart;

  void forgetSteps() {
    inStep.clear();
    waitedTick = UINT64_MAX;
    pacing = false;
  }
};

NetState& net() {
  static NetState s;
  return s;
}

// Downloads in the pending state (game thread only).
size_t gPending = 0;

void beforeTick();

// Ties the network state to the running runtime: when its root scope is cancelled (the
// runtime is going away) the worker is stopped and joined and the scripted network is forgotten.
void bindToRuntime() {
  if (!Runtime::exists()) return;
  auto& s = net();
  const ScopeRef& root = R().rootScope();
  if (s.boundRoot.lock() == root) return;
  s.worker.reset();  // a worker of an earlier runtime (should not happen)
  s.forgetSteps();
  s.boundRoot = root;
  root->onCancel([] {
    auto& st = net();
    st.worker.reset();
    st.scripted.reset();
    st.forgetSteps();
    st.boundRoot.reset();
    st.saidNoServer = false;
  });
  if (R().options().headless) R().setBeforeTick(&beforeTick);
}

Worker& worker() {
  bindToRuntime();
  auto& s = net();
  if (!s.worker) s.worker = std::make_unique<Worker>(&R(), R().rootScope());
  return *s.worker;
}

// ---- Keeping in step (headless runs)
//
// The virtual clock would outrun any real transfer, so a headless run against a real server
// would see a different outcome from run to run. Instead:
// - the tick after a transfer was requested waits, for up to 1 s of real time, for every
//   transfer requested before it, then delivers those that have ended, in request order
//   (between the packaged reads and other calls posted meanwhile, in the order they came);
// - a transfer still running then is slow: while one runs, each tick waits until as much real
//   time has passed as game time has since it was found slow, and its outcome comes at the
//   first tick after it has ended.
// A server that answers within a second thus answers at the same tick on every machine and
// build, and a stalled one still loses to the game's own timers.

constexpr double kInStepWaitMs = 1000;

void deliverInStep(const std::shared_ptr<Transfer>& t) {
  t->delivered = true;
  auto& list = net().inStep;
  list.erase(std::remove(list.begin(), list.end(), t), list.end());
  if (!t->abandoned) t->result(t->endedOk, std::move(t->endedText))();
}

// Phase 1 of the tick after the request, at the transfer's place in the queue.
void takeTurn(const std::shared_ptr<Transfer>& t) {
  auto& s = net();
  if (t->abandoned) t->delivered = true;
  if (t->delivered || !s.worker) return;
  const uint64_t tick = R().tickCount();
  if (s.waitedTick != tick) {
    s.waitedTick = tick;
    std::vector<std::shared_ptr<Transfer>> fresh;
    for (auto& o : s.inStep)
      if (!o->slow && !o->delivered && o->requestTick < tick) fresh.push_back(o);
    const auto until = std::chrono::steady_clock::now() +
                       std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                           std::chrono::duration<double, std::milli>(kInStepWaitMs));
    s.worker->waitEnded(fresh, until);
  }
  if (s.worker->ended(*t)) {
    deliverInStep(t);
    return;
  }
  t->slow = true;
  if (!s.pacing) {
    s.pacing = true;
    s.paceTick = tick;
    s.paceStart = std::chrono::steady_clock::now();
  }
}

// The start of every headless tick, before its queue is delivered.
void beforeTick() {
  auto& s = net();
  // Transfers dropped before their turn (their scope went) are forgotten.
  s.inStep.erase(std::remove_if(s.inStep.begin(), s.inStep.end(),
                                [](auto& t) { return t->delivered || (t->abandoned && !t->slow); }),
                 s.inStep.end());
  if (!s.pacing || !s.worker) return;
  bool running = false;
  for (auto& t : s.inStep)
    if (t->slow && !t->abandoned && !s.worker->ended(*t)) running = true;
  if (running) {
    const uint64_t ticks = R().tickCount() - s.paceTick;
    std::this_thread::sleep_until(
        s.paceStart + std::chrono::duration_cast<std::chrono::steady_clock::duration>(
                          std::chrono::duration<double, std::milli>(ticks * 1000.0 / 60.0)));
  }
  // Slow ones that have ended come now, in request order.
  std::vector<std::shared_ptr<Transfer>> ready;
  for (auto& t : s.inStep)
    if (t->slow && (t->abandoned || s.worker->ended(*t))) ready.push_back(t);
  for (auto& t : ready) {
    if (t->abandoned) {
      t->delivered = true;
      s.inStep.erase(std::remove(s.inStep.begin(), s.inStep.end(), t), s.inStep.end());
      continue;
    }
    R().postFromWorker(R().rootScope(), [t] {
      if (!t->delivered) deliverInStep(t);
    });
  }
  bool anySlow = false;
  for (auto& t : s.inStep) anySlow |= t->slow && !t->delivered;
  if (!anySlow) s.pacing = false;
}

}  // namespace

// ---- Network ----

void Network::setScripted(std::shared_ptr<ScriptedNetwork> network) {
  bindToRuntime();
  net().scripted = std::move(network);
}

std::shared_ptr<ScriptedNetwork> Network::scripted() {
  bindToRuntime();
  return net().scripted;
}

std::string Network::serverBase() { return Runtime::exists() ? R().options().promoServer : ""; }

std::string Network::serverAddress(const std::string& relative) {
  std::string base = serverBase();
  while (!base.empty() && base.back() == '/') base.pop_back();
  size_t skip = 0;
  while (skip < relative.size() && relative[skip] == '/') ++skip;
  return base + "/" + relative.substr(skip);
}

bool Network::isWebAddress(const std::string& address) {
  return startsWithNoCase(address, "http://") || startsWithNoCase(address, "https://");
}

size_t Network::pendingDownloads() { return gPending; }

size_t Network::activeTransfers() {
  auto& s = net();
  return s.worker ? s.worker->active() : 0;
}

bool Network::waitIdle(double realMs, size_t stillBusy) {
  auto& s = net();
  return s.worker ? s.worker->waitIdle(realMs, stillBusy) : true;
}

// ---- Download ----

Download::Download() : token_(std::make_shared<Token>(Token{this})) {}

void Download::setState(State s) {
  if (s == state_) return;
  if (state_ == State::Pending && gPending > 0) --gPending;
  if (s == State::Pending) ++gPending;
  state_ = s;
}

Download::~Download() {
  dropPending();
  token_.reset();
}

void Download::load(const std::string& address) {
  dropPending();
  data_.clear();
  error_.clear();
  setState(State::Pending);
  const uint64_t serial = ++serial_;
  scope_ = Scope::current();
  if (!scope_->alive()) {  // code of an unloaded module: nothing of it may run again
    setState(State::Idle);
    scope_.reset();
    return;
  }
  std::weak_ptr<Token> weak = token_;
  cancelHook_ = scope_->onCancel([weak] {
    if (auto t = weak.lock()) {
      t->self->cancelHook_ = 0;  // the scope drops its hooks itself
      t->self->dropPending();
    }
  });
  // The deadline is made first so that it wins a tie with an answer due at the same time.
  deadline_ = after(kDeadlineMs, [weak, serial] {
    if (auto t = weak.lock())
      t->self->finish(serial, false, "no answer within " + std::to_string(int(kDeadlineMs)) + " ms");
  });
  auto deliver = [weak, serial](bool ok, std::string text) {
    if (auto t = weak.lock()) t->self->finish(serial, ok, std::move(text));
  };

  if (address.compare(0, kPackagePrefix.size(), kPackagePrefix) == 0) {
    const std::string relative = address.substr(kPackagePrefix.size());
    address_ = packagedPath(relative);
    R().post([deliver, relative] {
      auto body = readPackaged(relative);
      if (!body) return deliver(false, "no packaged file " + relative);
      if (body->size() > kMaxBody) return deliver(false, "packaged file above the size limit");
      deliver(true, std::move(*body));
    });
    return;
  }

  if (!Network::isWebAddress(address) && Network::serverBase().empty()) {
    // Nothing to ask: the download fails as offline, without a transfer, so the packaged
    // fallbacks run.
    address_ = address;
    bindToRuntime();
    if (!net().saidNoServer) {
      net().saidNoServer = true;
      trace("[runtime] no promotion server: packaged promotions only");
    }
    R().post([deliver] { deliver(false, kNoServer); });
    return;
  }
  address_ = Network::isWebAddress(address) ? address : Network::serverAddress(address);
  if (auto scripted = Network::scripted()) {
    NetworkAnswer out = scripted->answer(address_);
    if (out.kind == NetworkAnswer::Kind::Never) return;
    bool ok = out.kind == NetworkAnswer::Kind::Body;
    std::string text = ok ? std::move(out.body) : std::move(out.reason);
    if (ok && text.size() > kMaxBody) {
      ok = false;
      text = "body above " + std::to_string(kMaxBody) + " bytes";
    }
    auto answer = [deliver, ok, text] { deliver(ok, text); };
    if (out.delayMs > 0)
      scriptedTimer_ = after(out.delayMs, answer);
    else
      R().post(answer);
    return;
  }
  startWeb(address_);
}

void Download::startWeb(const std::string& url) {
  auto t = std::make_shared<Transfer>();
  t->url = url;
  t->userAgent = R().options().appName;
  std::weak_ptr<Token> weak = token_;
  const uint64_t serial = serial_;
  t->result = [weak, serial](bool ok, std::string text) -> std::function<void()> {
    return [weak, serial, ok, text = std::move(text)]() mutable {
      if (auto tok = weak.lock()) tok->self->finish(serial, ok, std::move(text));
    };
  };
  transfer_ = t;
  Worker& w = worker();
  if (R().options().headless) {
    t->inStep = true;
    t->requestTick = R().tickCount();
    net().inStep.push_back(t);
    std::weak_ptr<Transfer> turn = t;
    R().post([turn] {
      if (auto x = turn.lock()) takeTurn(x);
    });
  }
  w.submit(std::move(t));
}

void Download::cancel() {
  dropPending();
  setState(State::Idle);
}

void Download::dropPending() {
  if (state_ != State::Pending) return;
  ++serial_;
  releasePending();
  setState(State::Idle);
}

void Download::releasePending() {
  if (deadline_) deadline_->stop();
  deadline_.reset();
  if (scriptedTimer_) scriptedTimer_->stop();
  scriptedTimer_.reset();
  if (scope_ && cancelHook_) scope_->removeOnCancel(cancelHook_);
  cancelHook_ = 0;
  scope_.reset();
  if (transfer_) {
    // Still running on the worker when dropped or ended by the deadline: let it go.
    static_cast<Transfer*>(transfer_.get())->abandoned = true;
    if (net().worker) net().worker->wake();
    transfer_.reset();
  }
}

void Download::finish(uint64_t serial, bool ok, std::string text) {
  if (serial != serial_ || state_ != State::Pending) return;
  auto keep = weak_from_this().lock();  // a listener may drop the last handle
  ScopeRef scope = scope_;
  // Clean up first: a listener may start the next load at once.
  releasePending();
  Event e(ok ? ev::kComplete : ev::kIoError);
  if (ok) {
    setState(State::Complete);
    data_ = text;
  } else {
    setState(State::Failed);
    error_ = text;
    trace("[download] failed: " + shownAddress(address_) + ": " + text);
  }
  e.text = std::move(text);
  ScopeGuard g(scope ? scope : Scope::current());
  dispatch(e);
}

}  // namespace rt
