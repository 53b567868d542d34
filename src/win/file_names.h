// File names as programs give them, completed with a default directory and a
// default extension, and the default directory of every file kind.
//
// File kinds 0 to 8 each have a default directory (empty: none).  SET
// DEFAULT sets kinds 0 to 4 and 7; the directory statement sets one kind.
//   kind 0 tables (.DBF) and their memo files (.DBT)
//   kind 1 indexes (.NDX)
//   kind 2 text files (.TXT)
//   kind 3 memory files (.MEM), report and label forms (.FRM, .LBL)
//   kind 4 format files (.FMT)
//   kind 5 data files (.DAT)
//   kind 6 program files and their sources (.KVP, .PRG, .INC)
//   kind 7 files named with their own extension
//   kind 8 not used by the file-name wrappers
#pragma once
#include <string>
#include <string_view>

namespace kor::win {

inline constexpr int kFileKindCount = 9;
inline constexpr int kDefaultDirectoryMax = 54;  // characters of a default directory used
// Room the output of build_file_name needs, terminating zero included.
// Names that would not fit are refused with error 84.
inline constexpr int kFileNameBufferSize = 260;
inline constexpr int kErrorFileName = 84;  // the name is too long
inline constexpr int kErrorFileKind = 52;  // no such file kind

// Builds a file name into out (kFileNameBufferSize bytes):
//  1. the first name_len characters of name (a zero byte ends it earlier),
//     trailing blanks removed;
//  2. when default_dir is not empty and the name holds none of ":", "\", "/":
//     the directory in front (at most 54 characters of it); error 84 when
//     the name's length + 54 exceeds 68;
//  3. when default_ext is not empty and the file part (after the last ":",
//     "\" or "/") holds no ".": the extension appended; error 84 when the
//     name is then longer than 64 characters before it;
//  4. upper case;
//  5. a name starting with ":", "\" or "/" gets the current drive ("C:") put
//     in front, and every "/" or ":" after the drive part becomes "\".
// Returns 0 or 84; on 84 out holds the empty name.
int build_file_name(char* out, const char* default_dir, const char* default_ext, const char* name,
                    int name_len);

// The result of the convenience forms: the name, or the error number (84,
// or 52 for a file kind outside 0 to 8) with an empty name.
struct BuiltFileName {
  std::string name;
  int error = 0;
};

// build_file_name with the default directory of a file kind.
BuiltFileName build_file_name(int kind, std::string_view default_ext, std::string_view name);
int build_kind_file_name(char* out, int kind, const char* default_ext, const char* name, int name_len);

// Wrappers per file kind and extension (out as for build_file_name).
int build_prg_name(char* out, const char* name, int name_len);  // kind 6, ".PRG"
int build_fmt_name(char* out, const char* name, int name_len);  // kind 4, ".FMT"
int build_inc_name(char* out, const char* name, int name_len);  // kind 6, ".INC"
int build_kvp_name(char* out, const char* name, int name_len);  // kind 6, ".KVP"
int build_lbl_name(char* out, const char* name, int name_len);  // kind 3, ".LBL"
int build_frm_name(char* out, const char* name, int name_len);  // kind 3, ".FRM"
int build_dbt_name(char* out, const char* name, int name_len);  // kind 0, ".DBT"
int build_txt_name(char* out, const char* name, int name_len);  // kind 2, ".TXT"

// The default directory of a file kind ("" for none, or a kind out of range).
const char* default_directory(int kind);
// Sets the default directory of one kind as given (leading blanks removed,
// at most 54 characters kept): 0, or 52 for a kind outside 0 to 8.
int set_default_directory(int kind, std::string_view dir);
// SET DEFAULT: completes the directory (complete_directory_name) and sets
// it for kinds 0 to 4 and 7.
void set_default_directory_all(std::string_view dir);
// Clears every default directory.
void reset_default_directories();
// A directory as SET DEFAULT takes it: blanks around it removed, a single
// drive letter becomes "X:", otherwise a "\" is added when it ends in none of
// "\", "/", ":".  An empty text stays empty.
std::string complete_directory_name(std::string_view dir);

}  // namespace kor::win
