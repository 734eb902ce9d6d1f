/*
 * A tick that reaches zero and a wrong tap follow one path: input off, points taken, then
 * sunetGresit() plays a sound whose end, in stopSoundG(), either reopens the input or resets the
 * puzzle. After a first or second tap _nrVieti moves on only at that end, so until then it still
 * indexes the icon just lost. The reset hook has to call restart() to bring lives and clock back.
 */
#include "specialized/Niv1/scene/Countdown.h"

#include "reusables/punctajClass.h"
#include "runtime/display.h"
#include "specialized/Niv1/scene/Controller.h"

using toolkit::punctajClass;

namespace scene {

namespace {
std::string twoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }
}  // namespace

Countdown::Countdown(Controller& owner, const CountdownValues& values, rt::ClipRef holder, Hooks hooks)
    : owner_(owner), values_(values), holder_(holder), hooks_(std::move(hooks)) {
  // A missing icon keeps its place as null, so an index in the row still matches the life number.
  for (auto& name : values_.icons) _arrVieti.push_back(holder ? holder->findAs<rt::Clip>(name) : nullptr);
}

Countdown::~Countdown() {
  if (myTimer) myTimer->stop();
}

bool Countdown::stopped() const { return finished_ || owner_.handedOver(); }

void Countdown::showTexts(const std::string& minutes, const std::string& seconds) {
  auto h = holder_.lock();
  if (!h) return;
  if (auto t = h->findAs<rt::TextField>(values_.minutesText)) t->setText(minutes);
  if (auto t = h->findAs<rt::TextField>(values_.secondsText)) t->setText(seconds);
}

void Countdown::showStart() {
  _min = values_.startMinutes;
  // 60 stands for the full minute shown as "00", so the first tick gives 59 and borrows from _min:
  // 02:00 becomes 01:59.
  _sec = 60;
  showTexts("0" + std::to_string(_min), "00");
}

void Countdown::start() {
  if (stopped()) return;
  showStart();
  // The timer and its listener are made once; a restart reuses them, so ticks are not doubled.
  if (!myTimer) {
    myTimer = rt::Timer::make(1000, 0);
    myTimer->addListener(rt::ev::kTimer, rt::ListenerKey(this, "clock"),
                         owner_.life().bind([this](rt::Event&) { verificaTimp(); }));
  }
  myTimer->start();
}

void Countdown::restart() {
  if (stopped()) return;
  _nrVieti = 0;
  for (auto& icon : _arrVieti)
    if (icon) icon->gotoAndStop(1);
  showStart();
  if (myTimer) myTimer->reset();
  start();
}

void Countdown::stopForGood() {
  finished_ = true;
  if (myTimer) myTimer->stop();
}

void Countdown::verificaTimp() {
  --_sec;
  if (_sec == 0) {
    if (_min > 0) {
      _sec = 60;
      showTexts("0" + std::to_string(_min), "00");
    } else {
      timeOut();
    }
    return;
  }
  if (_sec == 59) --_min;
  showTexts("0" + std::to_string(_min), twoDigits(_sec));
}

void Countdown::timeOut() {
  if (hooks_.inputOff) hooks_.inputOff();
  if (myTimer) myTimer->stop();
  if (values_.timeOutCost > 0) take(values_.timeOutCost);
  showTexts("00", "00");
  // Past the last life, so sunetGresit() takes the last-sound branch however many lives were left.
  _nrVieti = 3;
  sunetGresit();
}

void Countdown::wrongTap() {
  if (finished_ || lastSounds_ > 0) return;
  if (hooks_.inputOff) hooks_.inputOff();
  take(values_.wrongTapCost);
  if (_nrVieti >= 0 && _nrVieti < static_cast<int>(_arrVieti.size()) && _arrVieti[_nrVieti])
    _arrVieti[_nrVieti]->gotoAndStop(2);
  sunetGresit();
}

void Countdown::sunetGresit() {
  const bool last = _nrVieti >= 2;
  if (last) {
    ++lastSounds_;
    if (values_.thirdTapExtra > 0) {
      take(values_.thirdTapExtra);
      if (myTimer) myTimer->stop();
    }
  }
  // `last` is captured by value because a time-out or reset can change _nrVieti while the sound
  // plays.
  owner_.effect(last ? values_.lastSound : values_.wrongSound, [this, last] { stopSoundG(last); });
}

void Countdown::stopSoundG(bool last) {
  // Counted down before the stopped() check, so resetsPending() falls even when the puzzle is
  // already over.
  if (last) --lastSounds_;
  if (stopped()) return;
  // A third tap's or a time-out's sound always ends in the reset, also when an earlier one
  // has already reset the puzzle meanwhile; a first or second tap's sound resets only when a
  // time-out came while it played.
  if (!last && _nrVieti < 2) {
    ++_nrVieti;
    if (hooks_.inputOn) hooks_.inputOn();
  } else if (hooks_.resetGame) {
    hooks_.resetGame();
  }
}

void Countdown::take(int amount) {
  auto root = owner_.root();
  auto floating = root ? root->findAs<rt::TextField>(values_.floatingText) : nullptr;
  auto total = root ? root->findAs<rt::TextField>(values_.totalText) : nullptr;
  punctajClass(floating, total, amount, 1);
}

}  // namespace scene
