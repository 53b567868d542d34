// The steps of reading a program file, shared by the loader and kordump.
#include "interp/program_file.h"

#include <cstring>

#include "interp/error_numbers.h"

namespace kor::interp {

namespace {

// Keeps a reference, so the bytes must outlive it. position_ stays within the size, end included:
// seek refuses more, and a failed read moves nothing.
class ByteSource final : public ProgramFileSource {
 public:
  explicit ByteSource(const std::vector<uint8_t>& bytes) : bytes_(bytes) {}
  bool seek(uint64_t position) override {
    if (position > bytes_.size()) return false;
    position_ = static_cast<size_t>(position);
    return true;
  }
  bool read(void* out, size_t count) override {
    if (count > bytes_.size() - position_) return false;
    if (count) std::memcpy(out, bytes_.data() + position_, count);
    position_ += count;
    return true;
  }

 private:
  const std::vector<uint8_t>& bytes_;
  size_t position_ = 0;
};

}  // namespace

ProgramFileParts read_program_file(ProgramFileSource& in, uint32_t start) {
  ProgramFileParts parts;
  // The first failing step sets the error, so the order of the steps decides which number a
  // damaged file gets.
  auto fail = [&parts](int error) {
    parts.error = error;
    return std::move(parts);
  };
  if (start != 0 && !in.seek(start)) return fail(kNotAProgramFile);
  ProgramHeader& h = parts.header;
  if (!in.read(&h, sizeof h)) return fail(kProgramTooShort);
  uint16_t magic = h.magic.get();
  if (magic != kMagicA && magic != kMagicB) return fail(kNotAProgramFile);
  uint32_t pool_offset = h.pool_offset.get();
  uint32_t pool_end = h.pool_end.get();
  parts.code_size = h.code_size.get() & 0xFFFF;

  // The pool: from pool_offset to pool_end inclusive (low 16 bits).
  uint32_t pool_size = static_cast<uint16_t>((pool_end & 0xFFFF) - (pool_offset & 0xFFFF) + 1);
  // The size is taken modulo 65536: offset 0x20 and end 0x5F give 0x40 bytes. The extra byte stays
  // NUL and ends a last text that runs to the edge.
  parts.pool.assign(pool_size + 1, '\0');
  if (!in.seek(uint64_t(start) + pool_offset) || !in.read(parts.pool.data(), pool_size))
    return fail(kNotAProgramFile);

  parts.symbols.resize(h.symbol_count.get());
  if (!in.seek(uint64_t(start) + h.symbol_offset.get()) ||
      !in.read(parts.symbols.data(), parts.symbols.size() * sizeof(SymbolFileEntry)))
    return fail(kProgramHeaderUnreadable);

  if (uint16_t n = h.procedure_count.get()) {
    parts.procedures.resize(n);
    if (!in.seek(uint64_t(start) + h.procedure_offset.get()) ||
        !in.read(parts.procedures.data(), n * sizeof(ProcedureFileEntry)))
      return fail(kProgramUnreadable);
  }

  if (uint16_t n = h.dll_count.get()) {
    parts.dlls.resize(n);
    if (!in.seek(uint64_t(start) + pool_end) || !in.read(parts.dlls.data(), n * sizeof(DllFileEntry)))
      return fail(kProgramUnreadable);
  }

  // The code (its offset sign-extended), zero padded to whole words.
  int64_t code_pos = int64_t(start) + static_cast<int16_t>(h.code_offset.get());
  // Five bytes of code take three words, with the spare byte left zero.
  parts.code.assign((parts.code_size + 1) / 2, 0);
  // A stored offset of 0xFFF0 means -16, which is below zero when start is 0; it must be caught
  // before the cast makes it huge. The error set here is kNoError, so callers must test complete,
  // not error.
  if (code_pos < 0 || !in.seek(static_cast<uint64_t>(code_pos)) ||
      !in.read(parts.code.data(), parts.code_size))
    return fail(kNoError);
  parts.complete = true;
  return parts;
}

ProgramFileParts read_program_file(const std::vector<uint8_t>& bytes, uint32_t start) {
  ByteSource in(bytes);
  return read_program_file(in, start);
}

}  // namespace kor::interp
