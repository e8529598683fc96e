// The two typefaces.
#include "formats/typeface.h"

namespace pfsconv {

// Both tables are compile-time constants with static lifetime, so callers may keep the returned
// reference and the views in it for as long as the program runs.
const Typeface& ChooseTypeface(bool proportional) {
  static constexpr Typeface kMonospaced{
      "Liberation Mono", "DejaVu Sans Mono;Courier New",
      "\"Liberation Mono\", \"DejaVu Sans Mono\", \"Courier New\", monospace", "modern", "fixed"};
  static constexpr Typeface kProportional{
      "Liberation Serif", "DejaVu Serif;Times New Roman",
      "\"Liberation Serif\", \"DejaVu Serif\", \"Times New Roman\", serif", "roman", "variable"};
  return proportional ? kProportional : kMonospaced;
}

}  // namespace pfsconv
