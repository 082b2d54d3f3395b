// Name numbers, point classes, lengths in single precision and the reading
// of "PARAMETERS".
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "netcycles/parameters.h"
#include "netcycles/physical_length.h"

// The programs' streams and name, which the code under test writes with.
output_file trace("/dev/null");
output_file lengths("/dev/null");
std::ifstream parameters;
extern const char* const PROGRAM_NAME = "netcycles";

namespace {

void set_parameters(int n, int va, int vb, float la, float lb, int lbound, int llinker) {
  N = n;
  v_a = va;
  v_b = vb;
  l_a = la;
  l_b = lb;
  l_bound = lbound;
  l_linker = llinker;
}

TEST(NameNumber, LeadingDigitsOnly) {
  const struct {
    const char* name;
    int number;
  } cases[] = {{"007", 7},     {"12b", 12},  {"b12", 0},          {"-5", 0},
               {"", 0},        {"0", 0},     {"2147483647", 2147483647},
               {"2147483648", 2147483647}, {"99999999999999999999x", 2147483647}};
  for (const auto& c : cases) EXPECT_EQ(name_number(c.name), c.number) << c.name;
}

TEST(PointClass, BoundsAreInclusiveAndTestedInOrder) {
  set_parameters(10, 2, 1, 0, 0, 0, 0);  // A = 20, B = 30
  EXPECT_EQ(classify(20), point_class::a_point);
  EXPECT_EQ(classify(21), point_class::b_point);
  EXPECT_EQ(classify(30), point_class::b_point);
  EXPECT_EQ(classify(31), point_class::bound_point);
  set_parameters(10, 3, -2, 0, 0, 0, 0);  // B = 10 <= A = 30: no b-points
  EXPECT_EQ(classify(25), point_class::a_point);
  EXPECT_EQ(classify(31), point_class::bound_point);
}

TEST(PointClass, BoundsDoNotWrap) {
  // N * v_a is 2^62 here; in 32 bits it would wrap to 0.
  set_parameters(2147483647, 2147483647, 0, 0, 0, 0, 0);
  EXPECT_EQ(classify(2), point_class::a_point);
  set_parameters(-2147483647 - 1, -2147483647 - 1, -2147483647 - 1, 0, 0, 0, 0);
  // A = 2^62, B = 2^63: every number is an a-point.
  EXPECT_EQ(classify(5), point_class::a_point);
}

TEST(PhysicalLength, WorkedExample) {
  set_parameters(10, 2, 1, 0.5f, 1.5f, 3, 1);
  EXPECT_EQ(physical_length(4, 2, 1, 1), 9.5f);
}

TEST(PhysicalLength, EveryStepRoundsToSinglePrecision) {
  // 3 * float(1/3) is a little above 1 and rounds to 1 in single precision;
  // 2^24 + 1 is a tie that rounds down to 2^24, but kept exact (a fused
  // multiply-add, or double precision) the sum lies above the tie and
  // rounds up.
  const float la = 1.0f / 3.0f;
  set_parameters(100, 100, 0, la, 0, 0, 1);
  const int links = 1 << 24;
  volatile float t = static_cast<float>(links);
  volatile float product = 3.0f * la;
  volatile float stepwise = t + product;
  const float fused = std::fmaf(3.0f, la, static_cast<float>(links));
  const float widened = static_cast<float>(static_cast<double>(links) + 3.0 * la);
  ASSERT_NE(stepwise, fused) << "the case must tell the two apart";
  ASSERT_NE(stepwise, widened);
  EXPECT_EQ(physical_length(links, 3, 0, 0), stepwise);
}

TEST(PhysicalLength, IntegerProductsDoNotWrap) {
  set_parameters(0, 0, 0, 0, 0, 2147483647, 2147483647);
  const float expected = static_cast<float>(2147483647.0 * 1000 + 2147483647.0 * 3);
  EXPECT_EQ(physical_length(1000, 0, 0, 3), expected);
}

struct parameter_case {
  const char* text;
  int read;  // values read in full
  int n, va, vb;
  float la, lb;
  int lbound, llinker;
};

class ParameterReading : public testing::TestWithParam<parameter_case> {};

TEST_P(ParameterReading, ReadsByPositionAsStreamExtraction) {
  const parameter_case& c = GetParam();
  set_parameters(0, 0, 0, 0, 0, 0, 0);
  std::istringstream in(c.text);
  EXPECT_EQ(read_parameter_values(in), c.read);
  EXPECT_EQ(N, c.n);
  EXPECT_EQ(v_a, c.va);
  EXPECT_EQ(v_b, c.vb);
  EXPECT_EQ(l_a, c.la);
  EXPECT_EQ(l_b, c.lb);
  EXPECT_EQ(l_bound, c.lbound);
  EXPECT_EQ(l_linker, c.llinker);
}

INSTANTIATE_TEST_SUITE_P(
    Files, ParameterReading,
    testing::Values(
        parameter_case{"N = 10\nv_a = 2\nv_b = 1\nl_a = 0.5\nl_b = 1.5\nl_bound = 3\nl_linker = 1\n",
                       7, 10, 2, 1, 0.5f, 1.5f, 3, 1},
        // Labels are not compared; a separator may touch its value, and
        // without one the value's first character serves as the separator.
        parameter_case{"a =10 b :2 c 11 d =5e-1 e =-1.5 f =+3 g =1 extra", 7, 10, 2, 1, 0.5f,
                       -1.5f, 3, 1},
        // Short file: the rest stays 0.
        parameter_case{"N = 10\nv_a = 2\n", 2, 10, 2, 0, 0, 0, 0, 0},
        // Not a number: that value and every later one are 0.
        parameter_case{"N = 10\nv_a = x\nv_b = 1\nl_a = 1\nl_b = 1\nl_bound = 1\nl_linker = 1", 1,
                       10, 0, 0, 0, 0, 0, 0},
        // "40x" gives 40 and leaves "x" as the next label.
        parameter_case{"N = 40x = 5 v_b = 1 l_a = 1 l_b = 1 l_bound = 1 l_linker = 1", 7, 40, 5,
                       1, 1, 1, 1, 1},
        // Out of range: the value is clamped, and the reading stops there.
        parameter_case{"N = 99999999999 v_a = 2", 0, 2147483647, 0, 0, 0, 0, 0, 0},
        parameter_case{"N = 1 v_a = 2 v_b = 3 l_a = 1e40 l_b = 1", 3, 1, 2, 3,
                       std::numeric_limits<float>::max(), 0, 0, 0},
        // Neither "inf" nor "nan" is a number to stream extraction.
        parameter_case{"N = 1 v_a = 2 v_b = 3 l_a = inf l_b = 1", 3, 1, 2, 3, 0, 0, 0, 0}));

}  // namespace
