/*
 * Reads configuration text into a ConfigSettings. apply_config_text decodes the keyword table into
 * rows, cuts the text into lines and hands them to apply_line, which splits a line into keyword
 * and value, finds the row and stores the value as that row's kind demands. The row number ties
 * keyword_sources to setting_of_row, so both arrays must keep the same order. The built-in table
 * is encoded to bytes at compile time and decoded again at run time, so it takes the same path as
 * a table given by the caller.
 */
#include "host/config.h"

#include <array>
#include <cstring>

#include "expr/tokenizer.h"

namespace kor::host {
namespace {

// "CONFIGDAT" keyword table: rows of 16 bytes, ending with a row whose first
// byte is 0.
//
//   offset  size  meaning
//   0       10    keyword, upper case, padded with blanks to 9 characters,
//                 then a NUL
//   10      u16   value kind (config_kind::*)
//   12      u16   minimum
//   14      u16   maximum (for kind 9 the maximum text length)
//
// Numbers are little-endian.  Row k writes setting k (setting_of_row below).
struct KeywordSource {
  // At most 9 characters, as in CONSTANTS: build_resource copies without a length check, and the
  // tenth byte is needed for the NUL.
  const char* keyword;
  uint16_t kind;
  uint16_t minimum;
  uint16_t maximum;
};

// The order also decides abbreviations, because the first match wins: MAXP and MAXPRO select
// MAXPROCS (row 6), while MAXPROGS needs at least MAXPROG.
constexpr KeywordSource keyword_sources[config_keyword_count] = {
    {"PICTBUF", 8, 2000, 10000},  {"FILES", 8, 10, 99},     {"MEMVAR", 8, 32, 1000},
    {"MEMSIZE", 8, 400, 32000},   {"CONFIRM", 8, 0, 1},     {"DECIMALS", 8, 0, 7},
    {"MAXPROCS", 8, 0, 5000},     {"MAXPROGS", 8, 0, 5000}, {"NOMUSIC", 6, 0, 1},
    {"MAXCODE", 5, 10000, 52000}, {"IBMFONT", 6, 0, 1},     {"TABSIZE", 5, 1, 10},
    {"AUTOIND", 5, 0, 1},         {"SHOWCODE", 5, 0, 1},    {"DEBUGON", 5, 0, 1},
    {"PRINTERR", 5, 0, 1},        {"DOCHAINS", 5, 0, 1},    {"CAPTION", 5, 0, 255},
    {"ACTBDR", 5, 0, 255},        {"INACTBD", 5, 0, 255},   {"MENABLE", 5, 0, 255},
    {"MDISABL", 5, 0, 255},       {"MHILITE", 5, 0, 255},   {"ERASE", 5, 0, 255},
    {"GETCOLOR", 5, 0, 255},      {"BORDER", 6, 0, 1},      {"WTYPE", 5, 0, 255},
    {"NOCOLOR", 6, 0, 1},         {"EDITOR", 9, 0, 39},     {"NEWUSER", 6, 0, 1},
    {"CONSTANTS", 5, 0, 61440},   {"WBEGIN", 7, 0, 1},
};

using ResourceImage = std::array<uint8_t, (config_keyword_count + 1) * config_row_size>;

constexpr ResourceImage build_resource() {
  ResourceImage image{};
  for (int row = 0; row < config_keyword_count; ++row) {
    const KeywordSource& source = keyword_sources[row];
    const std::size_t base = row * config_row_size;
    std::size_t i = 0;
    for (; source.keyword[i] != '\0'; ++i) image[base + i] = static_cast<uint8_t>(source.keyword[i]);
    for (; i < config_keyword_size - 1; ++i) image[base + i] = ' ';
    image[base + config_keyword_size - 1] = 0;
    const uint16_t numbers[3] = {source.kind, source.minimum, source.maximum};
    for (int n = 0; n < 3; ++n) {
      // Low byte first, as read_u16 expects: 2000 is 0x07D0 and is stored as D0 07.
      image[base + 10 + 2 * n] = static_cast<uint8_t>(numbers[n] & 0xFF);
      image[base + 11 + 2 * n] = static_cast<uint8_t>(numbers[n] >> 8);
    }
  }
  return image;  // the last row stays all zero: the end row
}

constexpr ResourceImage resource_image = build_resource();

// The setting each row writes; EDITOR (row 28) is the one text setting.
constexpr int32_t ConfigSettings::*setting_of_row[config_keyword_count] = {
    &ConfigSettings::picture_buffer_size,
    &ConfigSettings::files,
    &ConfigSettings::max_memory_variables,
    &ConfigSettings::memory_heap_size,
    &ConfigSettings::confirm,
    &ConfigSettings::decimals,
    &ConfigSettings::max_procs,
    &ConfigSettings::max_progs,
    &ConfigSettings::no_music,
    &ConfigSettings::max_code,
    &ConfigSettings::ibm_font,
    &ConfigSettings::tab_size,
    &ConfigSettings::auto_indent,
    &ConfigSettings::show_code,
    &ConfigSettings::debug_on,
    &ConfigSettings::print_errors,
    &ConfigSettings::do_chains,
    &ConfigSettings::caption,
    &ConfigSettings::active_border,
    &ConfigSettings::inactive_border,
    &ConfigSettings::menu_enable,
    &ConfigSettings::menu_disable,
    &ConfigSettings::menu_hilite,
    &ConfigSettings::erase_color,
    &ConfigSettings::get_color,
    &ConfigSettings::window_style,
    &ConfigSettings::window_style,
    &ConfigSettings::no_color,
    nullptr,
    &ConfigSettings::new_user,
    &ConfigSettings::constants,
    nullptr,
};
// These two rows have nullptr in setting_of_row because an int32_t member pointer cannot address a
// std::string or a uint32_t. apply_line picks them out by number, so the constants must follow
// when rows move.
constexpr int editor_row = 28;
constexpr int window_rectangle_row = 31;

constexpr std::size_t max_line_length = 80;
constexpr std::size_t max_value_length = 79;

// The caller must make sure that offset + 1 lies inside bytes; the table decoder does so with its
// whole-row test.
uint16_t read_u16(std::span<const uint8_t> bytes, std::size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | (bytes[offset + 1] << 8));
}

// The leading integer of a text (blanks, an optional sign, digits), as the C
// library's conversion reads it; 0 when there is none.  Saturates far beyond
// every range the table checks.
int64_t leading_integer(std::string_view text) {
  std::size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  // The increment steps past a plus sign as well as a minus.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    // Once value reaches 2^40, further digits are skipped, so it stays below 2^44 and cannot
    // overflow.
    if (value < (int64_t{1} << 40)) value = value * 10 + (text[i] - '0');
  }
  return negative ? -value : value;
}

