/*
 * Looks up values in a text of [section] headers and key=value lines, kept in a host file. An
 * installed locator supplies the path, and the file is read anew for each query, so changes to it
 * show at once. profile_value does the same search on a text already in memory.
 */
#include "win/profile.h"

#include <cctype>

#include "win/file_io.h"

namespace kor::win {

namespace {

// A local static is built at first use, so a locator can be installed even during static
// initialisation.
ProfileLocator& locator() {
  static ProfileLocator l;
  return l;
}

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

bool same_name(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  // The cast matters: std::tolower is undefined for negative char values.
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

// Calls take(key, value) for each entry of the first section of that name;
// take returns true to stop.
template <typename Take>
void scan_section(std::string_view text, std::string_view section, Take take) {
  bool inside = false, seen = false;
  size_t pos = 0;
  section = trimmed(section);
  while (pos <= text.size()) {
    size_t end = text.find('\n', pos);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = trimmed(text.substr(pos, end - pos));
    // Steps past the line break; after the last line pos is size + 1, which ends the loop.
    pos = end + 1;
    if (line.empty() || line.front() == ';') continue;
    if (line.front() == '[') {
      if (inside) return;  // the first section of the name only
      size_t close = line.find(']');
      // "[abc]" has its bracket at 4 and yields the 3 characters from 1; without a closing bracket
      // the rest of the line is the name.
      std::string_view name =
          trimmed(line.substr(1, close == std::string_view::npos ? line.size() - 1 : close - 1));
      inside = !seen && same_name(name, section);
      seen = seen || inside;
      continue;
    }
    if (!inside) continue;
    size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    // Only the first equals sign splits: "a = b = c" gives key "a" and value "b = c".
    if (take(trimmed(line.substr(0, eq)), trimmed(line.substr(eq + 1)))) return;
  }
}

// Nothing when there is no locator, no path or no readable file; callers treat these alike.
std::optional<std::string> profile_text() {
  if (!locator()) return std::nullopt;
  std::optional<std::string> path = locator()();
  if (!path) return std::nullopt;
  std::string text;
  if (read_whole_host_file(*path, text) != 0) return std::nullopt;
  return text;
}

}  // namespace

void set_profile_locator(ProfileLocator l) {
  locator() = std::move(l);
}

// The first matching key wins. A key with nothing after the sign gives an empty string, not
// nullopt, so get_profile_string does not use its fallback for it.
std::optional<std::string> profile_value(std::string_view text, std::string_view section,
                                         std::string_view key) {
  std::optional<std::string> found;
  key = trimmed(key);
  scan_section(text, section, [&](std::string_view k, std::string_view v) {
    if (!same_name(k, key)) return false;
    found = std::string(v);
    return true;
  });
  return found;
}

std::string get_profile_string(std::string_view section, std::string_view key, std::string_view fallback) {
  if (std::optional<std::string> text = profile_text())
    if (std::optional<std::string> v = profile_value(*text, section, key)) return *v;
  return std::string(fallback);
}

// Entries come in file order, with repeated keys kept.
std::vector<std::pair<std::string, std::string>> get_profile_section(std::string_view section) {
  std::vector<std::pair<std::string, std::string>> out;
  if (std::optional<std::string> text = profile_text())
    scan_section(*text, section, [&](std::string_view k, std::string_view v) {
      out.emplace_back(std::string(k), std::string(v));
      return false;
    });
  return out;
}

}  // namespace kor::win
