// Name numbers, point classes, lengths in single precision and the reading
// of "PARAMETERS".
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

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
  const std::int64_t most = std::numeric_limits<std::int64_t>::max();
  const struct {
    const char* name;
    std::int64_t number;
  } cases[] = {{"007", 7},
               {"12b", 12},
               {"b12", 0},
               {"-5", 0},
               {"", 0},
               {"0", 0},
               {"2147483647", 2147483647},
               {"2147483648", 2147483648},
               {"4000000001x", 4000000001},
               {"9223372036854775806", most - 1},
               {"9223372036854775807", most},
               {"9223372036854775808", most},
               {"99999999999999999999x", most}};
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
  // A = 2^62, B = 2^63: every number is an a-point or, the largest, a b-point.
  EXPECT_EQ(classify(5), point_class::a_point);
  EXPECT_EQ(classify(std::numeric_limits<std::int64_t>::max()), point_class::b_point);
}

TEST(PointClass, NumbersPast32Bits) {
  set_parameters(1000000000, 3, 1, 0, 0, 0, 0);  // A = 3e9, B = 4e9
  EXPECT_EQ(classify(name_number("3000000000")), point_class::a_point);
  EXPECT_EQ(classify(name_number("3000000001")), point_class::b_point);
  EXPECT_EQ(classify(name_number("4000000000")), point_class::b_point);
  EXPECT_EQ(classify(name_number("4000000001")), point_class::bound_point);
  EXPECT_EQ(classify(name_number("99999999999999999999")), point_class::bound_point);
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
  std::vector<std::string> warnings;
  EXPECT_EQ(read_parameter_values(in, warnings), c.read);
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
        parameter_case{
            "N = 10\nv_a = 2\nv_b = 1\nl_a = 0.5\nl_b = 1.5\nl_bound = 3\nl_linker = 1\n", 7, 10, 2,
            1, 0.5f, 1.5f, 3, 1},
        // Labels are not compared; a separator may touch its value, and
        // without one the value's first character serves as the separator.
        parameter_case{"a =10 b :2 c 11 d =5e-1 e =-1.5 f =+3 g =1 extra", 7, 10, 2, 1, 0.5f, -1.5f,
                       3, 1},
        // Short file: the rest stays 0.
        parameter_case{"N = 10\nv_a = 2\n", 2, 10, 2, 0, 0, 0, 0, 0},
        // Not a number: that value and every later one are 0.
        parameter_case{"N = 10\nv_a = x\nv_b = 1\nl_a = 1\nl_b = 1\nl_bound = 1\nl_linker = 1", 1,
                       10, 0, 0, 0, 0, 0, 0},
        // "40x" gives 40 and leaves "x" as the next label.
        parameter_case{"N = 40x = 5 v_b = 1 l_a = 1 l_b = 1 l_bound = 1 l_linker = 1", 7, 40, 5, 1,
                       1, 1, 1, 1},
        // Out of range: the value is clamped, and the reading stops there.
        parameter_case{"N = 99999999999 v_a = 2", 0, 2147483647, 0, 0, 0, 0, 0, 0},
        parameter_case{"N = 1 v_a = 2 v_b = 3 l_a = 1e40 l_b = 1", 3, 1, 2, 3,
                       std::numeric_limits<float>::max(), 0, 0, 0},
        // Neither "inf" nor "nan" is a number to stream extraction.
        parameter_case{"N = 1 v_a = 2 v_b = 3 l_a = inf l_b = 1", 3, 1, 2, 3, 0, 0, 0, 0}));

// The reading as plain extraction does it, word by word and with the label
// stored: what the bounded reading must match on every file under the
// bounds.
int read_by_extraction(const std::string& text, int n[5], float f[2]) {
  std::istringstream in(text);
  std::string label;
  char separator;
  int read = 0;
  for (int k = 0; k < 7; ++k) {
    if (!(in >> label >> separator)) return read;
    const bool ok = k == 3 || k == 4 ? static_cast<bool>(in >> f[k - 3])
                                     : static_cast<bool>(in >> n[k < 3 ? k : k - 2]);
    if (!ok) return read;
    ++read;
  }
  return read;
}

