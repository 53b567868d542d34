// Splits source text into logical lines: CR LF or LF line ends, a 0x1A byte
// ending the file, 0x8D soft returns and tabs read as blanks, ";" at the end
// of a line continuing it, "*" and NOTE lines and "&&" tails as comments.
// The lines between a TEXT line and its ENDTEXT are taken as they stand.
#pragma once
#include <string>
#include <vector>

namespace kor::compiler {

struct SourceLine {
  int number = 0;    // line number of the first physical line
  std::string text;  // without comment tail, leading and trailing blanks
  // A line between TEXT and ENDTEXT: its text as it stands (tabs as
  // blanks), without comments, continuations or trimming.
  bool text_block = false;
};

std::vector<SourceLine> read_source_lines(const std::string& source);

}  // namespace kor::compiler
