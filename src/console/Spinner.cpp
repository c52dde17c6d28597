/*
 * Turns the counter one step: 0 and 4 both lead to 1, shown as '-'.
 */
#include "console/Spinner.h"

namespace quillbay {

char Spinner::step() {
  static constexpr char kFaces[] = {'-', '\\', '|', '/'};
  value_ = value_ % 4 + 1;
  return kFaces[value_ - 1];
}

}  // namespace quillbay
