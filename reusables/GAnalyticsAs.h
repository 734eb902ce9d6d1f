// Screen views reported to the analytics service. One wrapper lives for the whole run; it sends
// "home screen" when it is made, and the episodes' scene maps send their views through it.
// Where the service is not supported the wrapper stays inert and nothing reaches the caller.
#pragma once
#include <memory>
#include <string>

#include "runtime/events.h"
#include "runtime/services.h"

namespace toolkit {

class GAnalyticsAs : public rt::EventSource {
 public:
  // Uses the run's analytics service unless one is given.
  explicit GAnalyticsAs(std::shared_ptr<rt::AnalyticsService> service = nullptr);

  void trackScreenView(const std::string& name);

  bool supported() const { return supported_; }

 private:
  std::shared_ptr<rt::AnalyticsService> service_;
  bool supported_ = false;
};

}  // namespace toolkit
