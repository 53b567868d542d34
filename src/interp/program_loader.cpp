#include <cctype>
#include <cstdio>
#include <cstring>

#include "interp/display.h"
#include "interp/errors.h"
#include "interp/interpreter.h"
#include "interp/program.h"
#include "interp/value_stack.h"
#include "interp/variables.h"
#include "win/dos_path.h"
#include "win/file_io.h"
#include "win/file_names.h"
#include "win/invariant.h"

namespace kor::interp {

std::unique_ptr<ProgramImage> g_program;
std::vector<DllDeclaration> g_dll_table;
FileFrame g_file_frames[kMaxFileFrames];
int g_file_depth = 0;
std::string g_program_name;

namespace {

// A pointer into the pool; an offset outside it gives the empty text (the
// zero byte after the pool), so a corrupt file cannot leave a name unset.
const char* pool_pointer(const ProgramImage& img, uint16_t off) {
  if (off >= img.pool.size()) return img.pool.data() + img.pool.size() - 1;
  return img.pool.data() + off;
}

// An open program file as the source of its parts.
class FileSource final : public ProgramFileSource {
 public:
  // The size from the open when it is known (a program file is only read here).
  explicit FileSource(kor::win::File& file)
      : file_(file), size_(file.size_at_open() >= 0 ? file.size_at_open() : file.size()) {}
  FileSource(kor::win::File& file, int64_t size) : file_(file), size_(size) {}
  bool seek(uint64_t position) override {
    if (size_ < 0 || position > static_cast<uint64_t>(size_)) return false;
    // The parts mostly follow each other: no call to stay where the file is.
    if (static_cast<int64_t>(position) == position_) return true;
    const bool ok = file_.seek(static_cast<int64_t>(position), kor::win::SeekOrigin::Begin) ==
                    static_cast<int64_t>(position);
    position_ = ok ? static_cast<int64_t>(position) : -1;
    return ok;
  }
  bool read(void* out, size_t count) override {
    if (count == 0) return true;
    const bool ok = file_.read(out, count) == static_cast<int64_t>(count);
    position_ = ok && position_ >= 0 ? position_ + static_cast<int64_t>(count) : -1;
    return ok;
  }

