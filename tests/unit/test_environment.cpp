// Process-wide set-up of the unit tests: the run-time system's own directory
// is the build directory, where ERR.DAT is made, so raised errors carry their
// texts as in a real run.
#include <gtest/gtest.h>

#include "win/system_files.h"

namespace {

class UnitTestEnvironment : public ::testing::Environment {
 public:
  void SetUp() override { kor::win::set_runtime_directory(KOR_BIN_DIR); }
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new UnitTestEnvironment);

}  // namespace
