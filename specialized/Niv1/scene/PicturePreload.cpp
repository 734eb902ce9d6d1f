#include "specialized/Niv1/scene/PicturePreload.h"

#include <memory>

#include "reusables/VarClass.h"
#include "runtime/library.h"
#include "runtime/picture.h"
#include "runtime/trace.h"

using toolkit::VarClass;

namespace scene {

namespace {

// One preload under way: the picture it waits for and how often that one has been tried. It is
// kept alive by the listeners on the current loader only, so it goes with the module.
struct Preload : std::enable_shared_from_this<Preload> {
  PreloadValues values;
  std::function<void()> done;
  int picture = 1;
  int tries = 0;

  std::string file() const { return values.filePrefix + std::to_string(picture) + ".png"; }

  void loadNext() {
    if (picture > values.count) {
      auto finish = std::move(done);
      if (finish) finish();
      return;
    }
    ++tries;
    auto lib = rt::Library::current();
    rt::ClipRef holder = lib ? lib->create(values.holderPrefix + std::to_string(picture)) : nullptr;
    if (!holder) holder = std::make_shared<rt::Clip>();
    VarClass::_arrMC[static_cast<size_t>(picture - 1)] = holder;
    auto loader = rt::PictureLoader::make();
    std::weak_ptr<rt::PictureLoader> weakLoader = loader;
    auto self = shared_from_this();
    auto settle = [self, weakLoader](bool ok) {
      if (auto l = weakLoader.lock()) l->removeListenersOf(self.get());
      self->arrived(ok);
    };
    // Each handler works on a copy: settling removes the listener that holds the original.
    loader->addListener(rt::ev::kComplete, self.get(), [settle](rt::Event&) {
      auto s = settle;
      s(true);
    });
    loader->addListener(rt::ev::kIoError, self.get(), [settle](rt::Event&) {
      auto s = settle;
      s(false);
    });
    holder->addChild(loader);
    loader->loadPackaged(file());
  }

  void arrived(bool ok) {
    if (ok) {
      ++VarClass::_incarcate;
    } else if (tries < values.attempts) {
      loadNext();  // the error came on a later tick: trying again at once cannot recurse
      return;
    } else {
      rt::trace("[preload] " + file() + " could not be loaded after " + std::to_string(tries) +
                " tries: skipped");
    }
    ++picture;
    tries = 0;
    loadNext();
  }
};

}  // namespace

void preloadPictures(const PreloadValues& values, std::function<void()> done) {
  VarClass::_arrImg.clear();
  for (int n = 1; n <= values.count; ++n) VarClass::_arrImg.push_back(values.holderPrefix + std::to_string(n));
  VarClass::_arrMC.assign(static_cast<size_t>(values.count > 0 ? values.count : 0), nullptr);
  for (auto& holder : VarClass::_arrMC) holder = std::make_shared<rt::Clip>();
  VarClass::_incarcate = 0;
  auto p = std::make_shared<Preload>();
  p->values = values;
  if (p->values.attempts < 1) p->values.attempts = 1;
  p->done = std::move(done);
  p->loadNext();
}

std::function<void(std::function<void()>)> picturePreload(PreloadValues values) {
  return [values](std::function<void()> done) { preloadPictures(values, std::move(done)); };
}

bool putPicture(int n, const rt::ClipRef& container) {
  if (!container || n < 1 || static_cast<size_t>(n) > VarClass::_arrMC.size()) return false;
  auto& holder = VarClass::_arrMC[static_cast<size_t>(n - 1)];
  if (!holder) return false;
  container->addChild(holder);
  return true;
}

}  // namespace scene
