#include "platform/sine_cosine.h"

#include <cmath>
#include <initializer_list>

// Every operation below must round as written: the build forbids fused
// multiply-adds (-ffp-contract=off), and x86-64 has no wider registers.
namespace {

// A double-double: the value hi + lo, with |lo| at most half an ulp of hi.
struct Wide {
  double hi;
  double lo;
};

// a + b exactly, as a rounded sum and its error (Knuth).
Wide TwoSum(double a, double b) {
  double sum = a + b;
  double bPart = sum - a;
  return {sum, (a - (sum - bPart)) + (b - bPart)};
}

// The same when |a| >= |b| (Dekker).
Wide QuickTwoSum(double a, double b) {
  double sum = a + b;
  return {sum, b - (sum - a)};
}

// A double as two halves of 26 bits, whose products are exact.
Wide Split(double a) {
  constexpr double kSplitter = 134217729.0;  // 2^27 + 1
  double scaled = kSplitter * a;
  double high = scaled - (scaled - a);
  return {high, a - high};
}

// a * b exactly, as a rounded product and its error (Dekker).
Wide TwoProduct(double a, double b) {
  double product = a * b;
  Wide x = Split(a);
  Wide y = Split(b);
  double error = ((x.hi * y.hi - product) + x.hi * y.lo + x.lo * y.hi) + x.lo * y.lo;
  return {product, error};
}

Wide Add(Wide a, Wide b) {
  Wide high = TwoSum(a.hi, b.hi);
  Wide low = TwoSum(a.lo, b.lo);
  high = QuickTwoSum(high.hi, high.lo + low.hi);
  return QuickTwoSum(high.hi, high.lo + low.lo);
}

Wide Negate(Wide a) { return {-a.hi, -a.lo}; }

Wide Multiply(Wide a, Wide b) {
  Wide product = TwoProduct(a.hi, b.hi);
  return QuickTwoSum(product.hi, product.lo + (a.hi * b.lo + a.lo * b.hi));
}

// a / b for a whole number b small enough that b's products stay exact.
Wide Divide(Wide a, double b) {
  double first = a.hi / b;
  Wide taken = TwoProduct(first, b);
  Wide rest = Add(a, Negate(taken));
  double second = rest.hi / b;
  return QuickTwoSum(first, second);
}

// pi/2 in three doubles, about 160 bits.
constexpr double kHalfPi1 = 0x1.921fb54442d18p0;
constexpr double kHalfPi2 = 0x1.1a62633145c07p-54;
constexpr double kHalfPi3 = -0x1.f1976b7ed8fbcp-110;
constexpr double kTwoOverPi = 0x1.45f306dc9c883p-1;

// x - n pi/2 for the nearest whole n: |result| <= pi/4 or a little more.
Wide Reduce(double x, double n) {
  Wide result = TwoSum(x, 0.0);
  for (double part : {kHalfPi1, kHalfPi2, kHalfPi3}) {
    result = Add(result, Negate(TwoProduct(n, part)));
  }
  return result;
}

// The Taylor series to the term in r^31, by Horner's rule from the inside:
// for |r| < 0.8 the first term left out is below 2^-110 of the sum.
constexpr int kSeriesPairs = 15;

Wide SineSeries(Wide r) {
  Wide square = Multiply(r, r);
  Wide sum{1.0, 0.0};
  for (int k = kSeriesPairs; k >= 1; --k) {
    sum = Add({1.0, 0.0}, Negate(Divide(Multiply(sum, square), (2.0 * k) * (2.0 * k + 1))));
  }
  return Multiply(r, sum);
}

Wide CosineSeries(Wide r) {
  Wide square = Multiply(r, r);
  Wide sum{1.0, 0.0};
  for (int k = kSeriesPairs; k >= 1; --k) {
    sum = Add({1.0, 0.0}, Negate(Divide(Multiply(sum, square), (2.0 * k - 1) * (2.0 * k))));
  }
  return sum;
}

// sin(x + quarter pi/2) from the reduced argument, for quarter 0 to 3.
double SineOfQuarter(Wide r, long quarter) {
  switch (quarter & 3) {
    case 0:
      return SineSeries(r).hi;
    case 1:
      return CosineSeries(r).hi;
    case 2:
      return -SineSeries(r).hi;
    default:
      return -CosineSeries(r).hi;
  }
}

}  // namespace

// The rounding to double is the normalisation of the last addition: hi is
// hi + lo rounded to nearest.
double Sine(double x) {
  double n = std::nearbyint(x * kTwoOverPi);
  return SineOfQuarter(Reduce(x, n), static_cast<long>(n));
}

double Cosine(double x) {
  double n = std::nearbyint(x * kTwoOverPi);
  return SineOfQuarter(Reduce(x, n), static_cast<long>(n) + 1);
}
