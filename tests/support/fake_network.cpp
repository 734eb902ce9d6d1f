/*
 * Plays the network from a table of outcomes keyed by absolute address, logging each request so
 * that tests can count them.
 */
#include "tests/support/fake_network.h"

namespace test_support {

namespace {
std::string absolute(const std::string& address) {
  return rt::Network::isWebAddress(address) ? address : rt::Network::serverAddress(address);
}
}  // namespace

void FakeNetwork::set(const std::string& address, FakeOutcome outcome) {
  // Setting the same address again replaces its outcome.
  outcomes_[absolute(address)] = std::move(outcome);
}

size_t FakeNetwork::requestCount(const std::string& address) const {
  const std::string key = absolute(address);
  size_t n = 0;
  for (auto& r : requests_) n += (r == key);
  return n;
}

FakeOutcome FakeNetwork::answer(const std::string& absolute) {
  requests_.push_back(absolute);
  // The address is looked up as given, so a relative one would miss its entry and get the default.
  auto it = outcomes_.find(absolute);
  return it != outcomes_.end() ? it->second : default_;
}

}  // namespace test_support
