// A measure as ODF attributes, CSS of the book and the raw log write it:
// four decimals and the unit, "1.2500in", "150.0000%", and nothing below
// the last decimal shown as a negative zero.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

namespace pfsconv {

inline void AppendMeasure(std::string& out, double value, std::string_view unit) {
  if (value > -1e-4 && value < 1e-4) value = 0;
  char text[400];  // the widest double in fixed notation
  const int n = std::snprintf(text, sizeof text, "%.4f", value);
  if (n > 0) out.append(text, static_cast<std::size_t>(n));
  out += unit;
}

inline std::string Inches(double value) {
  std::string out;
  AppendMeasure(out, value, "in");
  return out;
}

inline std::string Points(double value) {
  std::string out;
  AppendMeasure(out, value, "pt");
  return out;
}

// A fraction as a percentage: 1.5 is "150.0000%".
inline std::string Percent(double fraction) {
  std::string out;
  AppendMeasure(out, fraction * 100, "%");
  return out;
}

}  // namespace pfsconv