std::string upper_trimmed(std::string text) {
  while (!text.empty() && text.back() == ' ') text.pop_back();
  for (char& c : text) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  return text;
}

void apply_line(ConfigSettings& settings, const std::vector<ConfigKeywordRow>& rows, std::string_view line,
                const ConfirmBox& confirm_box) {
  using expr::TokenClass;
  expr::Tokenizer tokenizer;
  tokenizer.set_source(line);

  const expr::Token& first = tokenizer.next_token();
  if (first.kind == TokenClass::EndOfText) return;
  // Copied before the next token is read, so that nothing depends on the returned reference
  // staying valid.
  const std::string keyword = upper_trimmed(first.text);

  const expr::Token* value_token = &tokenizer.next_token();
  if (value_token->kind == TokenClass::Relational && value_token->value == expr::relational::equal) {
    value_token = &tokenizer.next_token();
  }
  // Both "FILES" and "FILES =" get here at the end of the text and become "1". That is below the
  // FILES minimum of 10 and brings up the out-of-range box, whereas CONFIRM alone is switched on.
  std::string value = value_token->kind == TokenClass::EndOfText ? "1" : value_token->text;
  if (value.size() > max_value_length) value.resize(max_value_length);

  // Words of up to 3 or of 10 and more characters are passed over without a message.
  if (keyword.size() <= 3 || keyword.size() >= config_keyword_size) return;

  int row_index = -1;
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Compares just the length of the given word, so the blanks that pad the stored keyword do not
    // matter: FILE and FILES both match "FILES    ".
    if (rows[i].keyword.compare(0, keyword.size(), keyword) == 0) {
      row_index = static_cast<int>(i);
      break;
    }
  }
  // Tried after the table, so a table row that matches the same word takes precedence. HOST is
  // enough to select it.
  if (row_index < 0 && std::string_view("HOSTLOCKS").substr(0, keyword.size()) == keyword) {
    settings.host_locks = leading_integer(value) != 0 ? 1 : 0;
    return;
  }
  if (row_index < 0) {
    confirm_box("Unrecognized Word " + keyword + " in Config.dat File");
    return;
  }

  const ConfigKeywordRow& row = rows[row_index];
  // Returning its void result shows the box and leaves apply_line, so the setting keeps its
  // previous value.
  const auto out_of_range = [&] { confirm_box("Config.dat " + keyword + " :" + value + ": out of Range"); };
  // A table given by the caller may have more rows than there are settings; the extra ones are
  // recognized and checked but store nothing.
  int32_t ConfigSettings::*setting = row_index < config_keyword_count ? setting_of_row[row_index] : nullptr;
  switch (row.kind) {
    case config_kind::unsigned_range: {
      // Compared unsigned: a negative number is out of range.
      const int64_t number = leading_integer(value);
      if (number < 0 || number < row.minimum || number > row.maximum) return out_of_range();
      if (setting) settings.*setting = static_cast<int32_t>(number);
      break;
    }
    case config_kind::signed_range: {
      const int64_t number = leading_integer(value);
      // The stored 16 bits are taken as signed here, so 0xFFFF means -1. Limits above 32767
      // therefore need unsigned_range: the 52000 of MAXCODE would turn into -13536.
      const auto minimum = static_cast<int16_t>(row.minimum);
      const auto maximum = static_cast<int16_t>(row.maximum);
      if (number < minimum || number > maximum) return out_of_range();
      if (setting) settings.*setting = static_cast<int32_t>(number);
      break;
    }
    // The value is not looked at: "BORDER = 0" stores 1 too. BORDER and WTYPE share a setting, so
    // the later line wins.
    case config_kind::switch_on:
      if (setting) settings.*setting = 1;
      break;
    case config_kind::long_number: {
      // Keeps the low 32 bits, so a rectangle whose top byte is 128 or more still fits.
      const auto number = static_cast<uint32_t>(leading_integer(value));
      if (row_index == window_rectangle_row) {
        settings.window_rectangle = number;
      } else if (setting) {
        settings.*setting = static_cast<int32_t>(number);
      }
      break;
    }
    case config_kind::text:
      // A text longer than the row's maximum is dropped without a message, and the earlier one
      // stays.
      if (row_index == editor_row && value.size() <= row.maximum) settings.editor = value;
      break;
    default: break;
  }
}

}  // namespace

