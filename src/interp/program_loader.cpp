#include <cctype>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

#include "db/work_areas.h"
#include "host/file_names.h"
#include "interp/display.h"
#include "interp/errors.h"
#include "interp/interpreter.h"
#include "interp/program.h"
#include "interp/value_stack.h"
#include "interp/variables.h"
#include "win/dos_path.h"

namespace kor::interp {

std::unique_ptr<ProgramImage> g_program;
std::vector<DllDeclaration> g_dll_table;
FileFrame g_file_frames[kMaxFileFrames];
int g_file_depth = 0;
std::string g_program_name;

namespace {

uint16_t u16(const std::vector<uint8_t>& b, size_t off) {
  return static_cast<uint16_t>(b[off] | (b[off + 1] << 8));
}
uint32_t u32(const std::vector<uint8_t>& b, size_t off) {
  return static_cast<uint32_t>(b[off]) | (static_cast<uint32_t>(b[off + 1]) << 8) |
         (static_cast<uint32_t>(b[off + 2]) << 16) | (static_cast<uint32_t>(b[off + 3]) << 24);
}

// A pointer into the pool; an offset outside it gives the empty text (the
// zero byte after the pool), so a corrupt file cannot leave a name unset.
const char* pool_pointer(const ProgramImage& img, uint16_t off) {
  if (off >= img.pool.size()) return img.pool.data() + img.pool.size() - 1;
  return img.pool.data() + off;
}

}  // namespace

ReadResult parse_image(const std::vector<uint8_t>& bytes, uint32_t start) {
  ReadResult r;
  if (start > bytes.size()) {
    r.error = 135;
    return r;
  }
  if (bytes.size() - start < kHeaderSize) {
    r.error = 43;
    return r;
  }
  size_t h = start;
  uint16_t magic = u16(bytes, h);
  if (magic != kMagicA && magic != kMagicB) {
    r.error = 135;
    return r;
  }
  uint16_t symbol_count = u16(bytes, h + 4);
  uint32_t symbol_offset = u32(bytes, h + 6);
  uint32_t pool_offset = u32(bytes, h + 10);
  uint32_t pool_end = u32(bytes, h + 14);
  uint32_t code_size = u32(bytes, h + 18) & 0xFFFF;
  int32_t code_offset = static_cast<int16_t>(u16(bytes, h + 22));
  uint32_t procedure_offset = u32(bytes, h + 24);
  uint16_t procedure_count = u16(bytes, h + 28);
  uint16_t dll_count = u16(bytes, h + 30);

  auto img = std::make_unique<ProgramImage>();
  img->code_size = code_size;

  // The pool: from pool_offset to pool_end inclusive (low 16 bits).
  uint32_t pool_size = static_cast<uint16_t>((pool_end & 0xFFFF) - (pool_offset & 0xFFFF) + 1);
  uint64_t pool_pos = uint64_t(start) + pool_offset;
  if (pool_pos + pool_size > bytes.size()) {
    r.error = 135;
    return r;
  }
  img->pool.assign(bytes.begin() + pool_pos, bytes.begin() + pool_pos + pool_size);
  img->pool.push_back('\0');

  uint64_t sym_pos = uint64_t(start) + symbol_offset;
  if (sym_pos + uint64_t(symbol_count) * kSymbolEntrySize > bytes.size()) {
    r.error = 109;
    return r;
  }
  img->symbols.resize(symbol_count + 1);
  for (int i = 0; i < symbol_count; ++i) {
    size_t e = sym_pos + size_t(i) * kSymbolEntrySize;
    SymbolEntry& row = img->symbols[i];
    row.name = pool_pointer(*img, u16(bytes, e));
    uint16_t area = u16(bytes, e + 4);
    uint16_t alias = u16(bytes, e + 8);
    row.flags = static_cast<uint8_t>((bytes[e + 2] & 0x7F) | (area == 0xFFFF ? 0x80 : 0));
    row.alias = alias == 0xFFFF ? nullptr : pool_pointer(*img, alias);
    row.area = row.alias ? 0xFFFF : area;
    row.extra = u16(bytes, e + 6);
  }

  if (procedure_count) {
    uint64_t pos = uint64_t(start) + procedure_offset;
    if (pos + uint64_t(procedure_count) * kProcedureEntrySize > bytes.size()) {
      r.error = 101;
      return r;
    }
    img->procedures.resize(procedure_count);
    for (int i = 0; i < procedure_count; ++i) {
      size_t e = pos + size_t(i) * kProcedureEntrySize;
      img->procedures[i] = {pool_pointer(*img, u16(bytes, e)), u16(bytes, e + 2), u16(bytes, e + 4)};
    }
  }

  if (dll_count) {
    uint64_t pos = uint64_t(start) + pool_end;
    if (pos + uint64_t(dll_count) * kDllEntrySize > bytes.size()) {
      r.error = 101;
      return r;
    }
    r.dlls.resize(dll_count);
    for (int i = 0; i < dll_count; ++i) {
      size_t e = pos + size_t(i) * kDllEntrySize;
      r.dlls[i] = {pool_pointer(*img, u16(bytes, e)), pool_pointer(*img, u16(bytes, e + 2)),
                   u16(bytes, e + 4), u16(bytes, e + 6)};
    }
  }

  // The code, zero padded to whole words.
  int64_t code_pos = int64_t(start) + code_offset;
  if (code_pos < 0 || uint64_t(code_pos) + code_size > bytes.size()) {
    r.error = 0;
    return r;
  }
  img->code.assign((code_size + 1) / 2 + kCodePadding, 0);
  std::memcpy(img->code.data(), bytes.data() + code_pos, code_size);
  r.image = std::move(img);
  return r;
}

ProgramView g_view;

void refresh_program_view() {
  ProgramImage* p = g_program.get();
  if (!p) {
    g_view = {};
    return;
  }
  g_view.symbols = p->symbols.data();
  g_view.symbol_count = static_cast<uint32_t>(p->symbols.size() - 1);
  g_view.pool = p->pool.data();
  g_view.pool_size = static_cast<uint32_t>(p->pool.size());
  g_view.code_base = p->code_base();
  g_view.code_end = p->code_end();
}

void unload_program() {
  g_dll_table.clear();
  g_program.reset();
  refresh_program_view();
}

namespace {

// Reads the image; shows the box of a failing step.
std::unique_ptr<ProgramImage> read_image(const std::string& name, const std::string& host_path,
                                         uint32_t start) {
  std::ifstream in(host_path, std::ios::binary);
  if (!in) {
    show_load_error(78, name.c_str());
    return nullptr;
  }
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  ReadResult r = parse_image(bytes, start);
  if (!r.image) {
    if (r.error) show_load_error(r.error, name.c_str());
    return nullptr;
  }
  r.image->file_name = name;
  r.image->variable_mark = g_memory.count();
  g_dll_table = std::move(r.dlls);
  return std::move(r.image);
}

}  // namespace

int load_program(const std::string& file_name, uint32_t start) {
  std::string name = file_name;
  if (name.find('.') == std::string::npos) name += ".KVP";
  for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  auto host_path = kor::win::resolve_existing(name);
  if (!host_path) return 79;
  unload_program();
  g_frame_depth = 0;
  g_interp.line_number = 0;
  auto img = read_image(name, *host_path, start);
  if (!img) {
    char msg[200];
    std::snprintf(msg, sizeof msg, "\nThe overlay file %s does not exist.", name.c_str());
    show_console_text(msg);
    return 79;
  }
  g_program = std::move(img);
  refresh_program_view();
  reset_interpreter_for_load();
  return 0;
}

uint16_t find_procedure(const char* name, uint16_t kind) {
  if (!g_program) return 0;
  for (const ProcedureEntry& p : g_program->procedures)
    if (p.name && p.entry != 0 && p.kind == kind && std::strcmp(p.name, name) == 0) return p.entry;
  return 0;
}

uint16_t resolve_do_target(uint16_t kind) {
  const char* popped = pop_string();
  char name[kMaxText + 1];
  std::strncpy(name, popped, kMaxText);
  name[kMaxText] = '\0';
  for (char* p = name; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
  size_t n = std::strlen(name);
  while (n > 0 && name[n - 1] == ' ') name[--n] = '\0';
  if (uint16_t e = find_procedure(name, kind)) return e;
  // The base name: without drive, directory and extension.
  const char* base = name;
  for (const char* p = name; *p; ++p)
    if (*p == '\\' || *p == '/' || *p == ':') base = p + 1;
  std::string base_name(base);
  if (auto dot = base_name.find('.'); dot != std::string::npos) base_name.resize(dot);
  if (uint16_t e = find_procedure(base_name.c_str(), kind)) return e;
  for (const char* candidate : {static_cast<const char*>(name), base_name.c_str()}) {
    char built[kor::host::kFileNameBufferSize];
    if (kor::host::build_kvp_name(built, candidate, static_cast<int>(std::strlen(candidate))) == 0 &&
        std::strlen(built) < sizeof g_clauses.file_name_1 && kor::win::resolve_existing(built)) {
      std::memcpy(g_clauses.file_name_1, built, std::strlen(built) + 1);
      return 0;
    }
  }
  set_detail_line(std::string("DO ") + name);
  raise_error(133);
}

namespace {

// Areas with a relation, LOCATE condition or filter stop a change of file.
void check_areas_for_file_change() {
  // No table layer yet: nothing can hold a relation or a filter.
}

}  // namespace

int run_program_file() {
  if (g_file_depth >= kMaxFileFrames) raise_error(13);
  if (g_frame_depth > 0) raise_error(15);
  check_areas_for_file_change();
  g_interp.run_state = 1;
  FileFrame& f = g_file_frames[g_file_depth++];
  f.return_position = static_cast<uint16_t>(g_interp.next_statement - g_program->code_base());
  f.variable_mark = g_memory.count();
  std::strncpy(f.caller_file, g_program->file_name.c_str(), sizeof f.caller_file - 1);
  f.caller_file[sizeof f.caller_file - 1] = '\0';
  std::string target = g_clauses.file_name_1;
  if (load_program(target, 0) != 0) {
    --g_file_depth;
    raise_error(79);
  }
  return -1;
}

void return_to_caller_file() {
  FileFrame f = g_file_frames[--g_file_depth];
  g_interp.run_state = 1;
  g_memory.release_above_mark(f.variable_mark, 1, nullptr, false);
  g_program_name = f.caller_file;
  if (auto dot = g_program_name.find('.'); dot != std::string::npos) g_program_name.resize(dot);
  check_areas_for_file_change();
  if (load_program(f.caller_file, 0) != 0) raise_error(12);
  const uint16_t* target = g_program->code_base() + f.return_position;
  if (target > g_program->code_end()) raise_error(44);
  g_interp.next_statement = target;
}

}  // namespace kor::interp