TEST(ParameterReading, AgreesWithPlainExtraction) {
  // The reading looks ahead for its warnings; none of that may move it.
  const char* const texts[] = {
      "N=40 v_a = 3 v_b = 2 l_a = 0.5 l_b = 0.75 l_bound = 1 l_linker = 1",
      "N = 40 v_a = 3 v_b = 2 l_a = 0.5 l_b = 0.75 l_bound = 1.0 l_linker = 1",
      "N: 40 v_a: 3 v_b 2 l_a 0.5 l_b: .75 l_bound: 1e3 l_linker: 1",
      "N = 1e5 v_a = 2.5e-1 v_b = -.5 l_a = 1e l_b = 2 l_bound = 3 l_linker = 4",
      "N = 40x = 5 v_b = 1 l_a = 1.5e0x l_b = -0 l_bound = +7.0 l_linker = 1.",
      "n =10\nV_A :2\nv_b=1\nl_a =  0.5\nl_b\t=1.5e0\nl_bound = 3\nl_linker = 1 and more",
      "\x7f"
      "ELF\x02 \x01 \x01",
      "N = 12345678901234567890 v_a = 1",
      "N =\n\n\t40 v_a\v=\f3 v_b = 2 l_a = 1e40 l_b = 1",
  };
  for (const char* text : texts) {
    int n[5] = {0, 0, 0, 0, 0};
    float f[2] = {0, 0};
    const int expected = read_by_extraction(text, n, f);
    set_parameters(0, 0, 0, 0, 0, 0, 0);
    std::istringstream in(text);
    std::vector<std::string> warnings;
    EXPECT_EQ(read_parameter_values(in, warnings), expected) << text;
    EXPECT_EQ(N, n[0]) << text;
    EXPECT_EQ(v_a, n[1]) << text;
    EXPECT_EQ(v_b, n[2]) << text;
    EXPECT_EQ(l_a, f[0]) << text;
    EXPECT_EQ(l_b, f[1]) << text;
    EXPECT_EQ(l_bound, n[3]) << text;
    EXPECT_EQ(l_linker, n[4]) << text;
  }
}

std::vector<std::string> warnings_for(const std::string& text, int* read = nullptr) {
  set_parameters(0, 0, 0, 0, 0, 0, 0);
  std::istringstream in(text);
  std::vector<std::string> warnings;
  const int count = read_parameter_values(in, warnings);
  if (read != nullptr) *read = count;
  return warnings;
}

struct warning_case {
  const char* text;
  std::vector<std::string> warnings;
};

class ParameterWarnings : public testing::TestWithParam<warning_case> {};

TEST_P(ParameterWarnings, ShowHowToWriteTheEntry) {
  EXPECT_EQ(warnings_for(GetParam().text), GetParam().warnings) << GetParam().text;
}

const char* const kStopN = "could not read N (not a number); N and the parameters after it are 0";
const char* const kStopLinker = "could not read l_linker (not a number); l_linker is 0";

