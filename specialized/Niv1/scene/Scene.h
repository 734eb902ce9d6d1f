// The scene controller every room scene of an episode is built on: its set-up, its
// input gate, the speech bubble, the room views, the pick-up zoom and decoys, the hint behind
// the rewarded video, the end sequence with the score table and interstitial, and the fail
// panel. A scene supplies its own lists, gate members, hint goals and steps through the hooks
// below; every value episodes differ in comes from the episode's values (EpisodeTable.h).
//
//   attach (addStage): btn_next and tabelaScor hidden, effect sounds made, then opening()
//   nextFrameSc (room set-up): room frame, mouths, fillLists(), running score; on a room
//                 rebuilt after a board the restore (hint polling, snapshot, the scene's
//                 state, the board's outcome); hidden items; popVideo made, hint arrow
//                 parked, then (not after a rebuild) roomOpening() (default startGame())
//   startGame:    gate open, hint polling
//   enableGame:   armGate(gate) with the scene's members, btHint armed; idempotent
//   disableGame:  every member disarmed; idempotent
//   arataScor:    the end: keys stored, score table, interstitial, next button, leave
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "reusables/ButtonClass.h"
#include "reusables/playOtherSound.h"
#include "reusables/punctajClass.h"
#include "reusables/scorClass.h"
#include "specialized/Niv1/scene/Controller.h"
#include "specialized/Niv1/scene/Gate.h"
#include "specialized/Niv1/scene/RoomSnapshot.h"

namespace scene {

// One line of a speech bubble: the voice line, the mouth that speaks it and the bubble's frame
// that shows its text (0: the line's number, counted from 1).
struct BubbleLine {
  std::string sound;
  rt::ClipRef mouth;
  int frame = 0;
};

// Where the hint arrow goes, in room coordinates; without a rotation it keeps the one it has.
struct HintSpot {
  double x = 0, y = 0;
  std::optional<double> rotation;
};

// The first goal not yet met: the view it is seen from (room x and the arrows' visibility;
// anything left out stays as it is) and the arrow's place, optionally a second place 1500 ms
// later.
struct HintGoal {
  std::optional<double> roomX;
  std::optional<bool> leftArrow, rightArrow;
  HintSpot arrow;
  std::optional<HintSpot> then;
};

class Scene : public Controller {
 public:
  Scene(const Episode& episode, int sceneNumber);

  const Episode& episode() const { return episode_; }
  const EpisodeValues& episodeValues() const { return episode_.values; }
  const SceneValues& values() const { return values_; }
  int sceneNumber() const { return values_.scene; }

  // ---- the input gate
  void enableGame();
  void disableGame();
  bool gateOpen() const { return gateOpen_; }
  // Scene n's first-entry flag in the game state: the map sets it when it enters the scene,
  // the scene's set-up takes it (a retry of the scene then runs without its intro).
  static bool& firstEntryFlag(int scene);
  // This scene's flag, read and cleared.
  bool takeFirstEntry();
  virtual void startGame();
  // Handing over closes the gate for good.
  void handOver() override;

  // ---- the hint flow
  void startHintPolling();
  void hintShutdown();
  bool hintPolling() const;

  // ---- the end and the fail panel
  void arataScor();
  // The fail panel; `which` tells the scene's panels apart (the panel shows that frame) and is
  // what failPanel() answers until the next one.
  void showFailPanel(int which = 1);
  int failPanel() const { return failPanel_; }

  // The room clip on the root.
  rt::ClipRef room() const { return rootChild(values_.room); }

  // ---- leaving the room for a board on another root frame (a jigsaw, a catch game) and
  // coming back
  // Leaving: the room's arrows hidden, the hint shut down, the root to `frame`.
  void leaveForBoard(int frame);
  // Coming back to the room kept on the root: the root to the room's frame (`roomFrame`, or
  // the scene's own), the arrows as the view wants them, the running score shown and hint
  // polling started. The scene's own steps follow.
  void backFromBoard(int roomFrame = 0);
  // Coming back to a room built afresh: this controller hands on to the row `id` (the
  // scene's own), whose label's frame builds the room's clips anew, and the new controller
  // knows from its set-up on how the board ended.
  void backToNewRoom(const SceneId& id, int outcome, const Route& how = {});
  // How the board this controller's room was rebuilt after ended (0: it came from no board).
  int boardOutcome() const { return boardOutcome_; }
  // The root frame of the board the room was left for; 0 while in the room.
  int boardFrame() const { return boardFrame_; }
  // One of the scene's effect sounds, to hand to a board's game (made anew when the scene made
  // none of that class).
  rt::SoundRef effectSound(const std::string& soundClass) const;

