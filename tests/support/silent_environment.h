#pragma once

#include <list>

#include "tests/support/scoped_variable.h"
#include "tests/support/temp_folder.h"

namespace sorvan::test {

// While this lives, an engine that reads the environment keeps its files in `dataHome`, looks up no name and finds
// every service at a loopback address where nothing listens, whatever the library was built with.
class SilentEnvironment {
 public:
  SilentEnvironment() {
    variables_.emplace_back("XDG_DATA_HOME", dataHome.path());
    variables_.emplace_back("SORVAN_DIRECTORY_ADDRESSES", "127.0.0.201,127.0.0.202");
    variables_.emplace_back("SORVAN_ICE_ADDRESSES", "127.0.0.203");
    variables_.emplace_back("SORVAN_REPORT_ADDRESSES", "127.0.0.204");
    variables_.emplace_back("SORVAN_POLICY_ADDRESS", "127.0.0.205:1");
    variables_.emplace_back("SORVAN_RECORDING_ADDRESS", "127.0.0.206:1");
    variables_.emplace_back("SORVAN_REPORT_WEB_HOST", "localhost");
    for (const char* name :
         {"SORVAN_DIRECTORY_HOST", "SORVAN_REPORT_HOST", "SORVAN_POLICY_HOST", "SORVAN_RECORDING_HOST"}) {
      variables_.emplace_back(name, "");
    }
  }

  const TempFolder dataHome;

 private:
  std::list<ScopedVariable> variables_;
};

}  // namespace sorvan::test
