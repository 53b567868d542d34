// Writes the DELIMITED or SDF lines of a fixed set of records, for
// read_text_lines.py to read back with Python's csv module and by slicing.
// usage: text_lines_writer delimited|sdf FILE
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "db/text_lines.h"

int main(int argc, char** argv) {
  if (argc != 3) return 64;
  using kor::db::TextField;
  const std::vector<std::vector<TextField>> records = {
      {{'C', "Smith, J. "}, {'N', "   42.50"}, {'D', "12/24/26"}, {'L', "Y"}},
      {{'C', "O'Brien   "}, {'N', "   -3.00"}, {'D', "01/02/03"}, {'L', "N"}},
      {{'C', "          "}, {'N', "    0.00"}, {'D', "  /  /  "}, {'L', "N"}},
  };
  bool sdf = std::strcmp(argv[1], "sdf") == 0;
  FILE* f = std::fopen(argv[2], "wb");
  if (!f) return 1;
  for (const auto& r : records) {
    std::string line = sdf ? kor::db::sdf_line(r) : kor::db::delimited_line(r);
    std::fwrite(line.data(), 1, line.size(), f);
  }
  return std::fclose(f) == 0 ? 0 : 1;
}