INSTANTIATE_TEST_SUITE_P(
    Files, ParameterWarnings,
    testing::Values(
        // The echo form, and the compact form with labels in any case.
        warning_case{"N = 40\nv_a = 3\nv_b = 2\nl_a = 0.5\nl_b = 0.75\nl_bound = 1\nl_linker = 1\n",
                     {}},
        warning_case{"n =40 V_A :3 v_b: = 2 l_a =0.5 L_B =.75 l_bound =1 l_linker =1", {}},
        // A label that holds separator and value: the value is recovered.
        warning_case{
            "N=40 v_a = 3 v_b = 2 l_a = 0.5 l_b = 0.75 l_bound = 1 l_linker = 1",
            {"the 1st label \"N=40\" holds its separator and value; write it as: N = 40", kStopN}},
        warning_case{
            "N = 40 v_a = 3 v_b = 2 l_a:1.5e0 l_b = 0.75 l_bound = 1 l_linker = 1",
            {"the 4th label \"l_a:1.5e0\" holds its separator and value; write it as: l_a = 1.5e0",
             "could not read l_a (not a number); l_a and the parameters after it are 0"}},
        warning_case{
            "N = 40 v_a = 3 v_b = 2 l_a = 0.5 l_b = 0.75 l_bound = 1 l_linker=x",
            {"the 7th label \"l_linker=x\" holds its separator and value; write it as: l_linker = "
             "<whole number>",
             "could not read l_linker (the file ends early); l_linker is 0"}},
        // A separator that is the first digit of the value.
        warning_case{"N: 40 v_a = 3 v_b = 2 l_a = 0.5 l_b = 0.75 l_bound = 1 l_linker = 1",
                     {"N has no separator apart from its value: \"4\" is taken for one; write it "
                      "as: N = 40"}},
        warning_case{"N = 40 v_a = 3 v_b = 2 l_a 0.5 l_b = 0.75 l_bound = 1 l_linker = 1",
                     {"l_a has no separator apart from its value: \"0\" is taken for one; write it "
                      "as: l_a = 0.5"}},
        // An integer with a fraction or an exponent; the rest that it
        // leaves as the next label draws no second warning.
        warning_case{"N = 40 v_a = 3 v_b = 2 l_a = 0.5 l_b = 0.75 l_bound = 1.0 l_linker = 1",
                     {"l_bound takes a whole number: it is read as 1, and \".0\" as the next "
                      "label; write it "
                      "as: l_bound = 1",
                      kStopLinker}},
        warning_case{"N = 4e1 v_a = 3",
                     {"N takes a whole number: it is read as 4, and \"e1\" as the next label; "
                      "write it as: N = 40",
                      "could not read v_a (not a number); v_a and the parameters after it are 0"}},
        warning_case{"N = 40 v_a = 3 v_b = 2 l_a = 0.5 l_b = 0.75 l_bound = 1 l_linker = -2.5",
                     {"l_linker takes a whole number: it is read as -2, and \".5\" is not read; "
                      "write it as: "
                      "l_linker = <whole number>"}},
        // Values in another order: one warning says it for all of them.
        warning_case{"v_a = 3 N = 40 v_b = 2 l_a = 0.5 l_b = 0.75 l_linker = 1 l_bound = 1",
                     {"the 1st label is \"v_a\" where N is read; values are taken by position, in "
                      "the order N, "
                      "v_a, v_b, l_a, l_b, l_bound, l_linker; write it as: N = <whole number>"}},
        // One line an entry, however many faults it has.
        warning_case{"x = 1.0",
                     {"the 1st label is \"x\" where N is read; values are taken by position; write "
                      "it as: N = <whole number>",
                      "could not read v_a (the file ends early); v_a and the parameters after it "
                      "are 0"}},
        // A label as the warning shows it: escaped and shortened.
        warning_case{
            "\"\x01\\"
            "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa = 1",
            {"the 1st label is \"\\\"\\x01\\\\aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa...\" where N "
             "is read; "
             "values are taken by position; write it as: N = <whole number>",
             "could not read v_a (the file ends early); v_a and the parameters after it are 0"}}));

TEST(ParameterWarnings, NameTheFileRead) {
  const std::string path = testing::TempDir() + "given-parameters.txt";
  std::ofstream(path) << "N=40\n";
  parameters.open(path);
  PARAMETERS_FILE_NAME = path;
  std::stringbuf err;
  std::stringbuf out;
  std::streambuf* const old_err = std::cerr.rdbuf(&err);
  std::streambuf* const old_out = std::cout.rdbuf(&out);
  read_parameters();
  std::cerr.rdbuf(old_err);
  std::cout.rdbuf(old_out);
  parameters.close();
  PARAMETERS_FILE_NAME = "PARAMETERS";
  std::remove(path.c_str());
  const std::string prefix = "netcycles: warning: " + path + ": ";
  EXPECT_EQ(err.str(),
            prefix + "the 1st label \"N=40\" holds its separator and value; write it as: N = 40\n" +
                prefix +
                "could not read N (the file ends early); N and the parameters after it are 0\n");
}

