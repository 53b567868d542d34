// The configuration file "config.dat": its built-in keyword table
// ("CONFIGDAT"), the settings it writes, and the reader that applies the
// lines of a file to the settings.
//
// Each line holds a keyword, an optional "=", and a value; a line without a
// value means "1".  Keywords may be abbreviated to at least four characters:
// the first table row whose keyword begins with the given word is taken.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kor::host {

// Value kinds of the keyword table.
namespace config_kind {
inline constexpr uint16_t unsigned_range = 5;  // number compared unsigned with min and max
inline constexpr uint16_t switch_on = 6;       // stores 1
inline constexpr uint16_t long_number = 7;     // 32-bit number, no range test
inline constexpr uint16_t signed_range = 8;    // number compared signed with min and max
inline constexpr uint16_t text = 9;            // text of at most `maximum` characters
}  // namespace config_kind

constexpr int config_keyword_count = 32;
constexpr std::size_t config_row_size = 16;
constexpr std::size_t config_keyword_size = 10;

// One decoded row of the keyword table.
struct ConfigKeywordRow {
  std::string keyword;  // as stored: upper case, blank-padded to 9 characters
  uint16_t kind;
  uint16_t minimum;
  uint16_t maximum;  // for kind 9 the maximum text length
};

// The built-in "CONFIGDAT" table as its resource bytes (layout in config.cpp).
std::span<const uint8_t> config_keyword_resource();

// Decodes table bytes up to the end row (first byte 0) or the end of the data.
std::vector<ConfigKeywordRow> decode_config_keyword_table(std::span<const uint8_t> bytes);

// The settings.  Row k of the keyword table writes setting k; BORDER and
// WTYPE both write `window_style`.  Settings the run-time system accepts
// without using them are kept all the same.
struct ConfigSettings {
  int32_t picture_buffer_size = 4000;  // PICTBUF: bytes for PICTURE templates of GETs
  int32_t files = 20;                  // FILES: file handles and file-table entries
  int32_t max_memory_variables = 128;  // MEMVAR
  int32_t memory_heap_size = 16384;    // MEMSIZE: string heap of memory variables
  int32_t confirm = 0;                 // CONFIRM setting of GET editing
  int32_t decimals = 2;                // SET DECIMALS
  int32_t max_procs = 200;             // MAXPROCS (unused)
  int32_t max_progs = 100;             // MAXPROGS (unused)
  int32_t no_music = 0;                // NOMUSIC (accepted, no effect)
  int32_t max_code = 32768;            // MAXCODE (unused)
  int32_t ibm_font = 0;                // IBMFONT: IBM character-set console font
  int32_t tab_size = 4;                // TABSIZE: tab width when reading text lines
  int32_t auto_indent = 1;             // AUTOIND (unused)
  int32_t show_code = 0;               // SHOWCODE (unused)
  int32_t debug_on = 0;                // DEBUGON (unused)
  int32_t print_errors = 0;            // PRINTERR (unused)
  int32_t do_chains = 1;               // DOCHAINS (unused)
  int32_t caption = -1;                // CAPTION (unused)
  int32_t active_border = -1;          // ACTBDR (unused)
  int32_t inactive_border = -1;        // INACTBD (unused)
  int32_t menu_enable = -1;            // MENABLE (unused)
  int32_t menu_disable = -1;           // MDISABL (unused)
  int32_t menu_hilite = -1;            // MHILITE (unused)
  int32_t erase_color = 240;           // ERASE: colour that clears the console
  int32_t get_color = 15;              // GETCOLOR: colour of GET fields
  int32_t window_style = 0;            // BORDER (sets 1) and WTYPE: main-window style
  int32_t no_color = 0;                // NOCOLOR (unused)
  std::string editor;                  // EDITOR: at most 39 characters (unused)
  int32_t new_user = 0;                // NEWUSER (accepted, no effect)
  int32_t constants = 32768;           // CONSTANTS (unused)
  // WBEGIN: main-window rectangle, top row << 24 | left << 16 | bottom << 8 |
  // right; 0 means the computed default.
  uint32_t window_rectangle = 0;
  // HOSTLOCKS (a keyword of this host, not of the keyword table): record
  // and file locks become advisory locks of the host, shared with other
  // run-time systems.  "HOSTLOCKS" or "HOSTLOCKS = 1" switches them on,
  // "HOSTLOCKS = 0" off.
  int32_t host_locks = 0;
};

// The host-lock setting of this run: the environment variable KOR_HOSTLOCKS
// when it is set (1, ON or YES on; 0, OFF or NO off), else the settings'.
bool host_locks_wanted(const ConfigSettings& settings, const char* environment_value);

// The settings of this run.
ConfigSettings& config();

// Shows a text in the confirmation box and returns when the user confirmed.
using ConfirmBox = std::function<void(const std::string& text)>;

// Applies every line of a configuration file's contents with the built-in
// keyword table.  Problems are shown with confirm_box and reading goes on.
void apply_config_text(ConfigSettings& settings, std::string_view file_contents,
                       const ConfirmBox& confirm_box);

// The same with a given keyword table; an empty table leaves every setting.
void apply_config_text(ConfigSettings& settings, std::span<const uint8_t> keyword_table,
                       std::string_view file_contents, const ConfirmBox& confirm_box);

}  // namespace kor::host