 private:
  kor::win::File& file_;
  int64_t size_;
  int64_t position_ = 0;  // where the file stands, -1 when not known
};

// The run-time image of a program file's parts: names as pointers into the
// pool, symbol rows with their caches, the code padded for the statement
// loop.
ReadResult make_image(ProgramFileParts parts) {
  ReadResult r;
  if (!parts.complete) {
    r.error = parts.error;
    return r;
  }
  auto img = std::make_unique<ProgramImage>();
  img->code_size = parts.code_size;
  img->pool = std::move(parts.pool);
  const int symbol_count = static_cast<int>(parts.symbols.size());
  img->symbols.resize(symbol_count + 1);
  for (int i = 0; i < symbol_count; ++i) {
    const SymbolFileEntry& e = parts.symbols[i];
    SymbolEntry& row = img->symbols[i];
    row.name = pool_pointer(*img, e.name.get());
    uint16_t area = e.area.get();
    uint16_t alias = e.alias.get();
    row.flags = static_cast<uint8_t>((e.flags & 0x7F) | (area == kNoArea ? 0x80 : 0));
    row.alias = alias == kNoAlias ? nullptr : pool_pointer(*img, alias);
    row.area = row.alias ? kNoArea : area;
    row.extra = e.extra.get();
  }
  img->procedures.reserve(parts.procedures.size());
  for (const ProcedureFileEntry& e : parts.procedures)
    img->procedures.push_back({pool_pointer(*img, e.name.get()), e.entry.get(), e.kind.get()});
  r.dlls.reserve(parts.dlls.size());
  for (const DllFileEntry& e : parts.dlls)
    r.dlls.push_back({pool_pointer(*img, e.function_name.get()), pool_pointer(*img, e.library_name.get()),
                      e.naming.get(), e.result_kind.get()});
  img->code = std::move(parts.code);
  img->code.resize(img->code.size() + kCodePadding, 0);
  r.image = std::move(img);
  return r;
}

}  // namespace

ReadResult parse_image(const std::vector<uint8_t>& bytes, uint32_t start) {
  return make_image(read_program_file(bytes, start));
}

ProgramView g_view;

void refresh_program_view() {
  forget_decoded_code();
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
  detach_frames_from_program();
  g_program.reset();
  refresh_program_view();
}

void reset_program_state() {
  unload_program();
  for (FileFrame& f : g_file_frames) f = {};
  g_file_depth = 0;
  g_program_name.clear();
}

namespace {

// A program file up to this size is read whole, in one read; a larger one
// part by part.
constexpr int64_t kWholeReadLimit = int64_t(1) << 20;

// Reads the parts: from the whole file read at once when it can be, else (a
// read that fails or comes up short, a size not known) step by step from the
// start, so that the error is the one of the part that cannot be read.
ReadResult read_parts(kor::win::File& file, uint32_t start) {
  const int64_t size = file.size_at_open();
  if (size >= 0 && size <= kWholeReadLimit) {
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    if (file.read(bytes.data(), bytes.size()) == size) return make_image(read_program_file(bytes, start));
    file.seek(0, kor::win::SeekOrigin::Begin);
    FileSource in(file, file.size());
    return make_image(read_program_file(in, start));
  }
  FileSource in(file);
  return make_image(read_program_file(in, start));
}

// Reads the image; shows the box of a failing step.
std::unique_ptr<ProgramImage> read_image(const std::string& name, const std::string& host_path,
                                         uint32_t start) {
  int error = 0;
  // The program named on the command line is open already.
  int64_t named_size = -1;
  const int named_fd = kor::win::take_command_line_file(host_path, named_size);
  kor::win::File file = named_fd >= 0
                            ? kor::win::File::adopt_host(named_fd, host_path, named_size)
                            : kor::win::File::open_host(host_path, kor::win::FileAccess::Read, error);
  if (!file.is_open()) {
    show_load_error(78, name.c_str());
    return nullptr;
  }
  ReadResult r = read_parts(file, start);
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
  auto host_path = kor::win::resolve_existing_file(name);
  if (!host_path) return kCannotOpenFile;
  unload_program();
  g_frame_depth = 0;
  g_interp.line_number = 0;
  auto img = read_image(name, *host_path, start);
  if (!img) {
    char msg[200];
    std::snprintf(msg, sizeof msg, "\nThe overlay file %s does not exist.", name.c_str());
    show_console_text(msg);
    return kCannotOpenFile;
  }
  detach_frames_from_program();
  g_program = std::move(img);
  refresh_program_view();
  reset_interpreter_for_load();
  return 0;
}

uint16_t find_procedure(const char* name, uint16_t kind) {
  if (!g_program) return 0;
  // Names count to their tenth character, in the directory and in the call.
  const size_t n = strnlen(name, 10);
  for (const ProcedureEntry& p : g_program->procedures)
    if (p.name && p.entry != 0 && p.kind == kind && strnlen(p.name, 10) == n &&
        std::strncmp(p.name, name, n) == 0)
      return p.entry;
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
    char built[kor::win::kFileNameBufferSize];
    if (kor::win::build_kvp_name(built, candidate, static_cast<int>(std::strlen(candidate))) == 0 &&
        std::strlen(built) < sizeof g_clauses.file_name_1 && kor::win::resolve_existing_file(built)) {
      std::memcpy(g_clauses.file_name_1, built, std::strlen(built) + 1);
      return 0;
    }
  }
  set_detail_line(std::string("DO ") + name);
  raise_error(kDoTargetNotFound);
}

namespace {

// Areas with a relation, LOCATE condition or filter stop a change of file.
void check_areas_for_file_change() {
  // No table layer yet: nothing can hold a relation or a filter.
}

}  // namespace

namespace {

// Before another program file replaces this one, the values on the stack
// (the arguments of the DO among them) must not point into its image: texts
// of its constant pool are copied into temporaries, references to its
// symbols become pointers to their variables, and stored expressions and
// pictures in it are no longer reachable.
void detach_stack_from_program() {
  const ProgramImage* p = g_program.get();
  if (!p) return;
  auto inside = [](const void* at, const void* begin, size_t bytes) {
    auto a = reinterpret_cast<uintptr_t>(at), b = reinterpret_cast<uintptr_t>(begin);
    return a >= b && a - b < bytes;
  };
  const size_t pool_bytes = p->pool.size();
  const size_t code_bytes = p->code.size() * sizeof(uint16_t);
  for (int k = 0; k < stack_depth(); ++k) {
    Value& v = g_stack.slots[k];
    switch (v.kind) {
      case kCharacter:
      case kMemo:
        if (v.str && inside(v.str, p->pool.data(), pool_bytes)) {
          char* t = new_string_temp();
          std::strncpy(t, v.str, kMaxText);
          t[kMaxText] = '\0';
          v.str = t;
        }
        break;
      case kSymbolRef: {
        uint16_t index = static_cast<uint16_t>(v.i);
        if (index >= g_view.symbol_count) raise_error(44);
        SymbolEntry& row = g_view.symbols[index];
        VariableRecord* rec = resolve_symbol(row, index);
        if (!rec) raise_variable_error(&row, nullptr, 1, 2);
        v.kind = kPointer;
        v.rec = rec;
        break;
      }
      case kExpression:
        if (inside(v.block, p->code.data(), code_bytes) || inside(v.block, p->pool.data(), pool_bytes))
          v.block = nullptr;
        break;
      case kPicture:
        if (inside(v.picture, p->pool.data(), pool_bytes)) v.picture = nullptr;
        break;
      default: break;
    }
  }
}

}  // namespace

int run_program_file() {
  if (g_file_depth >= kMaxFileFrames) raise_error(kTooManyProgramFiles);
  if (g_frame_depth > 0) raise_error(kDoFileInProcedure);
  check_areas_for_file_change();
  g_interp.run_state = 1;
  detach_stack_from_program();
  const CallArguments arguments = take_call_arguments();
  FileFrame& f = g_file_frames[g_file_depth++];
  f.arguments = arguments;
  f.return_position = static_cast<uint16_t>(g_interp.next_statement - g_program->code_base());
  f.calling_position = static_cast<uint16_t>(g_interp.current_statement - g_program->code_base());
  f.variable_mark = g_memory.count();
  std::strncpy(f.caller_file, g_program->file_name.c_str(), sizeof f.caller_file - 1);
  f.caller_file[sizeof f.caller_file - 1] = '\0';
  std::string target = g_clauses.file_name_1;
  if (load_program(target, 0) != 0) {
    --g_file_depth;
    raise_error(kCannotOpenFile);
  }
  return -1;
}

void return_to_caller_file() {
  KOR_ASSERT(g_file_depth > 0);
  FileFrame f = g_file_frames[--g_file_depth];
  drop_call_leftovers(f.arguments);
  g_interp.run_state = 1;
  g_memory.release_above_mark(f.variable_mark, 1, nullptr, false);
  g_program_name = f.caller_file;
  if (auto dot = g_program_name.find('.'); dot != std::string::npos) g_program_name.resize(dot);
  check_areas_for_file_change();
  if (load_program(f.caller_file, 0) != 0) raise_error(kCallerFileLost);
  const uint16_t* target = g_program->code_base() + f.return_position;
  const uint16_t* calling = g_program->code_base() + f.calling_position;
  if (target > g_program->code_end() || calling > target) raise_error(kCorruptCode);
  g_interp.next_statement = target;
  // What pointed into the replaced image is gone: the statement an error
  // would run again is now the calling DO (as for a procedure), and an
  // interrupted evaluation is abandoned with the file.
  g_interp.current_statement = calling;
  g_interp.saved_statement = g_interp.saved_next = g_interp.saved_limit = nullptr;
}

}  // namespace kor::interp