TEST(ParameterBounds, WordsAndFilesBeyondAnyRealOne) {
  int read = -1;
  // /dev/zero, or any endless word: nothing is stored, the reading stops.
  EXPECT_EQ(warnings_for(std::string(5000, '\0') + " = 1", &read),
            std::vector<std::string>{
                "could not read N (the reading stops at a word of more than 4 KiB); N and "
                "the parameters after it are 0"});
  EXPECT_EQ(read, 0);
  // A value cut by the bound is not taken, not even its start.
  EXPECT_EQ(warnings_for("N = 10 v_a = " + std::string(5000, '7'), &read),
            std::vector<std::string>{
                "could not read v_a (the reading stops at a word of more than 4 KiB); v_a "
                "and the parameters after it are 0"});
  EXPECT_EQ(read, 1);
  EXPECT_EQ(N, 10);
  EXPECT_EQ(v_a, 0);
  // Endless blanks: the values before them keep.
  EXPECT_EQ(warnings_for("N = 10 v_a = 2 v_b = 1" + std::string(2 << 20, ' ') + "l_a = 1", &read),
            std::vector<std::string>{
                "could not read l_a (the reading stops after 1 MiB, more than any file of "
                "parameters holds); l_a and the parameters after it are 0"});
  EXPECT_EQ(read, 3);
  EXPECT_EQ(v_b, 1);
}

TEST(ParameterBounds, NoBoundBelowThem) {
  const std::string entries =
      "N = 10\nv_a = 2\nv_b = 1\nl_a = 0.5\nl_b = 1.5\nl_bound = 3\nl_linker = ";
  int read = -1;
  // A file of exactly 1 MiB, its last value a word of exactly 4 KiB.
  const std::string padded = entries + std::string((1 << 20) - entries.size() - 4096, ' ');
  EXPECT_TRUE(warnings_for(padded + std::string(4095, '0') + "1", &read).empty());
  EXPECT_EQ(read, 7);
  EXPECT_EQ(l_linker, 1);
  // Nothing after the seventh value is read, however much there is.
  EXPECT_TRUE(warnings_for(entries + "1 " + std::string(3 << 20, 'x'), &read).empty());
  EXPECT_EQ(read, 7);
}

// Hands out `text`, then fails as a file stream does when a read fails.
template <class E>
class failing_buffer : public std::streambuf {
 public:
  explicit failing_buffer(const std::string& text) : text_(text) {
    setg(text_.data(), text_.data(), text_.data() + text_.size());
  }

 protected:
  int_type underflow() override { throw E(); }

 private:
  std::string text_;
};

struct read_failure : std::ios_base::failure {
  read_failure() : std::ios_base::failure("read error") {}
};

TEST(ParameterBounds, FailuresAreNotTheEndOfTheFile) {
  std::vector<std::string> warnings;
  failing_buffer<std::bad_alloc> no_memory("N = 10 v_a = 2 v_b");
  std::istream in(&no_memory);
  set_parameters(0, 0, 0, 0, 0, 0, 0);
  EXPECT_EQ(read_parameter_values(in, warnings), 2);
  EXPECT_EQ(warnings,
            std::vector<std::string>{"could not read v_b (out of memory); v_b and the parameters "
                                     "after it are 0"});
  warnings.clear();
  failing_buffer<read_failure> broken("N = 10 v_a = 2");
  std::istream other(&broken);
  EXPECT_EQ(read_parameter_values(other, warnings), 1);
  EXPECT_EQ(warnings,
            std::vector<std::string>{"could not read v_a (the file cannot be read); v_a and the "
                                     "parameters after it are 0"});
}

}  // namespace
