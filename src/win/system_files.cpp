// The search for system files along the run-time system's own directories.
#include "win/system_files.h"

#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "win/dos_path.h"

namespace kor::win {

namespace fs = std::filesystem;

namespace {

std::string g_runtime_dir_override;  // set_runtime_directory, "" for none
std::string g_start_dir_override;    // set_start_directory, "" for none
std::string g_last_found;            // host path of the last file found

bool is_file(const std::string& host_path) {
  std::error_code ec;
  const fs::file_status status = fs::status(host_path, ec);
  return fs::exists(status) && !fs::is_directory(status);
}

std::optional<std::string> existing_file(std::optional<std::string> host_path) {
  if (host_path && is_file(*host_path)) return host_path;
  return std::nullopt;
}

const std::string& executable_directory() {
  static const std::string dir = [] {
    // One readlink, with room for any path.
    std::string exe(256, '\0');
    for (;;) {
      const ssize_t n = ::readlink("/proc/self/exe", exe.data(), exe.size());
      if (n < 0) return std::string();
      if (static_cast<size_t>(n) < exe.size()) {
        exe.resize(static_cast<size_t>(n));
        break;
      }
      exe.resize(exe.size() * 2);
    }
    return fs::path(exe).parent_path().string();
  }();
  return dir;
}

// A DOS directory with drive and trailing backslash in one spelling ("C:\DATA\");
// empty unless it starts with a drive and a directory.
std::string same_directory_form(std::string dir) {
  if (dir.size() < 3 || dir[1] != ':') return {};  // "C:" alone is the drive's current directory
  for (char& ch : dir) {
    if (ch == '/') ch = '\\';
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
  }
  if (dir.back() != '\\') dir += '\\';
  return dir;
}

// The same host directory by its text (both absolute and without "." or
// ".."; another spelling of the same directory only costs a second look).
bool same_host_directory(const std::string& a, const std::optional<std::string>& b) {
  return b && a == *b;
}

}  // namespace

std::optional<std::string> find_system_file(std::string_view name, const SystemFilePlaces& places) {
  if (name.empty()) return std::nullopt;
  if (auto p = existing_file(resolve_existing(name))) return p;
  // The name without drive or leading "\", for the directories below.
  std::string_view base = name;
  if (base.size() >= 2 && base[1] == ':') base.remove_prefix(2);
  while (!base.empty() && (base.front() == '\\' || base.front() == '/')) base.remove_prefix(1);
  // A plain name was looked up in the current directory first; a directory
  // that is that same directory is not searched again.
  const bool plain = base.size() == name.size() && base.find_first_of("\\/") == std::string_view::npos;
  if (!places.runtime_dir.empty() &&
      !(plain && same_host_directory(places.runtime_dir, current_host_directory())))
    if (auto p = existing_file(resolve_under(places.runtime_dir, base))) return p;
  const std::string current = plain ? same_directory_form(current_directory()) : std::string();
  std::string start_form;
  if (!places.start_dir.empty()) {
    std::string in_start = places.start_dir;
    if (in_start.back() != '\\' && in_start.back() != '/' && in_start.back() != ':') in_start += '\\';
    start_form = same_directory_form(in_start);
    if (current.empty() || start_form != current)
      if (auto p = existing_file(resolve_existing(in_start + std::string(base)))) return p;
  }
  std::string in_root{places.drive, ':', '\\'};
  const std::string root_form = same_directory_form(in_root);
  if (!current.empty() && (root_form == current || root_form == start_form)) return std::nullopt;
  return existing_file(resolve_existing(in_root + std::string(base)));
}

std::optional<std::string> open_system_file(std::string_view name) {
  std::optional<std::string> found = find_system_file(name, system_file_places());
  if (found) g_last_found = *found;
  return found;
}

const std::string& last_system_file() {
  return g_last_found;
}

SystemFilePlaces system_file_places() {
  SystemFilePlaces places;
  places.runtime_dir = runtime_directory();
  places.start_dir = g_start_dir_override.empty() ? start_directory() : g_start_dir_override;
  places.drive = current_drive();
  return places;
}

void set_runtime_directory(const std::string& host_dir) {
  g_runtime_dir_override = host_dir;
}

const std::string& runtime_directory() {
  return g_runtime_dir_override.empty() ? executable_directory() : g_runtime_dir_override;
}

void set_start_directory(const std::string& dos_dir) {
  g_start_dir_override = dos_dir;
}

}  // namespace kor::win
