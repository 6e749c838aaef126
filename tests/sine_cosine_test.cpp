// Our own sine and cosine against glibc's, which built the tables until
// now: every entry the effects read must keep its bits, so that no screen
// changes. Where the two differ, a long double (64-bit fraction) says
// which one is nearer the true value.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "model/tables.h"
#include "platform/sine_cosine.h"

namespace {

// The highest table index any effect reads: the swirl's launch angles
// reach 720 - 120.
constexpr int kHighestIndexRead = 600;

struct Function {
  const char* name;
  double (*ours)(double);
  double (*library)(double);
  long double (*wide)(long double);
};

const Function kFunctions[] = {
    {"sine", Sine, [](double x) { return std::sin(x); }, [](long double x) { return sinl(x); }},
    {"cosine", Cosine, [](double x) { return std::cos(x); }, [](long double x) { return cosl(x); }},
};

// Ours is the nearer of the two to the long double, give or take the long
// double's own error.
void ExpectNearer(const Function& f, double x) {
  long double truth = f.wide(x);
  long double ourError = std::fabs(static_cast<long double>(f.ours(x)) - truth);
  long double theirError = std::fabs(static_cast<long double>(f.library(x)) - truth);
  long double slack = 4 * std::fabs(truth) * 0x1p-64L;
  EXPECT_LE(ourError, theirError + slack) << f.name << " of " << std::hexfloat << x;
  double theirs = f.library(x);
  double oneUp = std::nextafter(theirs, INFINITY);
  double oneDown = std::nextafter(theirs, -INFINITY);
  EXPECT_TRUE(f.ours(x) == oneUp || f.ours(x) == oneDown)
      << f.name << " of " << std::hexfloat << x << ": more than one unit in the last place apart";
}

}  // namespace

TEST(SineCosine, EveryTableEntryTheEffectsReadIsTheCLibrarysValue) {
  for (const Function& f : kFunctions) {
    for (int k = 1; k <= 720; ++k) {
      double x = DegToRad(k);
      if (f.ours(x) == f.library(x)) {
        continue;
      }
      // glibc rounds the cosine of 611 degrees the wrong way, by 0.0015 of
      // a unit; no effect reads that entry.
      EXPECT_GT(k, kHighestIndexRead) << f.name << " of " << k << " degrees differs";
      ExpectNearer(f, x);
    }
  }
}

TEST(SineCosine, TheExampleOfNinetyDegrees) {
  // MinGW-w64's C library gives 0x1.10e8d3p-41, with the last 27 bits lost.
  EXPECT_EQ(Cosine(DegToRad(90)), 0x1.10e8d313198a3p-41);
  EXPECT_EQ(Sine(DegToRad(90)), 1.0);
}

TEST(SineCosine, ZeroAndSymmetry) {
  EXPECT_EQ(Sine(0.0), 0.0);
  EXPECT_EQ(Cosine(0.0), 1.0);
  for (double x : {1e-300, 1e-8, 0.5, 0.7853981633974483, 1.0, 3.0, 100.0, 123456.789}) {
    EXPECT_EQ(Sine(-x), -Sine(x)) << x;
    EXPECT_EQ(Cosine(-x), Cosine(x)) << x;
  }
  EXPECT_EQ(Sine(1e-300), 1e-300);
}

TEST(SineCosine, ArgumentsAcrossTheRangeAgreeOrAreNearer) {
  std::mt19937_64 generator(20261225);
  std::uniform_real_distribution<double> wide(-0x1p20, 0x1p20);
  std::uniform_real_distribution<double> near(-8.0, 8.0);
  for (int i = 0; i < 50000; ++i) {
    for (double x : {wide(generator), near(generator)}) {
      for (const Function& f : kFunctions) {
        if (f.ours(x) != f.library(x)) {
          ExpectNearer(f, x);
        }
      }
    }
  }
}
