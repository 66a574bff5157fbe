// Sessions piped whole into the real program, each test in a scratch
// directory of its own.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "process.h"
#include "scratch_dir.h"

class PipeTest : public testing::Test {
 protected:
  void SetUp() override { ASSERT_FALSE(work.path().empty()) << "no scratch directory"; }

  // Runs one session with `input` piped in, and expects it to end well.
  std::string run(const std::string& input) {
    ProgramResult result = run_program(work.path(), input);
    EXPECT_EQ(result.exit_status, 0) << "input: " << testing::PrintToString(input);
    return result.output;
  }

  ScratchDir work;
};
