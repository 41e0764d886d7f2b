#pragma once

#include "Demo.h"

namespace tidra::test {

// Demo mode as a test wants it, until the end of the scope: a check that fails and returns
// early still hands the next test the mode it found.
class DemoMode {
public:
  explicit DemoMode(bool on) : before(Demo::isOn()) { Demo::decide(on); }
  ~DemoMode() { Demo::decide(before); }
  DemoMode(const DemoMode&) = delete;
  DemoMode& operator=(const DemoMode&) = delete;

private:
  bool before;
};

}  // namespace tidra::test
