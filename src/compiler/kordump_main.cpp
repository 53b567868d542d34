// kordump: lists a program file: header, pool texts, symbols, procedures and
// every statement record with its items named.
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "interp/program.h"

namespace {

const char* item_name(unsigned code) {
  switch (code) {
    case 1: return "var";
    case 2: return "name";
    case 3: return "ref";
    case 5: return "int";
    case 6: return "logical";
    case 7: return "date";
    case 8: return "double";
    case 9: return "string";
    case 10: return "block";
    case 14: return "text";
    case 15: return "nameref";
    case 18: return "real";
    case 21: return "sub";
    case 22: return "add";
    case 23: return "div";
    case 24: return "mul";
    case 25: return "mod";
    case 26: return "pow";
    case 27: return "neg";
    case 28: return "plus?";
    case 29: return "minus?";
    case 30: return "call";
    case 37: return "not";
    case 38: return "and";
    case 39: return "or";
    case 41: return "in";
    case 42: return "$";
    case 43: return "concat";
    case 44: return "concat-trim";
    case 45: return "flag";
    case 46: return "second";
    case 47: return "date+";
    case 48: return "date-";
    case 67: return "jump-if-false";
    case 68: return "jump";
    case 0xFFFE: return "end";
    default: break;
  }
  if (code >= 31 && code <= 36) return "compare?";
  if (code >= 49 && code <= 54) return "compare-char";
  if (code >= 55 && code <= 60) return "compare-date";
  if (code >= 61 && code <= 66) return "compare-num";
  if (code >= 69 && code <= 198) return "op";
  if (code >= 500) return "clause";
  return "?";
}

// Operand words of an item (-1: inline text).
int operands(unsigned code) {
  switch (code) {
    case 1:
    case 3:
    case 5:
    case 6:
    case 8:
    case 9:
    case 16:
    case 30:
    case 45:
    case 46: return 1;
    case 7: return 2;
    case 18: return 4;
    case 2:
    case 14:
    case 15: return -1;
    case 502:
    case 508:
    case 509:
    case 510:
    case 512:
    case 528:
    case 565:
    case 566:
    case 568:
    case 569: return 1;
    default: return 0;
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: kordump PROGRAM.KVP\n";
    return 64;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::cerr << "kordump: cannot open " << argv[1] << "\n";
    return 1;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  kor::interp::ReadResult r = kor::interp::parse_image(bytes, 0);
  if (!r.image) {
    std::cerr << "kordump: not a program file (error " << r.error << ")\n";
    return 1;
  }
  const kor::interp::ProgramImage& img = *r.image;
  std::printf("magic %04X  symbols %d  procedures %zu  dlls %zu  pool %zu bytes  code %u bytes\n",
              bytes[0] | (bytes[1] << 8), img.symbol_count(), img.procedures.size(), r.dlls.size(),
              img.pool.size() - 1, img.code_size);
  std::printf("\nsymbols:\n");
  for (int i = 0; i < img.symbol_count(); ++i)
    std::printf("  %4d  %-10s area %04X\n", i, img.symbols[i].name ? img.symbols[i].name : "?",
                img.symbols[i].area);
  std::printf("\nprocedures:\n");
  for (const auto& p : img.procedures)
    std::printf("  %-10s entry %u kind %u\n", p.name ? p.name : "?", p.entry, p.kind);
  std::printf("\ncode:\n");
  const uint16_t* code = img.code_base();
  size_t words = img.code_size / 2, pos = 0;
  while (pos < words) {
    uint16_t len = code[pos];
    if (len == 2 && pos + 1 < words && code[pos + 1] == 0xFFFF) {
      std::printf("%5zu  end of program\n", pos);
      pos += 2;
      continue;
    }
    if (len < 2 || pos + len > words) {
      std::printf("%5zu  bad record length %u\n", pos, len);
      break;
    }
    std::printf("%5zu  [%u]", pos, len);
    size_t i = pos + 1, end = pos + len;
    while (i < end) {
      unsigned c = code[i++];
      if (c == 10 && i + 1 < end && code[i] == 10) {
        // An inline expression block: its own length, then its items.
        std::printf(" block[%u]", code[i + 1]);
        i += 2;
        continue;
      }
      std::printf(" %s(%u)", item_name(c), c);
      int n = operands(c);
      if (n < 0) {
        const char* s = reinterpret_cast<const char*>(code + i);
        size_t room = (end - i) * 2;
        size_t l = strnlen(s, room);
        std::printf(" \"%.*s\"", static_cast<int>(l), s);
        i += (l + 2) / 2;
      } else {
        for (int k = 0; k < n && i < end; ++k) {
          uint16_t w = code[i++];
          if ((c == 9) && w < img.pool.size())
            std::printf(" \"%s\"", img.pool.data() + w);
          else
            std::printf(" %d", static_cast<int16_t>(w));
        }
      }
    }
    std::printf("\n");
    pos = end;
  }
  return 0;
}
