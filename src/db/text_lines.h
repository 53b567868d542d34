// The SDF and DELIMITED text lines of COPY TO and APPEND FROM: one record's
// field values made into a line, and a text file's bytes made into lines and
// each line into the items that fill the fields of a new record.
//
// Writing (a line ends with "\r\n"):
//   SDF        every field's display text in its full width, nothing between
//   DELIMITED  fields separated by ","; character and date fields without
//              trailing blanks between two delimiter characters (the double
//              quote unless another is given), numeric fields without
//              leading blanks, logical fields as Y or N; WITH BLANK: no
//              delimiters, the fields separated by one blank
// Reading:
//   lines      a line ends at a carriage return; line feeds are dropped; a
//              tab becomes blanks up to the next multiple of the tab size;
//              the byte 0x1A or the end of the data ends the input (a last
//              line without its line end counts); a line is cut at 4383
//              characters (the line buffer holds 4384 bytes)
//   items      a line shorter than 2 characters gives none (a blank record);
//              SDF: each field takes the next width characters (fewer at the
//              end of the line); DELIMITED: the separator is "," or the
//              given character when that is not the double quote; an item
//              starting with a double quote or "'" runs to the same quote
//              (the quotes dropped) and a separator right after it is
//              skipped, any other item runs to the next separator or the end
//              of the line.  Items are cut at 255 characters; a line with
//              fewer items than fields leaves the rest blank.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kor::db {

// One field's value as these formats see it: its type letter (C, N, D, L, M,
// P) and its display text (character fields in their full width, numbers
// right-aligned as stored, dates in the current date format, logical fields
// Y or N, memo and picture fields their markers).
struct TextField {
  char type = 'C';
  std::string text;
};

inline constexpr size_t kTextLineLimit = 4383;
inline constexpr size_t kTextItemLimit = 255;

std::string sdf_line(const std::vector<TextField>& fields);

// delimiter: the character around texts; 0 for WITH BLANK.
std::string delimited_line(const std::vector<TextField>& fields, char delimiter = '"');

std::vector<std::string> split_text_lines(std::string_view data, int tab_size);

// The same lines one at a time from a source of bytes (a file read in
// blocks), so that a text of any size takes one block and one line of
// memory.  read fills the buffer with up to count bytes and returns how many
// it gave (0 at the end of the data, -1 when reading failed).
class TextLineReader {
 public:
  using Source = std::function<int64_t(char* buffer, size_t count)>;
  TextLineReader(Source read, int tab_size);
  // 1 with the next line in line, 0 when the input has ended, -1 when the
  // source failed.
  int next(std::string& line);

 private:
  Source read_;
  size_t tab_;
  std::vector<char> block_;
  size_t at_ = 0, have_ = 0;
  bool ended_ = false;
};

std::vector<std::string> sdf_items(std::string_view line, const std::vector<int>& widths);
// The same items as views into the line (valid while the line is), in the
// first entries of items: their number.
size_t sdf_item_views(std::string_view line, const std::vector<int>& widths,
                      std::vector<std::string_view>& items);
// The same items into the first strings of items (grown when needed, the
// strings reused from line to line): the number of items.
size_t sdf_items(std::string_view line, const std::vector<int>& widths, std::vector<std::string>& items);

// with: the statement's WITH character ('"' when none; ' ' for WITH BLANK).
std::vector<std::string> delimited_items(std::string_view line, size_t fields, char with = '"');
// The same items as views into the line, in the first entries of items:
// their number.
size_t delimited_item_views(std::string_view line, size_t fields, char with,
                            std::vector<std::string_view>& items);

}  // namespace kor::db
