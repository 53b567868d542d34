// The file-name builder and the default directory of every file kind.
#include "win/file_names.h"

#include <array>
#include <cstring>

#include "win/dos_path.h"

namespace kor::win {

namespace {

// Indexed by file kind and shared by the whole program. An empty entry means the kind has no
// default directory.
std::array<std::string, kFileKindCount> g_default_directories;

bool is_path_char(char c) {
  return c == ':' || c == '\\' || c == '/';
}

// Changes only a to z. Every other byte, accented letters included, passes through unchanged.
char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// Reads at most max characters, so s needs no terminating zero within that range. A null pointer
// counts as an empty text.
size_t bounded_length(const char* s, size_t max) {
  if (!s) return 0;
  size_t n = 0;
  while (n < max && s[n] != '\0') ++n;
  return n;
}

// The kind whose directory each wrapper uses.
constexpr int kKindTable = 0;
constexpr int kKindText = 2;
constexpr int kKindForm = 3;
constexpr int kKindFormat = 4;
constexpr int kKindProgram = 6;

}  // namespace

int build_file_name(char* out, const char* default_dir, const char* default_ext, const char* name,
                    int name_len) {
  // Emptied first, so that each error return below leaves the empty name in out.
  out[0] = '\0';
  std::string s(name ? name : "", bounded_length(name, name_len > 0 ? name_len : 0));
  while (!s.empty() && s.back() == ' ') s.pop_back();

  if (default_dir && default_dir[0] != '\0' && s.find_first_of(":\\/") == std::string::npos) {
    // Counts the full 54 characters however short the directory is. A name of 14 characters passes
    // (14 + 54 = 68) and one of 15 is refused, even when the directory is only "C:\".
    if (s.size() + kDefaultDirectoryMax > 68) return kErrorFileName;
    s.insert(0, default_dir, bounded_length(default_dir, kDefaultDirectoryMax));
  }

  if (default_ext && default_ext[0] != '\0') {
    // The search for a dot starts after the last separator, so a dot in a directory does not count
    // as an extension. In "C:\A.B\FOO" the file part starts at index 6 + 1 = 7, no dot follows,
    // and the extension is added. "FOO." already holds a dot and stays as it is.
    size_t file_part = s.find_last_of(":\\/");
    file_part = file_part == std::string::npos ? 0 : file_part + 1;
    if (s.find('.', file_part) == std::string::npos) {
      // The length here includes the directory put in front above.
      if (s.size() > 64) return kErrorFileName;
      s += default_ext;
    }
  }

  for (char& c : s) c = upper(c);

  // Runs after the directory was added, so a default directory that starts with "\" gets a drive
  // too. With C as the current drive, "\DATA\X" becomes "C:\DATA\X".
  if (!s.empty() && is_path_char(s[0])) s.insert(0, std::string{current_drive(), ':'});
  // The colon of a drive has to survive the loop below, so the loop starts behind it: "A:B/C"
  // becomes "A:B\C". Without a drive letter in front it starts at 0.
  size_t drive_part = (s.size() >= 2 && s[1] == ':' && is_letter(s[0])) ? 2 : 0;
  for (size_t i = drive_part; i < s.size(); ++i)
    if (s[i] == '/' || s[i] == ':') s[i] = '\\';

  // A name of 259 characters is the longest accepted, as its terminating zero takes the last byte
  // of the buffer.
  if (s.size() >= static_cast<size_t>(kFileNameBufferSize)) return kErrorFileName;
  std::memcpy(out, s.c_str(), s.size() + 1);
  return 0;
}

int build_kind_file_name(char* out, int kind, const char* default_ext, const char* name, int name_len) {
  // The kind is checked before it is used as an index. out is emptied here because build_file_name
  // is not reached.
  if (kind < 0 || kind >= kFileKindCount) {
    out[0] = '\0';
    return kErrorFileKind;
  }
  return build_file_name(out, g_default_directories[kind].c_str(), default_ext, name, name_len);
}

BuiltFileName build_file_name(int kind, std::string_view default_ext, std::string_view name) {
  char out[kFileNameBufferSize];
  // A string_view need not end in a zero byte, which the pointer form relies on for the extension,
  // so both texts are copied.
  std::string ext(default_ext);
  std::string text(name);
  BuiltFileName result;
  result.error = build_kind_file_name(out, kind, ext.c_str(), text.c_str(), static_cast<int>(text.size()));
  if (result.error == 0) result.name = out;
  return result;
}

int build_prg_name(char* out, const char* name, int name_len) {
  return build_kind_file_name(out, kKindProgram, ".PRG", name, name_len);
}
int build_fmt_name(char* out, const char* name, int name_len) {
  return build_kind_file_name(out, kKindFormat, ".FMT", name, name_len);
}
int build_inc_name(char* out, const char* name, int name_len) {
  return build_kind_file_name(out, kKindProgram, ".INC", name, name_len);
}
int build_kvp_name(char* out, const char* name, int name_len) {
  return build_kind_file_name(out, kKindProgram, ".KVP", name, name_len);
}
int build_lbl_name(char* out, const char* name, int name_len) {
  return build_kind_file_name(out, kKindForm, ".LBL", name, name_len);
}
int build_frm_name(char* out, const char* name, int name_len) {
  return build_kind_file_name(out, kKindForm, ".FRM", name, name_len);
}
int build_dbt_name(char* out, const char* name, int name_len) {
  return build_kind_file_name(out, kKindTable, ".DBT", name, name_len);
}
int build_txt_name(char* out, const char* name, int name_len) {
  return build_kind_file_name(out, kKindText, ".TXT", name, name_len);
}

// The pointer refers to the stored string itself. Setting or clearing the directory of this kind
// can make it invalid, so copy the text to keep it longer.
const char* default_directory(int kind) {
  if (kind < 0 || kind >= kFileKindCount) return "";
  return g_default_directories[kind].c_str();
}

// Adds no separator: build_file_name puts the stored text directly in front of the name, so dir
// has to end in one already. Leading blanks go before the cut and do not use up any of the 54
// characters.
int set_default_directory(int kind, std::string_view dir) {
  if (kind < 0 || kind >= kFileKindCount) return kErrorFileKind;
  while (!dir.empty() && dir.front() == ' ') dir.remove_prefix(1);
  g_default_directories[kind] = std::string(dir.substr(0, kDefaultDirectoryMax));
  return 0;
}

// A blank dir completes to the empty text and so removes the default directory of these kinds.
void set_default_directory_all(std::string_view dir) {
  std::string completed = complete_directory_name(dir);
  for (int kind : {0, 1, 2, 3, 4, 7}) set_default_directory(kind, completed);
}

void reset_default_directories() {
  for (std::string& d : g_default_directories) d.clear();
}

// Blanks go first, so " c " still counts as a single drive letter and gives "c:". "DATA" gives
// "DATA\", while "C:" already ends in a path character and is returned unchanged.
std::string complete_directory_name(std::string_view dir) {
  while (!dir.empty() && dir.front() == ' ') dir.remove_prefix(1);
  while (!dir.empty() && dir.back() == ' ') dir.remove_suffix(1);
  std::string s(dir);
  if (s.empty()) return s;
  if (s.size() == 1 && is_letter(s[0])) return s + ':';
  if (!is_path_char(s.back())) s += '\\';
  return s;
}

}  // namespace kor::win
