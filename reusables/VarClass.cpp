/*
 * Holds the state shared across the run as static members, and a table that describes the saved
 * keys. LevelStore reads the saved values through the runtime's store, while VarClass uses the
 * table to find a key's type, its default and the family it is reset with. The two defaults
 * functions look at a family's first key to decide whether anything is to be written, so callers
 * name a family by that key.
 */
#include "reusables/VarClass.h"

#include "runtime/runtime.h"
#include "runtime/trace.h"

namespace toolkit {

namespace {

// Each row gives key, type, default and family. A family is named after its own first row, and
// familyOf refuses it otherwise, so keep that row on top when adding keys. Rows with an empty
// family, such as "level3", belong to none and get no default from the two functions at the end.
// Flags have their default as a number, 0 for false.
const std::vector<LevelKey> kKeys = {
    // The running score of the play-through (0 at every start and title visit).
    {kScoreKey, LevelKeyType::Integer, 0, ""},
    // The last ten final totals, oldest first.
    {kTotalsKey, LevelKeyType::NumberList, 0, kTotalsKey},
    // The episode map's buttons.
    {"level1", LevelKeyType::Integer, 1, "level1"},
    {"level2", LevelKeyType::Integer, 1, "level1"},
    {"level3", LevelKeyType::Integer, 1, ""},
    // Castle: scene keys (0 locked, 1 open, 2 done) and padlock flags.
    {"l1", LevelKeyType::Integer, 1, "l1"},
    {"l2", LevelKeyType::Integer, 0, "l1"},
    {"l3", LevelKeyType::Integer, 0, "l1"},
    {"f1", LevelKeyType::Flag, 1, "f1"},
    {"f2", LevelKeyType::Flag, 1, "f1"},
    {"f3", LevelKeyType::Flag, 1, "f1"},
    // Gold mine.
    {"l1_1", LevelKeyType::Integer, 1, "l1_1"},
    {"l2_1", LevelKeyType::Integer, 0, "l1_1"},
    {"l3_1", LevelKeyType::Integer, 0, "l1_1"},
    {"l4_1", LevelKeyType::Integer, 0, "l1_1"},
    {"f1_1", LevelKeyType::Flag, 1, "f1_1"},
    {"f2_1", LevelKeyType::Flag, 1, "f1_1"},
    {"f3_1", LevelKeyType::Flag, 1, "f1_1"},
    {"f4_1", LevelKeyType::Flag, 1, "f1_1"},
    // School.
    {"l1_2", LevelKeyType::Integer, 1, "l1_2"},
    {"l2_2", LevelKeyType::Integer, 0, "l1_2"},
    {"l3_2", LevelKeyType::Integer, 0, "l1_2"},
    {"l4_2", LevelKeyType::Integer, 0, "l1_2"},
    {"f1_2", LevelKeyType::Flag, 1, "f1_2"},
    {"f2_2", LevelKeyType::Flag, 1, "f1_2"},
    {"f3_2", LevelKeyType::Flag, 1, "f1_2"},
    {"f4_2", LevelKeyType::Flag, 1, "f1_2"},
};

}  // namespace

// ------------------------------------------------------------------ LevelStore

rt::Store& LevelStore::store() const { return rt::R().stores().open(kLevelStore); }

std::optional<int> LevelStore::getInt(const std::string& key) const { return store().getInt(key); }

std::optional<bool> LevelStore::getBool(const std::string& key) const {
  return store().getBool(key);
}

std::optional<std::vector<double>> LevelStore::getNumberList(const std::string& key) const {
  auto list = store().getNumberList(key);
  // A totals list of the wrong length is treated as missing, so has() says no and the defaults
  // functions write a new one of the right length.
  if (list && key == kTotalsKey && list->size() != kTotalsCount) return std::nullopt;
  return list;
}

bool LevelStore::has(const std::string& key) const {
  // A key in the table counts as present only when the getter for its type yields a value; a key
  // outside it is looked up by name alone.
  const LevelKey* info = VarClass::keyInfo(key);
  if (!info) return store().has(key);
  switch (info->type) {
    case LevelKeyType::Integer:
      return getInt(key).has_value();
    case LevelKeyType::Flag:
      return getBool(key).has_value();
    case LevelKeyType::NumberList:
      return getNumberList(key).has_value();
  }
  return false;
}

// ------------------------------------------------------------------ VarClass

LevelStore VarClass::_level;
std::shared_ptr<AdMobAs> VarClass::adMobEv;
std::shared_ptr<GAnalyticsAs> VarClass::analyticsEv;
std::string VarClass::_appID;
bool VarClass::_interBol = false;
bool VarClass::_interFirst = true;
// NaN is unequal even to itself, so a test for this start value needs std::isnan.
double VarClass::_levelLoad = std::numeric_limits<double>::quiet_NaN();
int VarClass::_vol = 1;
int VarClass::_nivDif = 0;
const Glows VarClass::GLOWS;
std::vector<std::string> VarClass::_arrImg;
std::vector<rt::ClipRef> VarClass::_arrMC;
int VarClass::_incarcate = 0;
bool VarClass::_firstBol = true;
std::vector<int> VarClass::_arrCod;
int VarClass::_gasite = 0;
std::vector<int> VarClass::_arrElemente;
bool VarClass::_firstBolS1 = true;
bool VarClass::_firstBolS2 = true;
bool VarClass::_firstBolS3 = true;
int VarClass::_gameInd = 0;
int VarClass::_frame = 0;
int VarClass::_nrElem = 0;
int VarClass::_nrCarti = 0;
int VarClass::_puse = 0;
bool VarClass::_bolMop = false;
bool VarClass::_bolPata = false;
std::vector<int> VarClass::_arrValueOb;
std::vector<bool> VarClass::_arrValueElem;
std::vector<double> VarClass::_arrValueAlphaElem;
std::vector<bool> VarClass::_arrValueDrop;
std::vector<double> VarClass::_arrValueAlphaDrop;
std::vector<int> VarClass::_arrValueCasete;
std::vector<bool> VarClass::_arrValueBol;
std::vector<int> VarClass::_arrValueCifru;

// Opens the store and drops the reference; no key is read or written here.
void VarClass::touch() { _level.store(); }

// Puts the members above back to their start values, so a member added there needs its line here
// too. Resetting the wrappers and clearing _arrMC also gives up this class's share in those
// objects, which static storage would otherwise hold until the program exits. Saved keys and GLOWS
// are left alone.
void VarClass::resetForNewRun() {
  adMobEv.reset();
  analyticsEv.reset();
  _appID.clear();
  _interBol = false;
  _interFirst = true;
  _levelLoad = std::numeric_limits<double>::quiet_NaN();
  _vol = 1;
  _nivDif = 0;
  _arrImg.clear();
  _arrMC.clear();
  _incarcate = 0;
  _firstBol = true;
  _arrCod.clear();
  _gasite = 0;
  _arrElemente.clear();
  _firstBolS1 = _firstBolS2 = _firstBolS3 = true;
  _gameInd = _frame = _nrElem = _nrCarti = _puse = 0;
  _bolMop = _bolPata = false;
  _arrValueOb.clear();
  _arrValueElem.clear();
  _arrValueAlphaElem.clear();
  _arrValueDrop.clear();
  _arrValueAlphaDrop.clear();
  _arrValueCasete.clear();
  _arrValueBol.clear();
  _arrValueCifru.clear();
}

const std::vector<LevelKey>& VarClass::keyTable() { return kKeys; }

// The pointer leads into the constant table, so it stays valid and must not be deleted; null means
// the key is not listed.
const LevelKey* VarClass::keyInfo(const std::string& key) {
  for (const LevelKey& k : kKeys)
    if (key == k.key) return &k;
  return nullptr;
}

std::vector<const LevelKey*> VarClass::family(const std::string& firstKey) {
  std::vector<const LevelKey*> out;
  // Without this check an empty name would match the rows that have no family and hand them back
  // as if they were one.
  if (firstKey.empty()) return out;
  for (const LevelKey& k : kKeys)
    if (firstKey == k.family) out.push_back(&k);
  return out;
}

namespace {

void writeDefault(const LevelKey& k) {
  switch (k.type) {
    case LevelKeyType::Integer:
      VarClass::_level.set(k.key, k.defaultValue);
      break;
    case LevelKeyType::Flag:
      // The comparison makes a bool, so the flag is not passed on as an integer.
      VarClass::_level.set(k.key, k.defaultValue != 0);
      break;
    case LevelKeyType::NumberList:
      // Exactly kTotalsCount entries, the one length getNumberList accepts for the totals.
      VarClass::_level.set(k.key, std::vector<double>(kTotalsCount, k.defaultValue));
      break;
  }
}

// The family of `firstKey`, or nothing (traced) when no family starts with it.
std::vector<const LevelKey*> familyOf(const std::string& firstKey) {
  auto keys = VarClass::family(firstKey);
  // "l2" is refused because no row names it as a family, although it is a key; "l1" returns l1, l2
  // and l3. The empty test comes first, as front() needs an element.
  if (keys.empty() || firstKey != keys.front()->key) {
    rt::trace("[VarClass] no key family starts with " + firstKey);
    return {};
  }
  return keys;
}

}  // namespace

bool VarClass::defaultsWhereMissing(const std::string& firstKey) {
  auto keys = familyOf(firstKey);
  // The first key alone decides. If it is there, nothing is written, even when others are missing;
  // if not, the whole family is overwritten. With l1 missing and l2 stored as 2, l2 goes back to
  // 0.
  if (keys.empty() || _level.has(firstKey)) return false;
  for (const LevelKey* k : keys) writeDefault(*k);
  return true;
}

bool VarClass::defaultsForUnreadKeys(const std::string& firstKey) {
  auto keys = familyOf(firstKey);
  // Same test on the first key, but the loop then asks for each key and keeps what is readable:
  // with l1 missing and l2 stored as 2, l1 becomes 1 and l2 stays 2.
  if (keys.empty() || _level.has(firstKey)) return false;
  for (const LevelKey* k : keys)
    if (!_level.has(k->key)) writeDefault(*k);
  return true;
}

}  // namespace toolkit
