// Named persisted stores: one key-value record per name, kept as a JSON file in the per-user
// data folder.
//
// A store is written at the end of any tick that changed it, on deactivation and on exit,
// through a uniquely named temporary file created exclusively beside it, synced, then renamed
// over it, so a process killed without notice loses at most the current tick and never leaves
// a half-written file to be read. Temporaries left by a killed run are removed when the store
// is opened. After each write the same record goes to "<name>.json.bak" the same way.
//
// Only a regular file of at most 4 MiB, nested at most 16 deep, is read. A number too large
// for a double reads as missing and the other keys are kept. A file that does not parse,
// fails those checks or is no regular file is kept aside as "<name>.json.corrupt-N" and the
// store reads the backup instead (else it starts empty, and the game writes its defaults), so
// a damaged file loses at most its last write. Everything found goes to the trace; write
// errors go to the trace only.
#pragma once
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace rt {

class StoreSystem;

class Store {
 public:
  // The running game's store `name` (see StoreSystem::open).
  static Store& open(const std::string& name);

  const std::string& name() const { return name_; }
  // The file this store is read from and written to.
  const std::string& path() const { return path_; }

  bool has(const std::string& key) const;
  // Typed reads: a key never written, or holding a value of another type or shape, reads as
  // missing. An int is a stored integral number (3, not 3.5 nor 3.0 written as a number with
  // a fraction); a number is any stored number; a number list is an array of numbers only.
  std::optional<int> getInt(const std::string& key) const;
  std::optional<double> getNumber(const std::string& key) const;
  std::optional<bool> getBool(const std::string& key) const;
  std::optional<std::string> getString(const std::string& key) const;
  std::optional<std::vector<double>> getNumberList(const std::string& key) const;

  // Writes replace whatever the key held. Values are copied in; a list changed by the caller
  // is written back with set.
  void set(const std::string& key, int value);
  void set(const std::string& key, double value);
  void set(const std::string& key, bool value);
  void set(const std::string& key, const std::string& value);
  void set(const std::string& key, const char* value) { set(key, std::string(value)); }
  void set(const std::string& key, const std::vector<double>& value);
  // Entry i of the number list `key` (a missing or non-list key becomes a list; the list
  // grows with zeros to reach i).
  void setListEntry(const std::string& key, size_t i, double value);

  // True when a change waits to be written.
  bool dirty() const { return dirty_; }
  // Number of completed file writes (tests and the harness).
  int writeCount() const { return writes_; }
  // The whole record, for the harness.
  const nlohmann::json& data() const { return data_; }

  Store(std::string name, std::string path);

 private:
  friend class StoreSystem;
  void put(const std::string& key, nlohmann::json v);
  void read();
  bool write();
  void removeLeftoverTemporaries() const;
  std::string fileName() const;  // "level.json"

  std::string name_, path_;
  nlohmann::json data_ = nlohmann::json::object();
  bool dirty_ = false;
  bool failed_ = false;  // the last write failed: try again at the next flush of all stores
  int writes_ = 0;
};

class StoreSystem {
 public:
  // `dataDir` empty: the per-user data folder.
  explicit StoreSystem(std::string dataDir);
  ~StoreSystem();
  StoreSystem(const StoreSystem&) = delete;
  StoreSystem& operator=(const StoreSystem&) = delete;

  // The store `name`, read from <dataDir>/<name>.json at its first use. The reference stays
  // valid while the system lives.
  Store& open(const std::string& name);
  bool isOpen(const std::string& name) const { return stores_.count(name) > 0; }

  // The folder stores are kept in (an empty one is ignored). Stores opened before a change keep
  // their file.
  const std::string& dataDir() const { return dir_; }
  void setDataDir(std::string dir);
  // $XDG_DATA_HOME/<appName>, else $HOME/.local/share/<appName>, else <appName>-data.
  static std::string defaultDataDir(const std::string& appName);

  // End of a tick: writes the stores changed since their last write.
  void flushChanged();
  // Deactivation and exit: writes every store with an unwritten change, retrying failed ones.
  void flushAll();

 private:
  std::string dir_;
  std::map<std::string, std::unique_ptr<Store>> stores_;
};

}  // namespace rt