 protected:
  void addStage() override;

  // ---- hooks
  // After the attach steps: an intro, or the room set-up (default).
  virtual void opening() { nextFrameSc(); }
  // The room set-up, in order; override to add steps, calling the pieces below.
  virtual void nextFrameSc();
  // Step 3 of the set-up: the scene's lists.
  virtual void fillLists() {}
  // The last step of the set-up: the opening bubble or animation; default startGame().
  virtual void roomOpening() { startGame(); }
  // The scene's gate members, armed each time the gate opens.
  virtual void armGate(Gate& gate) { (void)gate; }
  virtual void onGateClosed() {}
  // Each time the gate has opened, after its members are armed.
  virtual void onGateOpened() {}
  // ---- the room snapshot and the rebuild after a board (rooms on a root frame of their own)
  // What the room saves, in order (default nothing); read at every snapshot and restore.
  virtual SnapshotLists snapshotLists() { return {}; }
  // The scene's flags and counters into the game state at a snapshot, and back at a restore
  // (after the lists' clips).
  virtual void saveRoomState() {}
  virtual void restoreRoomState() {}
  // This set-up is a rebuild after a board (the scene's first-entry flag is down).
  virtual bool rebuildsRoom() const { return false; }
  // What the board's outcome (`_gameInd`) does to the rebuilt room, after the restore.
  virtual void applyOutcome(int outcome) { (void)outcome; }
  // The first goal not yet met, for the hint arrow.
  virtual HintGoal hintGoal() { return {}; }
  // Around the hint's pop-up, video and arrow (a patrol that must wait).
  virtual void pauseForHint() {}
  virtual void resumeAfterHint() {}
  // A pick-up's end: the item is recorded (default: its twin opaque) and the scene goes on
  // (default: the gate opens).
  virtual void recordPickUp(int index);
  virtual void afterPickUp(int index);
  // Just before a pick-up's comment is spoken (a scene that must know a line plays).
  virtual void beforeComment() {}
  // A decoy tap, before the decoy plays (a zoom to close first).
  virtual void onDecoy() {}
  // The end: the scene's clips taken off and the root given back (defaults: as the episode
  // table says).
  virtual void nextFrameMain();
  virtual void mergeMaiDeparte1();
  // The fail panel's two ways out: back to the map (handing over), or again; a retry that
  // makes a new controller hands on itself, one that plays again here keeps this one.
  virtual void failQuit();
  virtual void failRetry() {}

  // ---- the room snapshot
  // Arms a room object: its tap first takes the room snapshot, then runs `fn`.
  void armObject(Gate& gate, const rt::NodeRef& object, rt::Handler fn);
  void takeRoomSnapshot();
  // Back from a board to a room built afresh: `_gameInd` = outcome, the root to the room's
  // frame (`roomFrame`, or the scene's own), the preloaded `picture` into the room's holder at
  // `holderPath` (inside the room), then `next` attached; its set-up restores the room and
  // applies the outcome.
  void rebuildRoom(const std::shared_ptr<Scene>& next, int outcome, const rt::NodeRef& picture,
                   const std::string& holderPath, int roomFrame = 0);

  // ---- set-up pieces
  void settleMouths();
  // Alpha-0 items (not yet revealed) and the marker `locElemM` take no pointer input.
  void applyHiddenItemRule();
  void showTotal();
  void makePop();
  void parkArrow();
  rt::ClipRef roomClip(const std::string& path) const;

  // ---- points
  void addPoints(int amount, const std::string& floating = "txtPunctaj");
  void takePoints(int amount, const std::string& floating = "txtPunctaj");

