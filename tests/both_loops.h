// Tests of the code that has two loops for one job, run once with each: the
// AVX2 loops, and the table look-up that every processor runs. On a processor
// without AVX2 the first run is skipped, and the test's output says why.
//
//   class MyLoops : public BothLoops {};
//   TEST_P(MyLoops, ...) { ... }
//   INSTANTIATE_TEST_SUITE_P(, MyLoops, EACH_LOOP, loop_name);
#pragma once

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "text_stats/vectors.h"

enum class Loop { VECTOR, TABLE };

class BothLoops : public testing::TestWithParam<Loop> {
 protected:
  void SetUp() override {
    enable_vector_loops(GetParam() == Loop::VECTOR);
    if (GetParam() == Loop::VECTOR && !vector_loops_enabled()) {
      GTEST_SKIP() << "this processor has no AVX2: the vector loops cannot run here";
    }
  }
  void TearDown() override { enable_vector_loops(true); }
};

inline void PrintTo(Loop loop, std::ostream* out) { *out << (loop == Loop::VECTOR ? "vector" : "table"); }

inline const auto EACH_LOOP = testing::Values(Loop::VECTOR, Loop::TABLE);

inline std::string loop_name(const testing::TestParamInfo<Loop>& info) {
  return info.param == Loop::VECTOR ? "VectorLoops" : "TableLoops";
}
