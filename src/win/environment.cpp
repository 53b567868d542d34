/*
 * Wraps getenv, keeping an unset variable distinct from an empty one.
 */
#include "win/environment.h"

#include <cstdlib>

namespace kor::win {

std::optional<std::string> environment_variable(const char* name) {
  const char* value = std::getenv(name);
  if (!value) return std::nullopt;
  // Copied because later environment changes may invalidate the pointer.
  return std::string(value);
}

}  // namespace kor::win
