// The compiler's own numbering: SET option names.
#pragma once
#include <string>

namespace kor::compiler {

// SET option number of a SET keyword (abbreviations of four letters and more
// allowed), or -1 when the word is no SET option.
int set_option_number(const std::string& upper_word);

}  // namespace kor::compiler
