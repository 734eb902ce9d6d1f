// A scripted network for tests: answers by address, records every request.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "runtime/download.h"

namespace test_support {

// What the fake network answers for one address.
using FakeOutcome = rt::NetworkAnswer;

// Installed with rt::Network::setScripted; lasts until the current runtime ends.
class FakeNetwork : public rt::ScriptedNetwork {
 public:
  // `address` is a server-relative path ("zorelle/promoExit.xml") or an absolute address.
  void set(const std::string& address, FakeOutcome outcome);
  // What addresses without an outcome get (at first: a failure, as with no network).
  void setDefault(FakeOutcome outcome) { default_ = std::move(outcome); }
  // Every network request so far, as absolute addresses, in request order.
  const std::vector<std::string>& requests() const { return requests_; }
  size_t requestCount(const std::string& address) const;
  void clearRequests() { requests_.clear(); }

  // The outcome for an absolute address (records the request).
  FakeOutcome answer(const std::string& absolute) override;

 private:
  std::map<std::string, FakeOutcome> outcomes_;
  FakeOutcome default_ = FakeOutcome::fail("network unreachable");
  std::vector<std::string> requests_;
};

}  // namespace test_support
