#include "runtime/store.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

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

constexpr const char* kBackupSuffix = ".bak";
// A temporary file is "<file>.tmp-" and this many unique characters.
constexpr size_t kTempUniqueChars = 6;
// What a store file may be, to be read at all.
constexpr size_t kMaxFileBytes = 4u << 20;
constexpr int kMaxNesting = 16;  // the record itself is level 1

// Writes `text` to `target` through a temporary file created exclusively beside it (never an
// existing file or a link placed there), synced, then renamed over the target.
bool replaceFile(const std::string& target, const std::string& text, std::string* err) {
  std::string tmp = target + ".tmp-" + std::string(kTempUniqueChars, 'X');
  int fd = ::mkostemp(tmp.data(), O_CLOEXEC);
  if (fd < 0) {
    *err = "cannot create a temporary file: " + errnoText();
    return false;
  }
  err->clear();
  if (!writeAll(fd, text))
    *err = errnoText();
  else if (::fsync(fd) != 0)
    *err = errnoText();
  if (::close(fd) != 0 && err->empty()) *err = errnoText();
  if (err->empty() && std::rename(tmp.c_str(), target.c_str()) != 0) *err = errnoText();
  if (!err->empty()) {
    ::unlink(tmp.c_str());
    return false;
  }
  return true;
}

// Is the number token (JSON grammar, already delimited) too large for a double? Tokens
// that are not numbers at all are left to the parser.
bool overflows(std::string_view tok) {
  double v;
  auto [end, ec] = std::from_chars(tok.data(), tok.data() + tok.size(), v);
  if (ec != std::errc::result_out_of_range) return false;
  // Out of range both ways: tell a huge value from a tiny one by the decimal exponent of its
  // first significant digit (the parser reads a tiny one as 0).
  size_t i = tok[0] == '-' ? 1 : 0;
  long intDigits = 0, fracZeros = 0;  // significant digits before the point, zeros after it
  bool significant = false, point = false;
  for (; i < tok.size() && tok[i] != 'e' && tok[i] != 'E'; ++i) {
    const char c = tok[i];
    if (c == '.') {
      point = true;
    } else if (!point) {
      if (significant || c != '0') significant = true, ++intDigits;
    } else if (significant) {
      break;
    } else if (c == '0') {
      ++fracZeros;
    } else {
      significant = true;
      break;
    }
  }
  if (!significant) return false;
  // The decimal exponent of the first significant digit, then the written exponent.
  const long lead = intDigits > 0 ? intDigits - 1 : -(fracZeros + 1);
  long e = 0;
  size_t at = tok.find_first_of("eE");
  if (at != std::string_view::npos) {
    size_t j = at + 1;
    bool neg = j < tok.size() && tok[j] == '-';
    if (j < tok.size() && (tok[j] == '-' || tok[j] == '+')) ++j;
    for (; j < tok.size(); ++j) e = std::min(e * 10 + (tok[j] - '0'), 100000L);
    if (neg) e = -e;
  }
  return lead + e > 0;
}

// Checks a record's text before it is parsed: nesting at most kMaxNesting deep, and numbers
// too large for a double replaced by null (which reads as missing). Returns a problem, or ""
// when the text may be parsed; `*outOfRange` counts the replaced numbers.
std::string screenRecord(std::string& text, int* outOfRange) {
  *outOfRange = 0;
  int depth = 0;
  bool inString = false;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (inString) {
      if (c == '\\') ++i;
      else if (c == '"') inString = false;
      continue;
    }
    if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > kMaxNesting) return "is nested deeper than " + std::to_string(kMaxNesting);
    } else if (c == ']' || c == '}') {
      --depth;
    } else if (c == '-' || (c >= '0' && c <= '9')) {
      size_t end = i;
      while (end < text.size() && std::strchr("0123456789+-.eE", text[end]) && text[end] != '\0')
        ++end;
      if (overflows(std::string_view(text).substr(i, end - i))) {
        text.replace(i, end - i, "null");
        ++*outOfRange;
        end = i + 4;
      }
      i = end - 1;
    }
  }
  return "";
}

// One store file as found on disk.
struct RecordFile {
  enum State { Missing, Good, Damaged } state = Missing;
  json data;
  std::string problem;  // Damaged: what is wrong ("is not a regular file")
  int outOfRange = 0;   // Good: numbers that read as missing
};

RecordFile damaged(std::string problem) {
  RecordFile r;
  r.state = RecordFile::Damaged;
  r.problem = std::move(problem);
  return r;
}