  // ---- speech bubble
  // Opens the room's bubble `mcBula` and speaks the lines in it, chained as the episode does;
  // `then` runs once the bubble has closed after the last line.
  void speak(std::vector<BubbleLine> lines, std::function<void()> then);
  void textOn();
  void pauseGame();
  void textOff();
  // The mouth of the speaker of the view (three-view rooms): the character clip the
  // room's x shows, the heroine's `gura` or her companion's `dorbo.gura`.
  // A scene whose view shows another character (the heroine beyond a bridge) says so here.
  virtual rt::ClipRef mouthOfView(bool companion) const;

  // ---- room views
  virtual void downLoc(rt::Event& e);
  void arataLocuri();
  void armArrows(Gate& gate);
  void setArrows(std::optional<bool> left, std::optional<bool> right);
  // Both arrows shown, then the one at an end hidden.
  void showArrowsForView();

  // ---- pick-up zoom and decoys
  void maresteElem(const rt::ClipRef& item, int index);
  void goBackElem();
  void goFinalElem();
  void armDecoys(Gate& gate);
  virtual void clicElemGresit(rt::Event& e);

  // ---- items and objects in the gate
  // Every item of `_arrElem` that shows (visible, alpha 1) takes a click: `pick(index)`.
  void armItems(Gate& gate, const std::function<void(int)>& pick);
  // Every object of `_arrOb` takes a click while it shows frame 1: `tap(index)`. `rule(index)`
  // answers for the scene's exceptions: true armed whatever its frame, false not armed,
  // nothing for the frame rule.
  void armObjects(Gate& gate, const std::function<void(int)>& tap,
                  const std::function<std::optional<bool>(int)>& rule = {});
  // A hidden item shown, taking pointer input again.
  static void reveal(const rt::ClipRef& item);

  // ---- hint steps
  void verifHintVideo();
  // A pointer bubble is waiting to show (or to hide).
  bool pointerPending() const;
  void arataBulaHint();
  void ascundeBulaHint();
  void showVideoHint(rt::Event& e);
  void closePop();
  void yesShow(rt::Event& e);
  void cancelShow(rt::Event& e);
  void onAdCompletedVideo();
  void onFailLoadVideo();
  void showHint();
  void htTHint();

  // ---- end steps
  void arataInter();
  void finalGame();
  void pornesteAnimatie(rt::Event& e);
  // Back to the map's row, with the map's picture and running score if asked.
  void backToMap(bool picture, bool total);
  void enableButOp();
  void disableButOp();
  void alegeOptiune(rt::Event& e);

  Gate& gate() { return gate_; }
  // Members that stay armed while the gate is closed (hiding places, a way back): armed once
  // by the scene, disarmed by it or when the scene hands over.
  Gate& keptGate() { return kept_; }

  // ---- fields the scenes share
  int _iteratie = 0;
  std::shared_ptr<toolkit::playOtherSound> _soundV;
  std::shared_ptr<toolkit::punctajClass> punctaj;
  std::unique_ptr<toolkit::ButtonClass> bt;
  int tmp = -1;
  std::vector<rt::ClipRef> _arrLocM;
  rt::ClipRef _mcPop;
  bool _firstHint = true;
  rt::TimerRef _timpAparitie, timpHint;
  // Three-view rooms with pick-ups and decoys.
  std::vector<rt::ClipRef> _arrElem, _arrElemFin, _arrOb, _arrElemGresite, _arrButOp;
  std::vector<std::string> _arrSoundCJ, _arrSoundCK;
  rt::ClipRef _mcMarit;
  int _tmpE = -1;

 private:
  void placeArrow(const HintSpot& spot);
  void openBubbleLine();
  void afterLine();

  const Episode& episode_;
  const SceneValues& values_;
  Gate gate_;
  Gate butOp_;
  bool gateOpen_ = false;
  int boardOutcome_ = 0, boardFrame_ = 0;
  static int& outcomeForNextScene();
  std::vector<rt::SoundRef> sounds_;
  std::vector<BubbleLine> lines_;
  std::function<void()> afterBubble_, afterClose_;
  rt::TimerRef hold_, secondPlace_;
  std::shared_ptr<toolkit::scorClass> table_;
  Gate kept_{this, "kept"};
  int failPanel_ = 0;
};

}  // namespace scene
