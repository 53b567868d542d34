/*
 * Field values are joined into SDF or delimited lines, and in the other direction text is split
 * into lines and lines into items. Both line splitters handle line ends and tabs through
 * take_byte, so a text held in memory and one read in blocks split alike; the block reader keeps
 * its place between calls. Items are cut as views into the line, and the string versions copy
 * those views.
 */
#include "db/text_lines.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

namespace kor::db {

namespace {

std::string_view trim_right(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

std::string_view trim_left(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  return s;
}

std::string_view item(std::string_view s) {
  return s.substr(0, kTextItemLimit);
}

// The first byte below ' ' in [from, end), or end: eight bytes at a time.
// A byte below 0x20 sets its top bit in (x - 0x20..) & ~x; a set bit above
// the lowest can be a borrow from it, so only the lowest is taken.
const char* first_control(const char* from, const char* end) {
  // The lowest bit belongs to the first byte only in little-endian order. Elsewhere the byte loop
  // does all the work; here it finishes the last few bytes.
  if constexpr (std::endian::native == std::endian::little) {
    while (end - from >= 8) {
      uint64_t x;
      std::memcpy(&x, from, 8);
      // For 'A' followed by a line feed, 0x41 - 0x20 = 0x21 has no top bit, but 0x0A - 0x20 wraps
      // to 0xEA, so bit 15 is the lowest hit and 15 >> 3 gives byte 1. The ~x rules out bytes from
      // 0x80 up.
      const uint64_t hit = (x - 0x2020202020202020ull) & ~x & 0x8080808080808080ull;
      if (hit) return from + (std::countr_zero(hit) >> 3);
      from += 8;
    }
  }
  while (from < end && static_cast<unsigned char>(*from) >= ' ') ++from;
  return from;
}

}  // namespace

std::string sdf_line(const std::vector<TextField>& fields) {
  std::string line;
  for (const TextField& f : fields) line += f.text;
  return line + "\r\n";
}

std::string delimited_line(const std::vector<TextField>& fields, char delimiter) {
  std::string line;
  // A text "Ann  ", a number "  12" and a logical Y give "Ann",12,Y with the double quote, and Ann
  // 12 Y with delimiter 0.
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0) line += delimiter ? ',' : ' ';
    const TextField& f = fields[i];
    if (f.type == 'N') {
      line += trim_left(f.text);
    } else if (f.type == 'L') {
      line += f.text;
    } else if (delimiter) {
      line += delimiter;
      line += trim_right(f.text);
      line += delimiter;
    } else {
      line += trim_right(f.text);
    }
  }
  return line + "\r\n";
}

namespace {

// One byte of the input: true when it ended the line in cur (a carriage
// return).  A line feed is dropped, a tab expanded, the line cut at the
// limit; the caller stops at 0x1A.
inline bool take_byte(char c, std::string& cur, bool& open, size_t tab) {
  // A line feed leaves open unchanged, so the one after the final carriage return does not start
  // another line.
  if (c == '\n') return false;
  if (c == '\r') {
    open = false;
    return true;
  }
  open = true;
  if (c == '\t') {
    // With a tab size of 8, a line of 3 characters grows to 8 and one of 8 grows to 16. tab must
    // not be zero, so the callers turn sizes below 1 into 1.
    size_t to = (cur.size() / tab + 1) * tab;
    while (cur.size() < to && cur.size() < kTextLineLimit) cur += ' ';
  } else if (cur.size() < kTextLineLimit) {
    cur += c;
  }
  return false;
}

}  // namespace

std::vector<std::string> split_text_lines(std::string_view data, int tab_size) {
  std::vector<std::string> lines;
  std::string cur;
  bool open = false;  // bytes seen since the last line end
  const size_t tab = tab_size > 0 ? static_cast<size_t>(tab_size) : 1;
  for (char c : data) {
    if (c == '\x1a') break;
    if (take_byte(c, cur, open, tab)) {
      lines.push_back(std::move(cur));
      cur.clear();
    }
  }
  if (open) lines.push_back(std::move(cur));
  return lines;
}

TextLineReader::TextLineReader(Source read, int tab_size)
    : read_(std::move(read)), tab_(tab_size > 0 ? static_cast<size_t>(tab_size) : 1), block_(1 << 16) {}

