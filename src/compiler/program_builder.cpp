#include "compiler/program_builder.h"

#include <cstring>
#include <stdexcept>

#include "interp/program.h"

namespace kor::compiler {

namespace {
void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  put16(b, at, static_cast<uint16_t>(v));
  put16(b, at + 2, static_cast<uint16_t>(v >> 16));
}
}  // namespace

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

uint16_t ProgramBuilder::pool_double(double value) {
  if (pool_.size() + 8 > 0xFFF0) throw std::length_error("constant pool full");
  uint16_t off = static_cast<uint16_t>(pool_.size());
  uint8_t bytes[8];
  std::memcpy(bytes, &value, 8);
  pool_.insert(pool_.end(), bytes, bytes + 8);
  return off;
}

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

std::vector<uint8_t> ProgramBuilder::image() const {
  using namespace kor::interp;
  // Layout: header, pool, symbols, procedures, code.
  size_t pool_offset = kHeaderSize;
  size_t pool_size = pool_.empty() ? 1 : pool_.size();
  size_t symbol_offset = pool_offset + pool_size;
  size_t procedure_offset = symbol_offset + symbols_.size() * kSymbolEntrySize;
  size_t code_offset = procedure_offset + procedures_.size() * kProcedureEntrySize;
  size_t code_bytes = code_.size() * 2;
  if (code_bytes > 0xFFFF) throw std::length_error("program code is larger than 65535 bytes");
  if (code_offset > 0x7FFF) throw std::length_error("symbol and procedure tables too large");
  std::vector<uint8_t> b(code_offset + code_bytes, 0);
  put16(b, 0, kMagicA);
  put16(b, 4, static_cast<uint16_t>(symbols_.size()));
  put32(b, 6, static_cast<uint32_t>(symbol_offset));
  put32(b, 10, static_cast<uint32_t>(pool_offset));
  put32(b, 14, static_cast<uint32_t>(pool_offset + pool_size - 1));
  put32(b, 18, static_cast<uint32_t>(code_bytes));
  put16(b, 22, static_cast<uint16_t>(code_offset));
  put32(b, 24, static_cast<uint32_t>(procedure_offset));
  put16(b, 28, static_cast<uint16_t>(procedures_.size()));
  put16(b, 30, 0);
  std::copy(pool_.begin(), pool_.end(), b.begin() + pool_offset);
  for (size_t i = 0; i < symbols_.size(); ++i) {
    size_t e = symbol_offset + i * kSymbolEntrySize;
    put16(b, e, symbols_[i].name);
    put16(b, e + 4, symbols_[i].area);
    put16(b, e + 8, symbols_[i].alias);
  }
  for (size_t i = 0; i < procedures_.size(); ++i) {
    size_t e = procedure_offset + i * kProcedureEntrySize;
    put16(b, e, procedures_[i].name);
    put16(b, e + 2, procedures_[i].entry);
    put16(b, e + 4, procedures_[i].kind);
  }
  for (size_t i = 0; i < code_.size(); ++i) put16(b, code_offset + 2 * i, code_[i]);
  return b;
}

}  // namespace kor::compiler
