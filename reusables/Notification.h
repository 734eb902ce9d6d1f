// The one local reminder of the game. Every start cancels whatever was scheduled before and
// schedules the reminder anew, so it comes only after five days without a start, and then
// every five days until the next start.
#pragma once
#include <cstdint>

namespace toolkit {

class Notification {
 public:
  Notification() = delete;

  static constexpr int REPEATING_NOTIFICATION_ID = 6001;
  static constexpr int64_t kIntervalSeconds = 432000;  // five days
  static constexpr int kTheme = 20000;
  static constexpr const char* kTitle = "Princess Zorelle Castle Escape";
  static constexpr const char* kText = "Help me get away from the Troll, he kidnapped me!";

  // Registers for local notifications and schedules the reminder anew (called at every start).
  static void onInit();
};

}  // namespace toolkit
