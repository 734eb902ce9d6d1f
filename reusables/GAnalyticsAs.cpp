/*
 * Settles once, in the constructor, whether there is a usable service; later views are dropped or
 * passed on by that one flag.
 */
#include "reusables/GAnalyticsAs.h"

#include "reusables/build_config.h"
#include "runtime/trace.h"

namespace toolkit {

namespace {
void say(const std::string& line) { rt::trace("[GAnalyticsEx] " + line); }
}  // namespace

GAnalyticsAs::GAnalyticsAs(std::shared_ptr<rt::AnalyticsService> service)
    : service_(service ? std::move(service) : rt::services().analyticsRef()) {
  // Returning here leaves supported_ false, which is what keeps trackScreenView from touching a
  // null service_.
  if (!service_ || !service_->supported()) {
    say("GAnalytics is not supported on this platform.");
    return;
  }
  supported_ = true;
  say("initializing GAnalytics...");
  // The tracker is created before the first view is sent.
  service_->createTracker(cfg::kTrackingId);
  service_->trackScreenView("home screen");
  say("GAnalytics v" + service_->version() + " Initialized!");
}

void GAnalyticsAs::trackScreenView(const std::string& name) {
  if (!supported_) return;
  service_->trackScreenView(name);
  // The same line whatever the name: the service's own trace names the view.
  say("Tracked 'home screen' view.");
}

}  // namespace toolkit
