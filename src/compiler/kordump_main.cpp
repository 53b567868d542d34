// kordump: lists a program file: header, pool texts, symbols, procedures and
// every statement record with its items named as in interp/instructions.h.
// Exits with 2 when a record does not decode (an unknown code, operands past
// its end, no end item).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "interp/instructions.h"
#include "interp/program.h"

namespace {

using kor::interp::find_instruction;
using kor::interp::Instruction;
using kor::interp::Operands;

// Lists the items of the record from word i to end (one past its last word);
// false when the record does not decode as the instruction table says.
bool list_items(const kor::interp::ProgramImage& img, const uint16_t* code, size_t i, size_t end) {
  while (i < end) {
    uint16_t c = code[i++];
    if (c == kor::interp::kEndItem) {
      std::printf(" End");
      continue;
    }
    const Instruction* row = find_instruction(c);
    if (!row) {
      std::printf(" ?%u\n", c);
      return false;
    }
    std::printf(" %s", row->name);
    switch (row->operands) {
      case Operands::None: break;
      case Operands::Word:
      case Operands::Words2:
      case Operands::Words4: {
        int n = row->operands == Operands::Word ? 1 : row->operands == Operands::Words2 ? 2 : 4;
        if (i + n > end) {
          std::printf(" (operands run past the record)\n");
          return false;
        }
        for (int k = 0; k < n; ++k) {
          uint16_t w = code[i++];
          if (c == kor::interp::item::kPoolString && w < img.pool.size())
            std::printf(" \"%s\"", img.pool.data() + w);
          else
            std::printf(" %d", static_cast<int16_t>(w));
        }
        break;
      }
      case Operands::Text: {
        const char* s = reinterpret_cast<const char*>(code + i);
        size_t room = (end - i) * 2;
        size_t l = strnlen(s, room);
        if (l == room) {
          std::printf(" (text runs past the record)\n");
          return false;
        }
        std::printf(" \"%.*s\"", static_cast<int>(l), s);
        i += (l + 2) / 2;
        break;
      }
      case Operands::Block:
        // The block's mark and length; its items follow in the record.
        if (i + 2 > end || code[i] != kor::interp::kBlockMark) {
          std::printf(" (no block)\n");
          return false;
        }
        std::printf("[%u]", code[i + 1]);
        i += 2;
        break;
    }
  }
  std::printf("\n");
  return code[end - 1] == kor::interp::kEndItem;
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
  if (!r.dlls.empty()) {
    std::printf("\nlibrary functions:\n");
    for (size_t i = 0; i < r.dlls.size(); ++i) {
      const auto& d = r.dlls[i];
      std::printf("  %04zX  %s in %s  naming %u result %u\n", 0x4000 + i,
                  d.function_name ? d.function_name : "?", d.library_name ? d.library_name : "?", d.naming,
                  d.result_kind);
    }
  }
  std::printf("\ncode:\n");
  const uint16_t* code = img.code_base();
  size_t words = img.code_size / 2, pos = 0;
  bool bad = false;
  while (pos < words) {
    uint16_t len = code[pos];
    if (len == 2 && pos + 1 < words && code[pos + 1] == 0xFFFF) {
      std::printf("%5zu  end of program\n", pos);
      pos += 2;
      continue;
    }
    if (len < 2 || pos + len > words) {
      std::printf("%5zu  bad record length %u\n", pos, len);
      bad = true;
      break;
    }
    std::printf("%5zu  [%u]", pos, len);
    size_t end = pos + len;
    if (!list_items(img, code, pos + 1, end)) bad = true;
    pos = end;
  }
  return bad ? 2 : 0;
}