int TextLineReader::next(std::string& line) {
  line.clear();
  bool open = false;
  while (!ended_) {
    // The block is refilled only when used up; line and open outlive the refill, so a line may
    // span blocks.
    if (at_ == have_) {
      int64_t n = read_(block_.data(), block_.size());
      if (n < 0) return -1;
      if (n == 0) {
        ended_ = true;
        break;
      }
      at_ = 0;
      have_ = static_cast<size_t>(n);
    }
    while (at_ < have_) {
      // Plain bytes up to the next control byte go in at once.
      const char* from = block_.data() + at_;
      const char* end = block_.data() + have_;
      const char* to = first_control(from, end);
      if (to > from) {
        // Bytes beyond the limit are consumed but not stored, so the rest of an overlong line does
        // not become a new one.
        size_t room = line.size() < kTextLineLimit ? kTextLineLimit - line.size() : 0;
        line.append(from, std::min(room, static_cast<size_t>(to - from)));
        open = true;
        at_ += static_cast<size_t>(to - from);
        continue;
      }
      char c = *from;
      if (c == '\x1a') {
        ended_ = true;
        break;
      }
      ++at_;
      if (take_byte(c, line, open, tab_)) return 1;
    }
  }
  return open ? 1 : 0;
}

std::vector<std::string> sdf_items(std::string_view line, const std::vector<int>& widths) {
  std::vector<std::string> items;
  size_t n = sdf_items(line, widths, items);
  items.resize(n);
  return items;
}

size_t sdf_item_views(std::string_view line, const std::vector<int>& widths,
                      std::vector<std::string_view>& items) {
  if (line.size() < 2) return 0;
  if (items.size() < widths.size()) items.resize(widths.size());
  const size_t length = line.size();
  size_t at = 0, n = 0;
  for (int w : widths) {
    if (at >= length) break;
    const size_t width = static_cast<size_t>(w > 0 ? w : 0);
    // The item is cut at 255, yet at moves by the full width: after a width of 300 the next field
    // still starts 300 further on. A width of 0 or less gives an empty item, which keeps items in
    // step with fields.
    const size_t take = std::min({width, length - at, kTextItemLimit});
    items[n++] = std::string_view(line.data() + at, take);
    at += width;
  }
  return n;
}

size_t sdf_items(std::string_view line, const std::vector<int>& widths, std::vector<std::string>& items) {
  thread_local std::vector<std::string_view> views;
  const size_t n = sdf_item_views(line, widths, views);
  if (items.size() < n) items.resize(n);
  for (size_t k = 0; k < n; ++k) items[k].assign(views[k]);
  return n;
}

size_t delimited_item_views(std::string_view line, size_t fields, char with,
                            std::vector<std::string_view>& items) {
  if (line.size() < 2) return 0;
  const char separator = with == '"' ? ',' : with;
  size_t at = 0, n = 0;
  auto put = [&](std::string_view piece) {
    if (n == items.size()) items.emplace_back();
    items[n++] = item(piece);
  };
  while (n < fields && at < line.size()) {
    char c = line[at];
    if (c == '"' || c == '\'') {
      // A quote without its partner takes the rest of the line. "Smith, J",12 gives Smith, J and
      // 12, since the comma inside the quotes does not separate.
      size_t close = line.find(c, at + 1);
      if (close == std::string_view::npos) close = line.size();
      put(line.substr(at + 1, close - at - 1));
      at = close + 1;
      if (at < line.size() && line[at] == separator) ++at;
    } else {
      size_t end = line.find(separator, at);
      if (end == std::string_view::npos) end = line.size();
      put(line.substr(at, end - at));
      // An empty item between two separators counts, but a trailing separator adds none: a,,b
      // gives three items and a, gives one.
      at = end + 1;
    }
  }
  return n;
}

std::vector<std::string> delimited_items(std::string_view line, size_t fields, char with) {
  std::vector<std::string_view> views;
  const size_t n = delimited_item_views(line, fields, with, views);
  return std::vector<std::string>(views.begin(), views.begin() + static_cast<std::ptrdiff_t>(n));
}

}  // namespace kor::db
