// A stand-in episode module for the hub tests. When it boots it starts one of everything that
// could call back after an unload: a looping sound, a one-shot and a repeating timer, a
// per-frame handler, a tween and a wait for the advert wrapper's "closeAdMob". Everything that
// calls back writes a line into log(). A click on its `btnFin` (or finish()) raises "finGame";
// a click on `btnTalk` speaks a 2 s voice line (sound "line") and logs "line ended" at its end.
#pragma once
#include <string>
#include <vector>

namespace hub_test {

// The module name the episode is registered under.
inline const std::string kFixtureEpisode = "hub fixture episode";

// Registers the module (again) for the current runtime's assets folder.
void registerFixtureEpisode();

struct FixtureEpisodeLog {
  std::vector<std::string> lines;
  int boots = 0;
  int alive = 0;  // fixture main objects that exist now
};
FixtureEpisodeLog& fixtureLog();

// Raises "finGame" from inside the running fixture episode, as its code would, and then goes on
// using its own members. False when no fixture episode runs.
bool finishFixtureEpisode();

}  // namespace hub_test