std::span<const uint8_t> config_keyword_resource() {
  return resource_image;
}

std::vector<ConfigKeywordRow> decode_config_keyword_table(std::span<const uint8_t> bytes) {
  std::vector<ConfigKeywordRow> rows;
  // An incomplete row at the end of the data is ignored, which keeps the reads below inside bytes.
  for (std::size_t base = 0; base + config_row_size <= bytes.size(); base += config_row_size) {
    if (bytes[base] == 0) break;
    const char* text = reinterpret_cast<const char*>(bytes.data() + base);
    ConfigKeywordRow row;
    // The length limit matters for a table whose keyword fills all 10 bytes without a NUL.
    row.keyword.assign(text, strnlen(text, config_keyword_size));
    row.kind = read_u16(bytes, base + 10);
    row.minimum = read_u16(bytes, base + 12);
    row.maximum = read_u16(bytes, base + 14);
    rows.push_back(std::move(row));
  }
  return rows;
}

bool host_locks_wanted(const ConfigSettings& settings, const char* environment_value) {
  if (environment_value && environment_value[0]) {
    const std::string v = upper_trimmed(environment_value);
    if (v == "1" || v == "ON" || v == "YES") return true;
    if (v == "0" || v == "OFF" || v == "NO") return false;
  }
  // Also reached when the environment value is empty or is none of the six words, so a misspelt
  // one leaves the decision to the settings.
  return settings.host_locks != 0;
}

namespace {
ConfigSettings g_config;  // read once per process, before the first run
}  // namespace

ConfigSettings& config() {
  return g_config;
}

void apply_config_text(ConfigSettings& settings, std::string_view file_contents,
                       const ConfirmBox& confirm_box) {
  apply_config_text(settings, config_keyword_resource(), file_contents, confirm_box);
}

void apply_config_text(ConfigSettings& settings, std::span<const uint8_t> keyword_table,
                       std::string_view file_contents, const ConfirmBox& confirm_box) {
  const std::vector<ConfigKeywordRow> rows = decode_config_keyword_table(keyword_table);
  // Without rows not even HOSTLOCKS is applied, and no box appears.
  if (rows.empty()) return;
  while (!file_contents.empty()) {
    const std::size_t end = file_contents.find('\n');
    // Without a newline, end is npos and the rest of the text is the last line. Each pass removes
    // at least one character, so the loop ends.
    std::string_view line = file_contents.substr(0, end);
    file_contents.remove_prefix(end == std::string_view::npos ? file_contents.size() : end + 1);
    // Characters beyond the line buffer are dropped; CR ends the tokens.
    if (line.size() > max_line_length) line = line.substr(0, max_line_length);
    apply_line(settings, rows, line, confirm_box);
  }
}

}  // namespace kor::host
