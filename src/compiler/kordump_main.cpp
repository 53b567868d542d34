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

#include "compiler/form_dump.h"
#include "interp/instructions.h"
#include "interp/program_file.h"

namespace {

using kor::interp::find_instruction;
using kor::interp::Instruction;
using kor::interp::Operands;

// Lists the items of the record from word i to end (one past its last word);
// false when the record does not decode as the instruction table says.
bool list_items(const std::vector<char>& pool, const uint16_t* code, size_t i, size_t end) {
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
          if (c == kor::interp::item::kPoolString && w < pool.size())
            std::printf(" \"%s\"", pool.data() + w);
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
  const kor::interp::ProgramFileParts parts = kor::interp::read_program_file(bytes, 0);
  if (!parts.complete) {
    std::cerr << "kordump: not a program file (error " << parts.error << ")\n";
    return 1;
  }
  // A pool offset outside the pool names the empty text, as in the loader.
  auto pool_text = [&parts](uint16_t off) {
    return off < parts.pool.size() ? parts.pool.data() + off : parts.pool.data() + parts.pool.size() - 1;
  };
  std::printf("magic %04X  symbols %zu  procedures %zu  dlls %zu  pool %zu bytes  code %u bytes\n",
              parts.header.magic.get(), parts.symbols.size(), parts.procedures.size(), parts.dlls.size(),
              parts.pool.size() - 1, parts.code_size);
  std::printf("\nsymbols:\n");
  for (size_t i = 0; i < parts.symbols.size(); ++i) {
    const kor::interp::SymbolFileEntry& e = parts.symbols[i];
    // A name qualified by an alias has no fixed area.
    const unsigned area = e.alias.get() != kor::interp::kNoAlias ? kor::interp::kNoArea : e.area.get();
    std::printf("  %4zu  %-10s area %04X\n", i, pool_text(e.name.get()), area);
  }
  std::printf("\nprocedures:\n");
  for (const auto& p : parts.procedures)
    std::printf("  %-10s entry %u kind %u\n", pool_text(p.name.get()), p.entry.get(), p.kind.get());
  if (!parts.dlls.empty()) {
    std::printf("\nlibrary functions:\n");
    for (size_t i = 0; i < parts.dlls.size(); ++i) {
      const kor::interp::DllFileEntry& d = parts.dlls[i];
      std::printf("  %04zX  %s in %s  naming %u result %u\n", 0x4000 + i, pool_text(d.function_name.get()),
                  pool_text(d.library_name.get()), d.naming.get(), d.result_kind.get());
    }
  }
  std::printf("\ncode:\n");
  const uint16_t* code = parts.code.data();
  size_t words = parts.code_size / 2, pos = 0;
  bool bad = false;
  // Report and label definitions are listed by their fields.
  const kor::compiler::FormPositions forms = kor::compiler::find_form_positions(code, words);
  kor::compiler::DumpNames names;
  names.pool_text = [&pool_text](uint16_t off) { return std::string(pool_text(off)); };
  names.pool_double = [&parts](uint16_t off) {
    double v = 0;
    if (off + sizeof v <= parts.pool.size()) std::memcpy(&v, parts.pool.data() + off, sizeof v);
    return v;
  };
  names.symbol_name = [&parts, &pool_text](uint16_t i) {
    return std::string(i < parts.symbols.size() ? pool_text(parts.symbols[i].name.get()) : "?");
  };
  while (pos < words) {
    bool report = forms.reports.count(pos) != 0;
    if (report || forms.labels.count(pos)) {
      size_t len = kor::compiler::dump_form(code, words, pos, report, names);
      if (len == 0) {
        bad = true;
        break;
      }
      pos += len;
      continue;
    }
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
    if (!list_items(parts.pool, code, pos + 1, end)) bad = true;
    pos = end;
  }
  return bad ? 2 : 0;
}
