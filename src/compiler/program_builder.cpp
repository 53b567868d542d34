/*
 * Collects the parts of a program in memory and writes them out as one file image. The tables hold
 * pool offsets in place of texts, so adding an entry first puts its texts into the pool. The pool
 * grows only at its end, which keeps the offsets already given out valid. Code words are copied as
 * they stand when image() runs, so jump targets must be patched before that call.
 */
#include "compiler/program_builder.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "interp/program_file.h"

namespace kor::compiler {

// The limit keeps offsets below 0xFFFF, which marks "no alias" in the symbol table. On an empty
// pool "AB" gets offset 0 and takes 3 bytes with its NUL, so the next text starts at 3; asking for
// "AB" again gives 0 and adds nothing.
uint16_t ProgramBuilder::pool_text(const std::string& text) {
  auto it = texts_.find(text);
  if (it != texts_.end()) return it->second;
  if (pool_.size() + text.size() + 1 > 0xFFF0) throw std::length_error("constant pool full");
  uint16_t off = static_cast<uint16_t>(pool_.size());
  pool_.insert(pool_.end(), text.begin(), text.end());
  pool_.push_back(0);
  texts_.emplace(text, off);
  return off;
}

// Equal doubles are not shared: each call takes 8 new bytes. Nothing aligns them, so an offset may
// be odd and the value has to be copied out, not read through a double pointer.
uint16_t ProgramBuilder::pool_double(double value) {
  if (pool_.size() + 8 > 0xFFF0) throw std::length_error("constant pool full");
  uint16_t off = static_cast<uint16_t>(pool_.size());
  uint8_t bytes[8];
  std::memcpy(bytes, &value, 8);
  pool_.insert(pool_.end(), bytes, bytes + 8);
  return off;
}

// Name, area and alias together make the key. The same name with area 1 and with area 0xFFFF gives
// two symbols, though both point to one pool text.
uint16_t ProgramBuilder::symbol(const std::string& name, uint16_t area, const std::string& alias) {
  auto key = std::make_tuple(name, area, alias);
  auto it = symbol_index_.find(key);
  if (it != symbol_index_.end()) return it->second;
  uint16_t index = static_cast<uint16_t>(symbols_.size());
  uint16_t alias_offset = alias.empty() ? 0xFFFF : pool_text(alias);
  symbols_.push_back({pool_text(name), area, alias_offset});
  symbol_index_.emplace(key, index);
  return index;
}

void ProgramBuilder::add_procedure(const std::string& name, uint16_t entry, uint16_t kind) {
  procedures_.push_back({pool_text(name), entry, kind});
}

// Entries are not shared, so declaring the same function twice gives two indexes.
uint16_t ProgramBuilder::add_dll(const std::string& function, const std::string& library, uint16_t naming,
                                 uint16_t result_kind) {
  dlls_.push_back({pool_text(function), pool_text(library), naming, result_kind});
  return static_cast<uint16_t>(dlls_.size() - 1);
}

std::vector<uint8_t> ProgramBuilder::image() const {
  using namespace kor::interp;
  // Layout: header, pool, library table, symbols, procedures, code.  The
  // library table starts at the pool's last byte (pool_end), so a program
  // with one gets a spare byte at the end of its pool for the table to cover.
  size_t pool_offset = kHeaderSize;
  // An empty pool still takes one zero byte; otherwise pool_end, the address of the last pool
  // byte, would fall before the pool's start.
  size_t pool_size = pool_.empty() ? 1 : pool_.size();
  if (!dlls_.empty()) pool_size = pool_.size() + 1;
  // With 10 pool bytes and one library function, pool_size is 11 and the table starts at
  // pool_offset + 10, just after the real pool data. Symbols then follow the table, not the pool.
  size_t dll_offset = pool_offset + pool_size - 1;
  size_t symbol_offset = dlls_.empty() ? pool_offset + pool_size : dll_offset + dlls_.size() * kDllEntrySize;
  size_t procedure_offset = symbol_offset + symbols_.size() * kSymbolEntrySize;
  size_t code_offset = procedure_offset + procedures_.size() * kProcedureEntrySize;
  size_t code_bytes = code_.size() * 2;
  // 32767 words make 65534 bytes and pass; one word more makes 65536 and throws.
  if (code_bytes > 0xFFFF) throw std::length_error("program code is larger than 65535 bytes");
  // The header holds this offset in 16 bits. The pool lies before the code, so its size counts
  // against the limit as well as the tables.
  if (code_offset > 0x7FFF) throw std::length_error("symbol and procedure tables too large");
  std::vector<uint8_t> b(code_offset + code_bytes, 0);
  ProgramHeader h{};
  h.magic.set(kMagicA);
  h.symbol_count.set(static_cast<uint16_t>(symbols_.size()));
  h.symbol_offset.set(static_cast<uint32_t>(symbol_offset));
  h.pool_offset.set(static_cast<uint32_t>(pool_offset));
  h.pool_end.set(static_cast<uint32_t>(pool_offset + pool_size - 1));
  h.code_size.set(static_cast<uint32_t>(code_bytes));
  h.code_offset.set(static_cast<uint16_t>(code_offset));
  h.procedure_offset.set(static_cast<uint32_t>(procedure_offset));
  h.procedure_count.set(static_cast<uint16_t>(procedures_.size()));
  h.dll_count.set(static_cast<uint16_t>(dlls_.size()));
  std::memcpy(b.data(), &h, sizeof h);
  std::copy(pool_.begin(), pool_.end(), b.begin() + pool_offset);
  for (size_t i = 0; i < dlls_.size(); ++i) {
    DllFileEntry e{};
    e.function_name.set(dlls_[i].function);
    e.library_name.set(dlls_[i].library);
    e.naming.set(dlls_[i].naming);
    e.result_kind.set(dlls_[i].result_kind);
    std::memcpy(b.data() + dll_offset + i * sizeof e, &e, sizeof e);
  }
  for (size_t i = 0; i < symbols_.size(); ++i) {
    SymbolFileEntry e{};
    e.name.set(symbols_[i].name);
    e.area.set(symbols_[i].area);
    e.alias.set(symbols_[i].alias);
    std::memcpy(b.data() + symbol_offset + i * sizeof e, &e, sizeof e);
  }
  for (size_t i = 0; i < procedures_.size(); ++i) {
    ProcedureFileEntry e{};
    e.name.set(procedures_[i].name);
    e.entry.set(procedures_[i].entry);
    e.kind.set(procedures_[i].kind);
    std::memcpy(b.data() + procedure_offset + i * sizeof e, &e, sizeof e);
  }
  for (size_t i = 0; i < code_.size(); ++i) {
    Le16 w;
    w.set(code_[i]);
    std::memcpy(b.data() + code_offset + 2 * i, &w, sizeof w);
  }
  return b;
}

}  // namespace kor::compiler
