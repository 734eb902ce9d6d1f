// The one global game state of the run, shared by the root, the hub and every episode module,
// and the persisted store "level" with its key table.
//
// VarClass is never instantiated: its members are static and read and written directly. The
// store handle `_level` opens the store "level" of the running game the first time it is used
// (the root start stores the application id and opens it), and every read and write goes to
// that store. A stored value of another type than the key table gives it reads as missing, so
// the "write the defaults where missing" rule repairs a damaged record.
#pragma once
#include <cmath>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reusables/Glows.h"
#include "runtime/clip.h"
#include "runtime/store.h"

namespace toolkit {

class AdMobAs;
class GAnalyticsAs;

// The kinds of value the store "level" holds.
enum class LevelKeyType { Integer, Flag, NumberList };

// One row of the key table: a key, its type and its default, and the family it is written
// with (the family's first key; the defaults of a family are written together).
struct LevelKey {
  const char* key;
  LevelKeyType type;
  int defaultValue;  // Integer: the number; Flag: 1 true, 0 false; NumberList: each entry
  const char* family;
};

// The name of the persisted store.
inline constexpr const char* kLevelStore = "level";

// Store keys every module reads: the running score, the last ten final totals, and the first
// key of the hub map's episode keys.
inline constexpr const char* kScoreKey = "punctaj";
inline constexpr const char* kTotalsKey = "arrPunctaj";
inline constexpr const char* kEpisodeKeysKey = "level1";

// Length of the list of the last final totals.
inline constexpr size_t kTotalsCount = 10;

// The handle on the store "level". Reads never fail: a key never written, or holding a value
// of another type or shape than its key table row says, reads as missing.
class LevelStore {
 public:
  // The store itself (opened on the first call).
  rt::Store& store() const;

  // Is there a readable value under `key`, one of the type and shape the key table says? A
  // key of the table holding a value of another type or shape counts as missing, as it does
  // for the typed reads.
  bool has(const std::string& key) const;
  std::optional<int> getInt(const std::string& key) const;
  std::optional<bool> getBool(const std::string& key) const;
  // A list of numbers; for `arrPunctaj` only a list of exactly ten numbers counts.
  std::optional<std::vector<double>> getNumberList(const std::string& key) const;

  // A key used as a number: a missing or unreadable value counts as 0.
  int number(const std::string& key) const { return getInt(key).value_or(0); }
  // The frame a button shows for its key: the key as a number, plus 1. The top of the range
  // stays there rather than wrapping round (a frame past the last shows the last).
  int frameFor(const std::string& key) const {
    const int n = number(key);
    return n == std::numeric_limits<int>::max() ? n : n + 1;
  }
  // A key used as a flag: a missing or unreadable value counts as false.
  bool flag(const std::string& key) const { return getBool(key).value_or(false); }

  void set(const std::string& key, int value) const { store().set(key, value); }
  void set(const std::string& key, bool value) const { store().set(key, value); }
  void set(const std::string& key, const std::vector<double>& value) const {
    store().set(key, value);
  }
  // Keeps a string literal from choosing the bool overload.
  void set(const std::string& key, const char* value) const = delete;
};

class VarClass {
 public:
  VarClass() = delete;

  // The persisted store "level".
  static LevelStore _level;

  // The service wrappers, created by the hub before its first screen.
  static std::shared_ptr<AdMobAs> adMobEv;
  static std::shared_ptr<GAnalyticsAs> analyticsEv;

  // The application id the platform reports (empty until the root start stores it).
  static std::string _appID;
  // The promotion overlay is to be shown in this run; it has not been shown yet.
  static bool _interBol;
  static bool _interFirst;
  // The episode last chosen on the episode map: 1 castle, 2 gold mine, 3 school. Not a
  // number until the first choice, which compares unequal to every episode.
  static double _levelLoad;
  // 1 while the music is on, 0 while it is off: the volume of every effect and voice line.
  static int _vol;
  // Difficulty 0 to 2.
  static int _nivDif;
  // The shared glow filters.
  static const Glows GLOWS;

  // The running episode's picture preload.
  static std::vector<std::string> _arrImg;
  static std::vector<rt::ClipRef> _arrMC;
  static int _incarcate;

  // Castle scene 3.
  static bool _firstBol;
  static std::vector<int> _arrCod;  // also the school's scene 2 code
  static int _gasite;
  static std::vector<int> _arrElemente;

  // First entries of the gold mine's and the school's scenes.
  static bool _firstBolS1, _firstBolS2, _firstBolS3;

  // The school's room snapshot.
  static int _gameInd, _frame, _nrElem, _nrCarti, _puse;
  static bool _bolMop, _bolPata;
  static std::vector<int> _arrValueOb;
  static std::vector<bool> _arrValueElem;
  static std::vector<double> _arrValueAlphaElem;
  static std::vector<bool> _arrValueDrop;
  static std::vector<double> _arrValueAlphaDrop;
  static std::vector<int> _arrValueCasete;
  static std::vector<bool> _arrValueBol;
  static std::vector<int> _arrValueCifru;

  // Opens the store (the root start's first touch of the game state).
  static void touch();
  // Puts every member back to its start value, as at the start of a run. One process is one
  // run in the game; tests that run several games in one process call this between them.
  static void resetForNewRun();

  // The key table of the store "level": every key any part of the game reads or writes.
  static const std::vector<LevelKey>& keyTable();
  // The row of `key`, or null for a key outside the table.
  static const LevelKey* keyInfo(const std::string& key);
  // The keys written with the family whose first key is `firstKey`, in table order.
  static std::vector<const LevelKey*> family(const std::string& firstKey);

  // Defaults where missing: only the family's first key is tested; when it is missing (or
  // unreadable) every key of the family is written with its default, otherwise the family is
  // left as it is, even if later keys are missing. Returns true when it wrote the defaults.
  // Families: "level1", "arrPunctaj", "l1", "f1", "l1_1", "f1_1", "l1_2", "f1_2".
  static bool defaultsWhereMissing(const std::string& firstKey);
  // The episode boot's rule: when the family's first key is missing (or unreadable), the
  // defaults are written only for the keys of the family that are missing or unreadable, and
  // the keys that read are kept; when the first key reads, the family is left as it is, gaps
  // and all. Returns true when it wrote anything.
  static bool defaultsForUnreadKeys(const std::string& firstKey);
};

}  // namespace toolkit
