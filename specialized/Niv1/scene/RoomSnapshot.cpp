/*
 * Copies a room's clip states into parallel lists in VarClass and puts them back by position. No
 * names are stored, so entry k belongs to clip k, and a scene must name its clips in the same
 * order at both times. Taking replaces the six value lists in full, while emptying also clears
 * `_arrValueBol` and `_arrCod`, which a snapshot leaves alone.
 */
#include "specialized/Niv1/scene/RoomSnapshot.h"

#include <algorithm>

#include "reusables/VarClass.h"

using toolkit::VarClass;

namespace scene {

void takeSnapshot(const SnapshotLists& lists) {
  VarClass::_arrValueOb.clear();
  VarClass::_arrValueElem.clear();
  VarClass::_arrValueAlphaElem.clear();
  VarClass::_arrValueDrop.clear();
  VarClass::_arrValueAlphaDrop.clear();
  VarClass::_arrValueCasete.clear();
  for (auto& o : lists.objects) {
    // A missing clip still gets an entry, frame 1 here, so that the clips after it keep their
    // index.
    int f = o ? o->currentFrame() : 1;
    // Looked up once, not chained: with {2: 3, 3: 4} an object on frame 2 is recorded as 3.
    if (auto it = lists.objectFrameAs.find(f); it != lists.objectFrameAs.end()) f = it->second;
    VarClass::_arrValueOb.push_back(f);
  }
  for (auto& i : lists.items) {
    VarClass::_arrValueElem.push_back(i && i->visible());
    VarClass::_arrValueAlphaElem.push_back(i ? i->alpha() : 0);
  }
  for (auto& c : lists.further) {
    VarClass::_arrValueDrop.push_back(c && c->visible());
    VarClass::_arrValueAlphaDrop.push_back(c ? c->alpha() : 0);
  }
  for (auto& w : lists.wheels) VarClass::_arrValueCasete.push_back(w ? w->currentFrame() : 1);
}

namespace {
template <class T>
size_t common(const std::vector<rt::ClipRef>& clips, const std::vector<T>& values) {
  // The shorter length bounds the restore: 5 clips with 3 entries restore the first 3, and after
  // emptySnapshot() nothing is touched.
  return std::min(clips.size(), values.size());
}
}  // namespace

void restoreSnapshot(const SnapshotLists& lists) {
  const auto& elem = VarClass::_arrValueElem;
  const auto& alpha = VarClass::_arrValueAlphaElem;
  for (size_t k = 0; k < common(lists.items, elem); ++k) {
    if (!lists.items[k]) continue;
    lists.items[k]->setVisible(elem[k]);
    if (k < alpha.size()) lists.items[k]->setAlpha(alpha[k]);
  }
  const auto& ob = VarClass::_arrValueOb;
  for (size_t k = 0; k < common(lists.objects, ob); ++k)
    if (lists.objects[k]) lists.objects[k]->gotoAndStop(ob[k]);
  const auto& wheels = VarClass::_arrValueCasete;
  for (size_t k = 0; k < common(lists.wheels, wheels); ++k)
    if (lists.wheels[k]) lists.wheels[k]->gotoAndStop(wheels[k]);
  const auto& drop = VarClass::_arrValueDrop;
  const auto& dropAlpha = VarClass::_arrValueAlphaDrop;
  for (size_t k = 0; k < common(lists.further, drop); ++k) {
    if (!lists.further[k]) continue;
    lists.further[k]->setVisible(drop[k]);
    if (k < dropAlpha.size()) lists.further[k]->setAlpha(dropAlpha[k]);
  }
}

void emptySnapshot() {
  VarClass::_arrValueElem.clear();
  VarClass::_arrValueOb.clear();
  VarClass::_arrValueBol.clear();
  VarClass::_arrValueDrop.clear();
  VarClass::_arrValueCasete.clear();
  VarClass::_arrValueAlphaElem.clear();
  VarClass::_arrValueAlphaDrop.clear();
  VarClass::_arrCod.clear();
  VarClass::_gameInd = 2;
}

}  // namespace scene