// Reads a store file: only a regular file of at most kMaxFileBytes (a folder, a FIFO or a
// link to a device is never opened for reading), nested at most kMaxNesting deep, holding
// one JSON object.
RecordFile readRecordFile(const std::string& path) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    if (errno == ENOENT) {
      // A dangling link is no record either, but it is not ours to read past.
      struct stat lst {};
      if (::lstat(path.c_str(), &lst) == 0) return damaged("is a link to nothing");
      return RecordFile{};
    }
    return damaged("is unreadable (" + errnoText() + ")");
  }
  if (!S_ISREG(st.st_mode)) return damaged("is not a regular file");
  const std::string tooBig = "is too big (at most " + std::to_string(kMaxFileBytes) + " bytes)";
  if (static_cast<uint64_t>(st.st_size) > kMaxFileBytes)
    return damaged("is too big (" + std::to_string(st.st_size) + " bytes, at most " +
                   std::to_string(kMaxFileBytes) + ")");

  int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return damaged("is unreadable (" + errnoText() + ")");
  std::string text;
  std::string problem;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) problem = "is not a regular file";
  char buf[65536];
  while (problem.empty()) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      problem = "is unreadable (" + errnoText() + ")";
    } else if (n == 0) {
      break;
    } else if (text.size() + static_cast<size_t>(n) > kMaxFileBytes) {
      problem = tooBig;  // it grew since it was looked at
    } else {
      text.append(buf, static_cast<size_t>(n));
    }
  }
  ::close(fd);
  if (!problem.empty()) return damaged(problem);

  RecordFile r;
  problem = screenRecord(text, &r.outOfRange);
  if (!problem.empty()) return damaged(problem);
  try {
    r.data = json::parse(text);
  } catch (const json::exception& e) {
    return damaged(std::string("does not parse (") + e.what() + ")");
  }
  if (!r.data.is_object()) return damaged("does not hold a record");
  // No store value is null (a written NaN, or a number found out of range): missing.
  for (auto it = r.data.begin(); it != r.data.end();)
    it = it->is_null() ? r.data.erase(it) : std::next(it);
  r.state = RecordFile::Good;
  return r;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Store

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
  RecordFile main = readRecordFile(path_);
  if (main.state == RecordFile::Missing) return;  // never written: empty
  if (main.state == RecordFile::Good) {
    data_ = std::move(main.data);
    if (main.outOfRange > 0)
      traceStore(name_, std::to_string(main.outOfRange) + " out-of-range number" +
                            (main.outOfRange == 1 ? "" : "s") + " in " + fileName() +
                            " read as missing");
    return;
  }

  // Keep the bad file for inspection under the first free name.
  std::error_code ec;
  std::string aside;
  for (int n = 1; n < 10000; ++n) {
    std::string candidate = path_ + ".corrupt-" + std::to_string(n);
    if (!fs::exists(fs::symlink_status(candidate, ec))) {
      aside = candidate;
      break;
    }
  }
  if (!aside.empty() && std::rename(path_.c_str(), aside.c_str()) == 0) {
    traceStore(name_, fileName() + " " + main.problem + ": kept aside as " +
                          fs::path(aside).filename().string());
  } else {
    traceStore(name_, fileName() + " " + main.problem + ": could not be kept aside: " +
                          (aside.empty() ? std::string("no free name") : errnoText()));
  }

  // Then the copy of the last good record, written beside it after every write.
  const std::string backup = path_ + kBackupSuffix;
  const std::string backupName = fs::path(backup).filename().string();
  RecordFile copy = readRecordFile(backup);
  if (copy.state == RecordFile::Good) {
    data_ = std::move(copy.data);
    dirty_ = true;  // the record gets its own file back at the end of the first tick
    traceStore(name_, "read the backup " + backupName);
  } else {
    traceStore(name_, copy.state == RecordFile::Missing
                          ? "no backup " + backupName + ": starting empty"
                          : "the backup " + backupName + " " + copy.problem + ": starting empty");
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
  std::string err;
  if (!replaceFile(path_, text, &err)) {
    traceStore(name_, "write failed: " + path_ + ": " + err);
    return false;
  }
  ++writes_;
  // The same record beside it: what the store reads when this file is ever found damaged.
  if (!replaceFile(path_ + kBackupSuffix, text, &err))
    traceStore(name_, "backup write failed: " + path_ + kBackupSuffix + ": " + err);
  // Make the renames themselves durable (best effort: some file systems refuse to sync
  // folders).
  int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dfd >= 0) {
    ::fsync(dfd);
    ::close(dfd);
  }
  return true;
}

std::string Store::fileName() const { return fs::path(path_).filename().string(); }

void Store::removeLeftoverTemporaries() const {
  // Both files are written through temporaries: the record and its backup beside it.
  const fs::path target(path_);
  const std::string file = target.filename().string();
  const std::string legacies[] = {file + ".tmp", file + kBackupSuffix + ".tmp"};
  auto isOurs = [&](const std::string& n) {
    for (const std::string& legacy : legacies) {
      const std::string prefix = legacy + "-";
      if (n == legacy ||
          (n.size() == prefix.size() + kTempUniqueChars && n.compare(0, prefix.size(), prefix) == 0))
        return true;
    }
    return false;
  };
  std::error_code ec;
  fs::directory_iterator it(target.parent_path().empty() ? fs::path(".") : target.parent_path(), ec);
  if (ec) return;  // no folder yet: nothing left over
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const std::string n = it->path().filename().string();
    if (!isOurs(n)) continue;
    std::error_code sec;
    if (fs::is_directory(fs::symlink_status(it->path(), sec))) continue;  // never ours to empty
    if (::unlink(it->path().c_str()) == 0) traceStore(name_, "removed the leftover " + n);
  }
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
  s->removeLeftoverTemporaries();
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
