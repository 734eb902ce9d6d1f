#include "runtime/store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "runtime/runtime.h"
#include "runtime/trace.h"

namespace fs = std::filesystem;

namespace rt {

namespace {

using json = nlohmann::json;

void traceStore(const std::string& name, const std::string& what) {
  trace("[runtime] store " + name + ": " + what);
}

// A store name becomes one file name inside the data folder, never a path out of it.
std::string fileNameFor(const std::string& name) {
  std::string f = name.empty() ? std::string("store") : name;
  for (char& c : f)
    if (c == '/' || c == '\\') c = '_';
  if (f == "." || f == "..") f = "store";
  return f + ".json";
}

std::string errnoText() { return std::strerror(errno); }

// Writes all of `text` to fd; false with errno set on failure.
bool writeAll(int fd, const std::string& text) {
  const char* p = text.data();
  size_t left = text.size();
  while (left > 0) {
    ssize_t n = ::write(fd, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    p += n;
    left -= static_cast<size_t>(n);
  }
  return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Store

Store& Store::open(const std::string& name) { return Runtime::get().stores().open(name); }

Store::Store(std::string name, std::string path) : name_(std::move(name)), path_(std::move(path)) {}

bool Store::has(const std::string& key) const { return data_.contains(key); }

std::optional<int> Store::getInt(const std::string& key) const {
  auto it = data_.find(key);
  if (it == data_.end()) return std::nullopt;
  if (it->is_number_unsigned()) {
    auto v = it->get<uint64_t>();
    if (v > static_cast<uint64_t>(INT_MAX)) return std::nullopt;
    return static_cast<int>(v);
  }
  if (it->is_number_integer()) {
    auto v = it->get<int64_t>();
    if (v < INT_MIN || v > INT_MAX) return std::nullopt;
    return static_cast<int>(v);
  }
  return std::nullopt;
}

std::optional<double> Store::getNumber(const std::string& key) const {
  auto it = data_.find(key);
  if (it == data_.end() || !it->is_number()) return std::nullopt;
  return it->get<double>();
}

std::optional<bool> Store::getBool(const std::string& key) const {
  auto it = data_.find(key);
  if (it == data_.end() || !it->is_boolean()) return std::nullopt;
  return it->get<bool>();
}

std::optional<std::string> Store::getString(const std::string& key) const {
  auto it = data_.find(key);
  if (it == data_.end() || !it->is_string()) return std::nullopt;
  return it->get<std::string>();
}

std::optional<std::vector<double>> Store::getNumberList(const std::string& key) const {
  auto it = data_.find(key);
  if (it == data_.end() || !it->is_array()) return std::nullopt;
  std::vector<double> out;
  out.reserve(it->size());
  for (auto& e : *it) {
    if (!e.is_number()) return std::nullopt;
    out.push_back(e.get<double>());
  }
  return out;
}

void Store::put(const std::string& key, json v) {
  auto it = data_.find(key);
  // Same type and value: nothing to write. (The type counts: 3 and 3.0 read differently.)
  if (it != data_.end() && it->type() == v.type() && *it == v) return;
  data_[key] = std::move(v);
  dirty_ = true;
}

void Store::set(const std::string& key, int value) { put(key, json(value)); }
void Store::set(const std::string& key, double value) { put(key, json(value)); }
void Store::set(const std::string& key, bool value) { put(key, json(value)); }
void Store::set(const std::string& key, const std::string& value) { put(key, json(value)); }
void Store::set(const std::string& key, const std::vector<double>& value) {
  put(key, json(value));
}

void Store::setListEntry(const std::string& key, size_t i, double value) {
  auto list = getNumberList(key).value_or(std::vector<double>{});
  if (list.size() <= i) list.resize(i + 1, 0.0);
  list[i] = value;
  set(key, list);
}

void Store::read() {
  std::error_code ec;
  const bool exists = fs::exists(fs::symlink_status(path_, ec));
  if (!exists) return;  // never written: empty

  std::string problem;
  {
    std::ifstream in(path_, std::ios::binary);
    std::stringstream ss;
    if (in) ss << in.rdbuf();
    if (!in || in.bad()) {
      problem = "unreadable";
    } else {
      json parsed = json::parse(ss.str(), nullptr, /*allow_exceptions=*/false);
      if (parsed.is_object()) {
        data_ = std::move(parsed);
        return;
      }
      problem = "corrupt";
    }
  }

  // Keep the bad file for inspection under the first free name, and start empty.
  std::string aside;
  for (int n = 1; n < 10000; ++n) {
    std::string candidate = path_ + ".corrupt-" + std::to_string(n);
    if (!fs::exists(fs::symlink_status(candidate, ec))) {
      aside = candidate;
      break;
    }
  }
  if (!aside.empty() && std::rename(path_.c_str(), aside.c_str()) == 0) {
    traceStore(name_, problem + " file kept aside as " + fs::path(aside).filename().string());
  } else {
    traceStore(name_, problem + " file could not be kept aside: " +
                          (aside.empty() ? std::string("no free name") : errnoText()));
  }
}

bool Store::write() {
  const fs::path target(path_);
  const fs::path dir = target.parent_path();
  std::error_code ec;
  if (!dir.empty()) {
    fs::create_directories(dir, ec);
    if (ec) {
      traceStore(name_, "write failed: cannot create folder " + dir.string() + ": " + ec.message());
      return false;
    }
  }
  const std::string text =
      data_.dump(2, ' ', /*ensure_ascii=*/false, json::error_handler_t::replace) + "\n";
  const std::string tmp = path_ + ".tmp";

  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) {
    traceStore(name_, "write failed: " + tmp + ": " + errnoText());
    return false;
  }
  std::string err;
  if (!writeAll(fd, text))
    err = errnoText();
  else if (::fsync(fd) != 0)
    err = errnoText();
  if (::close(fd) != 0 && err.empty()) err = errnoText();
  if (err.empty() && std::rename(tmp.c_str(), path_.c_str()) != 0) err = errnoText();
  if (!err.empty()) {
    ::unlink(tmp.c_str());
    traceStore(name_, "write failed: " + path_ + ": " + err);
    return false;
  }
  // Make the rename itself durable (best effort: some file systems refuse to sync folders).
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  ++writes_;
  return true;
}

// ---------------------------------------------------------------------------------------------
// StoreSystem

StoreSystem::StoreSystem(std::string dataDir) : dir_(std::move(dataDir)) {}

StoreSystem::~StoreSystem() { flushAll(); }

std::string StoreSystem::defaultDataDir(const std::string& appName) {
  const char* xdg = std::getenv("XDG_DATA_HOME");
  if (xdg && *xdg == '/') return (fs::path(xdg) / appName).string();
  const char* home = std::getenv("HOME");
  if (home && *home) return (fs::path(home) / ".local" / "share" / appName).string();
  return appName + "-data";
}

void StoreSystem::setDataDir(std::string dir) {
  if (!dir.empty()) dir_ = std::move(dir);
}

Store& StoreSystem::open(const std::string& name) {
  auto it = stores_.find(name);
  if (it != stores_.end()) return *it->second;
  auto s = std::make_unique<Store>(name, (fs::path(dir_) / fileNameFor(name)).string());
  s->read();
  return *stores_.emplace(name, std::move(s)).first->second;
}

void StoreSystem::flushChanged() {
  for (auto& [name, s] : stores_) {
    if (!s->dirty_) continue;
    s->dirty_ = false;
    s->failed_ = !s->write();
  }
}

void StoreSystem::flushAll() {
  for (auto& [name, s] : stores_) {
    if (!s->dirty_ && !s->failed_) continue;
    s->dirty_ = false;
    s->failed_ = !s->write();
  }
}

}  // namespace rt
