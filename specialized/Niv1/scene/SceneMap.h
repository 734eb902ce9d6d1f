// An episode's boot and its scene map, as every episode runs them.
//
// The boot (the module's main class) freezes the root on frame 1, hides the root's overlays,
// runs the picture preload where the episode has one, writes the episode's store defaults
// where they are missing, sets the difficulty where the episode does, and attaches the first
// scene map.
//
// The scene map is one visit: it shows the three scene buttons by their scene keys, plays at
// most one padlock unlock, arms the buttons of the scenes that are open and, on a press, hands
// on to the scene's row of the episode's scene table. The map's own values come from the
// episode table; an episode's map adds what it does on entering one of its scenes through
// prepareScene.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "reusables/ButtonClass.h"
#include "runtime/clip.h"
#include "specialized/Niv1/scene/Controller.h"

namespace scene {

class EpisodeBoot {
 public:
  EpisodeBoot(const rt::ClipRef& root, const Episode& episode);
  virtual ~EpisodeBoot() = default;
  EpisodeBoot(const EpisodeBoot&) = delete;
  EpisodeBoot& operator=(const EpisodeBoot&) = delete;

  rt::ClipRef root() const { return root_.lock(); }

 private:
  void addStage();
  void updateStage();
  void mergeMaiDeparte();

  std::weak_ptr<rt::Clip> root_;
  const Episode& episode_;
  std::shared_ptr<char> life_ = std::make_shared<char>(0);
};

class SceneMap : public Controller {
 public:
  explicit SceneMap(const Episode& episode);

  const Episode& episode() const { return episode_; }
  // The pressed button, once pressed.
  const rt::ClipRef& pressed() const { return _mcBut; }

 protected:
  void addStage() override;
  // What entering scene n does besides the common steps, after the root is on its frame.
  virtual void prepareScene(int scene) { (void)scene; }

  void startGame();
  void gataLacat();
  void pornesteAnimatie(rt::Event& e);
  void gataAnim1();
  void mergeMaiDeparte(int scene);

  std::vector<rt::ClipRef> _arrButMain;
  rt::ClipRef _mcBut;
  std::unique_ptr<toolkit::ButtonClass> bt_s1, bt_s2, bt_s3;

 private:
  void unlock(int index);
  void trackView(const std::string& name) const;
  int pressedScene() const;

  const Episode& episode_;
};

}  // namespace scene
