#include "reusables/Notification.h"

#include <exception>
#include <string>

#include "runtime/runtime.h"
#include "runtime/services.h"
#include "runtime/trace.h"

namespace toolkit {

void Notification::onInit() {
  rt::Services& all = rt::services();
  auto service = all.notificationsRef();
  if (!service) return;
  // Trouble with the reminder must never stop the start of the game.
  try {
    service->registerApp();
    // Both notices are heard and ignored; the listeners belong to the run, not to whoever
    // called us, and a second start keeps the one registration.
    rt::ScopeGuard g(rt::R().rootScope());
    static const char kOwner = 0;
    for (const auto* type : {&rt::NotificationService::kReceivedWhileRunning,
                             &rt::NotificationService::kResumedFromNotification})
      service->addListener(*type, rt::ListenerKey(&kOwner, "reminder"), [](rt::Event&) {});
    service->setTheme(kTheme);
    service->cancelAll();
    rt::ScheduledNotification n;
    n.id = REPEATING_NOTIFICATION_ID;
    n.firstDue = all.wallClockSeconds() + kIntervalSeconds;
    n.intervalSeconds = kIntervalSeconds;
    n.title = kTitle;
    n.text = kText;
    service->scheduleRepeating(n);
  } catch (const std::exception& e) {
    rt::trace(std::string("[Notification] could not schedule the reminder: ") + e.what());
  } catch (...) {
    rt::trace("[Notification] could not schedule the reminder");
  }
}

}  // namespace toolkit
