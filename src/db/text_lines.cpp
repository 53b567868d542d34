#include "db/text_lines.h"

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

std::string item(std::string_view s) {
  return std::string(s.substr(0, kTextItemLimit));
}

}  // namespace

std::string sdf_line(const std::vector<TextField>& fields) {
  std::string line;
  for (const TextField& f : fields) line += f.text;
  return line + "\r\n";
}

std::string delimited_line(const std::vector<TextField>& fields, char delimiter) {
  std::string line;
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

std::vector<std::string> split_text_lines(std::string_view data, int tab_size) {
  std::vector<std::string> lines;
  std::string cur;
  bool open = false;  // bytes seen since the last line end
  const size_t tab = tab_size > 0 ? static_cast<size_t>(tab_size) : 1;
  for (char c : data) {
    if (c == '\x1a') break;
    if (c == '\n') continue;
    if (c == '\r') {
      lines.push_back(std::move(cur));
      cur.clear();
      open = false;
      continue;
    }
    open = true;
    if (c == '\t') {
      size_t to = (cur.size() / tab + 1) * tab;
      while (cur.size() < to && cur.size() < kTextLineLimit) cur += ' ';
    } else if (cur.size() < kTextLineLimit) {
      cur += c;
    }
  }
  if (open) lines.push_back(std::move(cur));
  return lines;
}

std::vector<std::string> sdf_items(std::string_view line, const std::vector<int>& widths) {
  std::vector<std::string> items;
  if (line.size() < 2) return items;
  size_t at = 0;
  for (int w : widths) {
    if (at >= line.size()) break;
    items.push_back(item(line.substr(at, static_cast<size_t>(w > 0 ? w : 0))));
    at += static_cast<size_t>(w > 0 ? w : 0);
  }
  return items;
}

std::vector<std::string> delimited_items(std::string_view line, size_t fields, char with) {
  std::vector<std::string> items;
  if (line.size() < 2) return items;
  const char separator = with == '"' ? ',' : with;
  size_t at = 0;
  while (items.size() < fields && at < line.size()) {
    char c = line[at];
    if (c == '"' || c == '\'') {
      size_t close = line.find(c, at + 1);
      if (close == std::string_view::npos) close = line.size();
      items.push_back(item(line.substr(at + 1, close - at - 1)));
      at = close + 1;
      if (at < line.size() && line[at] == separator) ++at;
    } else {
      size_t end = line.find(separator, at);
      if (end == std::string_view::npos) end = line.size();
      items.push_back(item(line.substr(at, end - at)));
      at = end + 1;
    }
  }
  return items;
}

}  // namespace kor::db
