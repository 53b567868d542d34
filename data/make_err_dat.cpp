// korerrdat INPUT OUTPUT: writes the error data file ERR.DAT from its text
// source.
//
// INPUT has one line per error number 1 to 182, "NUMBER|F|TEXT": F is 1 for
// an error that ends the program and 0 otherwise; TEXT has at most 60
// characters and no final period or blank (the system appends "." itself).
// Empty lines and lines starting with "#" are skipped.  Every number must
// appear exactly once.
//
// OUTPUT, as the run-time system reads it (src/interp/error_file.h):
//   0             36 bytes  head: an identifying text, blanks, a zero byte
//   36 + 62 × n   62 bytes  record of error n; the record at 36 (n = 0) is
//                           blank and never read
// A record: bytes 0-59 the text padded with blanks, byte 60 zero, byte 61
// '1' for fatal, '0' otherwise.
//
// Exit status 0, or 1 after a message on standard error; nothing is written
// when the input has a fault.
#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr int kHead = 36;
constexpr int kRecord = 62;
constexpr int kText = 60;
constexpr int kLast = 182;
constexpr char kHeadText[] = "Korvan run-time error texts";

struct Entry {
  bool present = false;
  bool fatal = false;
  std::string text;
};

bool fail(const std::string& where, const std::string& what) {
  std::cerr << where << ": " << what << '\n';
  return false;
}

bool parse_line(const std::string& line, const std::string& where, std::vector<Entry>& entries) {
  size_t bar1 = line.find('|');
  size_t bar2 = bar1 == std::string::npos ? std::string::npos : line.find('|', bar1 + 1);
  if (bar2 == std::string::npos) return fail(where, "expected NUMBER|F|TEXT");
  std::string number = line.substr(0, bar1);
  std::string flag = line.substr(bar1 + 1, bar2 - bar1 - 1);
  std::string text = line.substr(bar2 + 1);
  if (number.empty() || number.size() > 3 || number.find_first_not_of("0123456789") != std::string::npos)
    return fail(where, "bad error number");
  int n = std::stoi(number);
  if (n < 1 || n > kLast) return fail(where, "error number outside 1 to 182");
  if (flag != "0" && flag != "1") return fail(where, "the fatal flag must be 0 or 1");
  if (text.empty()) return fail(where, "empty text");
  if (text.size() > static_cast<size_t>(kText)) return fail(where, "text longer than 60 characters");
  if (text.back() == '.' || text.back() == ' ') return fail(where, "text ends in a period or blank");
  Entry& e = entries[n];
  if (e.present) return fail(where, "error " + number + " given twice");
  e.present = true;
  e.fatal = flag == "1";
  e.text = text;
  return true;
}

std::string make_image(const std::vector<Entry>& entries) {
  std::string image(kHead + kRecord * (kLast + 1), ' ');
  image.replace(0, sizeof kHeadText - 1, kHeadText);
  image[kHead - 1] = '\0';
  for (int n = 0; n <= kLast; ++n) {
    size_t at = kHead + static_cast<size_t>(kRecord) * n;
    const Entry& e = entries[n];
    image.replace(at, e.text.size(), e.text);
    image[at + kText] = '\0';
    image[at + kText + 1] = e.fatal ? '1' : '0';
  }
  return image;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: korerrdat INPUT OUTPUT\n";
    return 1;
  }
  std::ifstream in(argv[1]);
  if (!in) {
    std::cerr << argv[1] << ": cannot open\n";
    return 1;
  }
  std::vector<Entry> entries(kLast + 1);
  std::string line;
  bool ok = true;
  for (int number = 1; std::getline(in, line); ++number) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#') continue;
    ok = parse_line(line, std::string(argv[1]) + ":" + std::to_string(number), entries) && ok;
  }
  int missing = 0, first_missing = 0;
  for (int n = kLast; n >= 1; --n)
    if (!entries[n].present) ++missing, first_missing = n;
  if (missing > 0)
    ok = fail(argv[1], std::to_string(missing) + " error numbers have no text, the first is " +
                           std::to_string(first_missing));
  if (!ok) return 1;

  std::string image = make_image(entries);
  std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
  out.write(image.data(), static_cast<std::streamsize>(image.size()));
  out.close();
  if (!out) {
    std::cerr << argv[2] << ": cannot write\n";
    std::remove(argv[2]);
    return 1;
  }
  return 0;
}
