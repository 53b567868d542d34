// The directory chosen by the change-directory statement (directory of file
// kind -1): created files without a directory of their own go there, and
// files not found by their name are looked for there.
#pragma once
#include <string>

namespace kor::interp {

void set_chosen_directory(const std::string& dir);
// The name with the chosen directory in front, when one is chosen and the
// name has no drive or directory of its own.
std::string in_chosen_directory(const char* name);

}  // namespace kor::interp
