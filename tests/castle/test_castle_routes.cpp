// The castle's scene table: every id the castle hands on to has one row on a label of the
// castle root, and entering each row puts its controller on that label.
#include <set>
#include <typeinfo>

#include "specialized/Niv1/BabyZorelle_main.h"
#include "specialized/Niv1/BabyZorelle_sc1.h"
#include "specialized/Niv1/BabyZorelle_sc2.h"
#include "specialized/Niv1/BabyZorelle_sc3.h"
#include "specialized/Niv1/BabyZorelle_sc3a.h"
#include "specialized/Niv1/BabyZorelle_sc3b.h"
#include "tests/castle/castle_fixture.h"

namespace castle_test {
namespace {

class CastleRoutes : public CastleRun {};

TEST_F(CastleRoutes, EveryIdHasOneRowOnItsFrame) {
  ASSERT_TRUE(boot());
  const auto& ep = castle::episode();
  struct Row {
    scene::SceneId id;
    int frame;
    const std::type_info& type;
  };
  // Ids, frames and controller types are written out here instead of being read from the episode,
  // so a label that lands on another frame or a row that makes another controller shows up as a
  // mismatch.
  const Row rows[] = {
      {castle::kMap, 1, typeid(castle::BabyZorelle_main)},
      {castle::kScene1, 2, typeid(castle::BabyZorelle_sc1)},
      {castle::kScene2, 6, typeid(castle::BabyZorelle_sc2)},
      {castle::kScene3, 8, typeid(castle::BabyZorelle_sc3)},
      {castle::kSafeCloseUp, 9, typeid(castle::BabyZorelle_sc3a)},
      {castle::kPicturesCloseUp, 10, typeid(castle::BabyZorelle_sc3b)},
  };
  // Equal counts, distinct ids and a successful lookup of each id listed above together leave no
  // room for an extra row.
  EXPECT_EQ(ep.rows.size(), std::size(rows));
  std::set<scene::SceneId> ids;
  for (auto& r : ep.rows) EXPECT_TRUE(ids.insert(r.id).second) << r.id;
  EXPECT_EQ(ep.values.mapId, castle::kMap);
  for (auto& id : ep.values.sceneIds) EXPECT_TRUE(ep.row(id)) << id;
  auto root = h->clip("root");
  ASSERT_TRUE(root);
  for (auto& r : rows) {
    SCOPED_TRACE(r.id);
    const scene::SceneRow* row = ep.row(r.id);
    // A missing row ends the whole test here, because the lines below dereference it.
    ASSERT_TRUE(row);
    EXPECT_FALSE(row->comment.empty());
    auto made = row->make();
    ASSERT_TRUE(made);
    // Dereferencing gives the type of the object actually made, and the match is exact: a class
    // derived from the expected one fails too.
    EXPECT_EQ(typeid(*made), r.type);
    EXPECT_EQ(made->episode(), &ep);
    root->gotoAndStop(row->label);
    EXPECT_EQ(root->currentFrame(), r.frame);
  }
}

}  // namespace
}  // namespace castle_test
