/*
 * Wraps a mini-game board in a menu, a game screen and a result card, and moves between them.
 * showMenu() leads to play(), which enters the board frame and calls startGame(); the game comes
 * back through report(), which leads to showResult(), whose buttons call restart() or showMenu().
 * `shows_` tells the back key where the host stands, and the armed buttons are dropped at each
 * change of screen. Delayed and handed-out callbacks carry a weak reference to `life_` and do
 * nothing once the host is gone. TableHost at the end fits this to boards given as a start
 * function.
 */
#include "reusables/minigames/boards/BoardHost.h"

#include "reusables/ButtonClass.h"
#include "reusables/VarClass.h"
#include "runtime/display.h"
#include "runtime/input.h"
#include "runtime/runtime.h"
#include "runtime/library.h"
#include "runtime/timer.h"
#include "runtime/trace.h"

namespace minigames {

namespace {
// How long the board's last picture shows before the result card.
constexpr double kResultDelayMs = 900;
// Where the how-to lines stand on a host screen without the difficulty row.
constexpr double kHowToDropY = 46;

const char* outcomeName(Outcome o) {
  switch (o) {
    case Outcome::Won:
      return "won";
    case Outcome::Lost:
      return "lost";
    case Outcome::Closed:
      return "closed";
    case Outcome::Retry:
      return "retry";
  }
  return "";
}

void setText(const rt::ClipRef& in, const std::string& path, const std::string& text) {
  if (!in) return;
  if (auto t = in->findAs<rt::TextField>(path)) t->setText(text);
}
}  // namespace

BoardHost::BoardHost(const rt::ClipRef& root, Texts texts, int boardFrame, bool readsLevel)
    : root_(root), texts_(std::move(texts)), boardFrame_(boardFrame), readsLevel_(readsLevel) {
  // A new host starts at the middle difficulty, whatever an earlier one left in the shared state.
  toolkit::VarClass::_nivDif = 1;
  // Read before showMenu(), which puts the title and how-to lines on the screen.
  readTexts();
  std::weak_ptr<int> alive = life_;
  rt::R().stage().addListener(rt::ev::kKeyDown, rt::ListenerKey(this, "back"), [this, alive](rt::Event& e) {
    if (alive.lock()) backKey(e);
  });
  showMenu();
}

void BoardHost::backKey(rt::Event& e) {
  // On the menu the key keeps its default effect, as preventDefault() is not reached. During a
  // game it counts as leaving; on the result, even while the card is still delayed, it goes to the
  // menu.
  if (e.keyCode != rt::KEY_BACK || shows_ == Shows::Menu) return;
  e.preventDefault();
  if (shows_ == Shows::Game) leaveGame();
  else showMenu();
}

void BoardHost::leaveGame() {
  rt::trace("[boardhost] " + texts_.title + ": left by the player");
  // The game is stopped first so that it cannot report an outcome of its own after Closed.
  stopGame();
  rt::showPointer();  // a game that hid it gives it back
  report(Outcome::Closed);
}

void BoardHost::readTexts() {
  auto lib = rt::Library::current();
  if (!lib || !lib->has("HostTexts")) return;
  auto words = lib->create("HostTexts");
  const std::pair<const char*, std::string*> fields[] = {
      {"title", &texts_.title},       {"howTo", &texts_.howTo},   {"won", &texts_.won},
      {"wonLine", &texts_.wonLine},   {"lost", &texts_.lost},     {"lostLine", &texts_.lostLine},
      {"closed", &texts_.closed},     {"closedLine", &texts_.closedLine},
      {"retry", &texts_.retry},       {"retryLine", &texts_.retryLine}};
  // A field that is missing or empty in the library leaves the text given to the constructor in
  // place.
  for (const auto& [name, into] : fields)
    if (auto t = words ? words->child<rt::TextField>(name) : nullptr; t && !t->text().empty())
      *into = t->text();
}

BoardHost::~BoardHost() {
  rt::R().stage().removeListener(rt::ev::kKeyDown, rt::ListenerKey(this, "back"));
  disarmAll();
  if (resultDelay_) resultDelay_->cancel();
}

int BoardHost::level() { return toolkit::VarClass::_nivDif; }

bool BoardHost::lastOutcome(Outcome* o) const {
  // Before the first report `*o` is left untouched.
  if (reports_ == 0) return false;
  if (o) *o = last_;
  return true;
}

// The returned function can be handed to a game as its callback: it captures a raw `this`, but
// tests `life_` before using it.
std::function<void()> BoardHost::reportOn(Outcome o) {
  std::weak_ptr<int> alive = life_;
  return [this, alive, o] {
    if (alive.lock()) report(o);
  };
}

void BoardHost::arm(const std::string& path, std::function<void()> action, bool hover, bool glow) {
  auto r = root();
  auto clip = r ? r->findAs<rt::Clip>(path) : nullptr;
  // A board without this clip still works; the gap is only traced.
  if (!clip) {
    rt::trace("[boardhost] no " + path + " on the host root");
    return;
  }
  std::weak_ptr<int> alive = life_;
  buttons_.push_back(std::make_unique<toolkit::ButtonClass>(
      clip,
      [alive, action = std::move(action)](rt::Event&) {
        if (alive.lock()) action();
      },
      hover, glow));
}

void BoardHost::armButton(const std::string& path, std::function<void()> action) {
  arm(path, std::move(action), false, false);
}

void BoardHost::disarmAll() {
  for (auto& b : buttons_) b->removeAll();
  buttons_.clear();
}

rt::ClipRef BoardHost::leaveResult() {
  disarmAll();
  // Without this, a card still waiting out its delay would appear over the menu or the restarted
  // game.
  if (resultDelay_) resultDelay_->cancel();
  return root();
}

void BoardHost::showMenu() {
  auto r = leaveResult();
  if (!r) return;
  shows_ = Shows::Menu;
  r->gotoAndStop(1);
  setText(r, "hostMenu.txtTitle", texts_.title);
  setText(r, "hostMenu.txtHow", texts_.howTo);
  if (!readsLevel_) {
    // Nothing to choose: the difficulty row is not offered.
    for (const char* n : {"txtLevel", "dif_0", "lbl_0", "dif_1", "lbl_1", "dif_2", "lbl_2"})
      if (auto part = r->find(std::string("hostMenu.") + n)) part->setVisible(false);
    // The how-to lines take the middle of the card.
    if (auto how = r->find("hostMenu.txtHow")) how->setY(kHowToDropY);
  } else {
    for (int i = 0; i < 3; ++i) arm("hostMenu.dif_" + std::to_string(i), [this, i] { pick(i); }, false, true);
  }
  arm("hostMenu.btn_play", [this] { play(); }, true, false);
  // Marks the level in force, so a player who chose 2 and comes back from a game finds 2 still
  // chosen.
  pick(toolkit::VarClass::_nivDif);
}

void BoardHost::pick(int lvl) {
  toolkit::VarClass::_nivDif = lvl;
  auto r = root();
  // Frame 2 is the chosen look and frame 1 the plain one: level 0 puts the three pills on 2, 1, 1.
  for (int i = 0; r && i < 3; ++i)
    if (auto pill = r->findAs<rt::Clip>("hostMenu.dif_" + std::to_string(i)))
      pill->gotoAndStop(i == lvl ? 2 : 1);
}

void BoardHost::play() {
  disarmAll();
  auto r = root();
  if (!r) return;
  r->gotoAndStop(boardFrame_);
  // Set before startGame(), so that a game reporting from within it leaves `shows_` at Result and
  // not at Game.
  shows_ = Shows::Game;
  rt::trace("[boardhost] " + texts_.title + ": start at level " + std::to_string(level()));
  startGame();
  // The boards without an exit button of their own have the host's.
  if (r->find("hostClose")) arm("hostClose", [this] { leaveGame(); }, true, false);
}

void BoardHost::restart() {
  if (auto r = leaveResult()) {
    // Steps off the board frame first, so play() enters it anew instead of staying on the frame it
    // already shows. The chosen level is kept.
    r->gotoAndStop(1);
    play();
  }
}

void BoardHost::report(Outcome o) {
  ++reports_;
  last_ = o;
  // Takes effect at once, not when the card appears, so the back key no longer tries to leave a
  // game that is over.
  shows_ = Shows::Result;
  rt::trace(std::string("[boardhost] ") + texts_.title + ": " + outcomeName(o));
  disarmAll();
  // A player who left has no final picture to look at, so the card comes without the 900 ms wait.
  if (o == Outcome::Closed) {
    showResult(o);
    return;
  }
  // The board's last picture first (the tower built, the stars filled), then the card.
  std::weak_ptr<int> alive = life_;
  resultDelay_ = rt::after(kResultDelayMs, [this, alive, o] {
    if (alive.lock()) showResult(o);
  });
}

void BoardHost::showResult(Outcome o) {
  auto r = root();
  if (!r) return;
  auto card = r->child<rt::Clip>("hostResult");
  if (!card) {
    // The game left the board frame (a retry passes through others): show it afresh.
    r->gotoAndStop(boardFrame_);
    card = r->child<rt::Clip>("hostResult");
  }
  if (!card) return;
  // Raised to the top, so nothing on the board covers the card or its buttons.
  r->setChildIndex(card, r->numChildren() - 1);
  // The card has two looks: frame 1 for a win, frame 2 shared by Lost, Closed and Retry, which
  // differ only in their words.
  card->gotoAndStop(o == Outcome::Won ? 1 : 2);
  card->setVisible(true);
  const std::string* heading = &texts_.won;
  const std::string* line = &texts_.wonLine;
  if (o == Outcome::Lost) heading = &texts_.lost, line = &texts_.lostLine;
  if (o == Outcome::Closed) heading = &texts_.closed, line = &texts_.closedLine;
  if (o == Outcome::Retry) heading = &texts_.retry, line = &texts_.retryLine;
  setText(card, "txtResult", *heading);
  setText(card, "txtLine", *line);
  arm("hostResult.btn_again", [this] { restart(); }, true, false);
  arm("hostResult.btn_menu", [this] { showMenu(); }, true, false);
}

namespace {
// A board of the table: its start function makes the game.
class TableHost : public BoardHost {
 public:
  // The texts start out empty, so a table board gets its words from the library's "HostTexts". The
  // base constructor runs before `start_` is set, which holds because it goes only as far as the
  // menu and does not call startGame().
  TableHost(const rt::ClipRef& root, BoardStart start, int boardFrame, bool readsLevel)
      : BoardHost(root, {}, boardFrame, readsLevel), start_(std::move(start)) {}

 protected:
  void startGame() override {
    // The old handle is let go before the new game is made, so the two are not held together.
    game_.reset();
    game_ = start_(*this);
  }
  void stopGame() override {
    if (game_) game_->leave();
  }

 private:
  BoardStart start_;
  std::shared_ptr<GameHandle> game_;
};
}  // namespace

bool registerBoard(const std::string& name, BoardStart start, int boardFrame, bool readsLevel) {
  // The start function is kept in the registered factory and copied into each host, so the module
  // can be created more than once.
  rt::registerModule(name, [start = std::move(start), boardFrame, readsLevel](const rt::ClipRef& clip) -> std::shared_ptr<void> {
    return std::make_shared<TableHost>(clip, start, boardFrame, readsLevel);
  });
  // The constant result lets a registration stand as the initialiser of a variable.
  return true;
}

}  // namespace minigames
