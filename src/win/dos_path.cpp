// DOS file names on the host file system: drive table, name parsing,
// case-insensitive lookup, and the file operations built on them.
#include "win/dos_path.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "win/environment.h"

namespace kor::win {

namespace fs = std::filesystem;

namespace {

struct DriveTable {
  std::array<std::optional<fs::path>, 26> roots;         // host directory per letter
  std::array<std::vector<std::string>, 26> directories;  // current directory, host spelling
  char current = 'C';                                    // current drive letter
  std::string start;                                     // DOS start directory
  bool ready = false;                                    // initialise_drives has run
};

DriveTable g_drives;

// The file a host path of the command line named (dos_name_through_new_drive):
// the root of its new drive and its host spelling.  The start looks the
// program up under its upper-cased DOS name; when no entry has exactly that
// spelling, the file named is taken without listing the directory.  Used
// once, by the first lookup of that name there, and looked at again then.
struct NamedFile {
  fs::path dir;
  std::string name;
  bool set = false;
  int64_t size = -1;  // when it was named
};
NamedFile g_named_file;
std::string g_named_regular;    // host path of the named file just found (a regular file)
bool g_listing_lookup = false;  // ListingLookup alive

// The named file as its first lookup opened it: host path, descriptor, and
// the size it had when it was named.
struct NamedDescriptor {
  std::string path;
  int fd = -1;
  int64_t size = -1;
};
NamedDescriptor g_named_fd;

void close_named_descriptor() {
  if (g_named_fd.fd >= 0) ::close(g_named_fd.fd);
  g_named_fd = NamedDescriptor{};
}

DriveTable& drives() {
  if (!g_drives.ready) initialise_drives();
  return g_drives;
}

char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool is_letter(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

bool is_separator(char c) {
  return c == '\\' || c == '/';
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (upper(a[i]) != upper(b[i])) return false;
  return true;
}

std::string upper_text(std::string s) {
  for (char& c : s) c = upper(c);
  return s;
}

int drive_index(char letter) {
  return upper(letter) - 'A';
}

fs::path normal_directory(const std::string& dir) {
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(dir), ec);
  if (ec) p = fs::path(dir);
  p = p.lexically_normal();
  if (!p.has_filename() && p != p.root_path()) p = p.parent_path();
  return p;
}

// A DOS name taken apart: the drive and the path components from its root,
// with "." and ".." applied ("..", at the root, stays at the root).
struct DosName {
  char drive = 'C';
  std::vector<std::string> parts;
  bool trailing_separator = false;  // the name ended in "\" or "/"
};

std::optional<DosName> parse(std::string_view name) {
  if (name.empty() || name.find('\0') != std::string_view::npos) return std::nullopt;
  DriveTable& t = drives();
  DosName out;
  out.drive = t.current;
  if (name.size() >= 2 && name[1] == ':' && is_letter(name[0])) {
    out.drive = upper(name[0]);
    name.remove_prefix(2);
  }
  if (!t.roots[drive_index(out.drive)]) return std::nullopt;
  if (name.empty() || !is_separator(name[0])) out.parts = t.directories[drive_index(out.drive)];
  out.trailing_separator = !name.empty() && is_separator(name.back());
  size_t i = 0;
  while (i < name.size()) {
    size_t j = i;
    while (j < name.size() && !is_separator(name[j])) ++j;
    std::string_view part = name.substr(i, j - i);
    if (part == "..") {
      if (!out.parts.empty()) out.parts.pop_back();
    } else if (!part.empty() && part != ".") {
      out.parts.emplace_back(part);
    }
    i = j + 1;
  }
  return out;
}

bool is_host_directory(const fs::path& p) {
  std::error_code ec;
  return fs::is_directory(p, ec);
}

bool host_exists(const fs::path& p) {
  std::error_code ec;
  return fs::exists(p, ec);
}

// Calls f(name, type) for every entry of a host directory but "." and ".."
// (type as d_type: DT_UNKNOWN where the file system does not tell); false
// when it cannot be read.  One open, one read of the entries per 32 KB and
// one close: the lookups of a start (config.dat in two places, the program
// file) list their directories this way.
template <typename F>
bool list_directory(const fs::path& dir, F f) {
  const int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  alignas(8) char buffer[32768];
  bool ok = true;
  for (;;) {
    const long n = ::syscall(SYS_getdents64, fd, buffer, sizeof buffer);
    if (n <= 0) {
      ok = n == 0;
      break;
    }
    for (long at = 0; at < n;) {
      struct Entry {
        uint64_t inode;
        int64_t offset;
        unsigned short length;
        unsigned char type;
        char name[1];
      };
      const auto* e = reinterpret_cast<const Entry*>(buffer + at);
      if (e->length == 0) break;
      at += e->length;
      const std::string_view name(e->name);
      if (name != "." && name != "..") f(name, e->type);
    }
  }
  ::close(fd);
  return ok;
}

// The host spelling of the entry of dir that matches name: the exact
// spelling when it exists, else the first case-insensitive match in byte
// order.  With want_directory only directories count.
std::optional<std::string> find_entry(const fs::path& dir, const std::string& name, bool want_directory) {
  // By the listing alone: the exact spelling is in it when it exists.
  std::optional<std::string> listed;
  bool listed_ok = false;
  if (g_listing_lookup && !want_directory) {
    bool exact_exists = false;
    listed_ok = list_directory(dir, [&](std::string_view entry, unsigned char type) {
      if (exact_exists || !same_ignoring_case(entry, name)) return;
      // A link (or an entry of unknown type) exists when what it leads to does.
      if (entry == name && ((type != DT_LNK && type != DT_UNKNOWN) || host_exists(dir / entry))) {
        exact_exists = true;
        return;
      }
      if (!listed || entry < *listed) listed = std::string(entry);
    });
    if (listed_ok && exact_exists) return name;
  }
  if (!listed_ok) {
    fs::path exact = dir / name;
    if (want_directory ? is_host_directory(exact) : host_exists(exact)) return name;
  }
  if (!want_directory && g_named_file.set && same_ignoring_case(name, g_named_file.name) &&
      dir == g_named_file.dir) {
    g_named_file.set = false;
    const fs::path named = dir / g_named_file.name;
    // Still there: opened for the loader (one call, which also spares
    // resolve_existing_file its own look and the loader its open).  An open
    // that fails for another reason than the file being gone leaves the
    // look to tell.
    close_named_descriptor();
    const int fd = ::open(named.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd >= 0) {
      g_named_fd = NamedDescriptor{named.string(), fd, g_named_file.size};
      g_named_regular = g_named_fd.path;
      return g_named_file.name;
    }
    std::error_code ec;
    if (errno != ENOENT && errno != ENOTDIR && fs::is_regular_file(named, ec)) {
      g_named_regular = named.string();
      return g_named_file.name;
    }
  }
  if (listed_ok) return listed;
  std::optional<std::string> best;
  list_directory(dir, [&](std::string_view entry, unsigned char type) {
    if (!same_ignoring_case(entry, name)) return;
    if (want_directory && type != DT_DIR) {
      // A link or an entry of unknown type: what it leads to decides.
      if ((type != DT_LNK && type != DT_UNKNOWN) || !is_host_directory(dir / entry)) return;
    }
    if (!best || entry < *best) best = std::string(entry);
  });
  return best;
}

// Follows the components from a host directory.  Every component but the
// last must be a directory; the last may be a file when last_may_be_file.
struct Walk {
  fs::path host;                     // the deepest host entry reached
  std::vector<std::string> spelled;  // host spelling of the components matched
  bool complete = false;             // every component was found
};

Walk walk(const fs::path& root, const std::vector<std::string>& parts, bool last_may_be_file) {
  Walk w;
  w.host = root;
  for (size_t i = 0; i < parts.size(); ++i) {
    bool want_dir = !(last_may_be_file && i + 1 == parts.size());
    std::optional<std::string> entry = find_entry(w.host, parts[i], want_dir);
    if (!entry) return w;
    w.host /= *entry;
    w.spelled.push_back(*entry);
  }
  w.complete = true;
  return w;
}

std::vector<std::string> parts_of_relative(std::string_view relative) {
  std::vector<std::string> parts;
  size_t i = 0;
  while (i < relative.size()) {
    size_t j = i;
    while (j < relative.size() && !is_separator(relative[j])) ++j;
    std::string_view part = relative.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.emplace_back(part);
    }
    i = j + 1;
  }
  return parts;
}

std::string dos_form(char drive, const std::vector<std::string>& parts, bool trailing) {
  std::string s{drive, ':', '\\'};
  for (size_t i = 0; i < parts.size(); ++i) {
    s += parts[i];
    if (i + 1 < parts.size() || trailing) s += '\\';
  }
  return s;
}

// Splits a file name into name part and extension at its last ".".
std::pair<std::string_view, std::string_view> split_extension(std::string_view name) {
  size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

bool match_part(std::string_view pattern, std::string_view text) {
  size_t j = 0;
  for (char p : pattern) {
    if (p == '*') return true;
    if (p == '?') {
      if (j < text.size()) ++j;
      continue;
    }
    if (j >= text.size() || upper(p) != upper(text[j])) return false;
    ++j;
  }
  return j == text.size();
}

}  // namespace

void initialise_drives(const std::string& start_host_dir, std::string_view drive_settings) {
  g_drives = DriveTable{};
  g_named_file = NamedFile{};
  g_named_regular.clear();
  close_named_descriptor();
  g_drives.ready = true;
  g_drives.roots[drive_index('C')] = normal_directory(start_host_dir);
  apply_drive_settings(drive_settings);
  g_drives.start = current_directory(0);
}

void initialise_drives() {
  std::error_code ec;
  fs::path cwd = fs::current_path(ec);
  initialise_drives(ec ? std::string("/") : cwd.string(), environment_variable("KOR_DRIVES").value_or(""));
}

bool set_drive(char letter, const std::string& host_dir) {
  if (!is_letter(letter)) return false;
  DriveTable& t = drives();
  int i = drive_index(letter);
  if (host_dir.empty())
    t.roots[i].reset();
  else
    t.roots[i] = normal_directory(host_dir);
  t.directories[i].clear();
  return true;
}

bool apply_drive_settings(std::string_view settings) {
  bool ok = true;
  while (!settings.empty()) {
    size_t end = settings.find(';');
    std::string_view entry = settings.substr(0, end);
    settings = end == std::string_view::npos ? std::string_view{} : settings.substr(end + 1);
    while (!entry.empty() && entry.front() == ' ') entry.remove_prefix(1);
    while (!entry.empty() && entry.back() == ' ') entry.remove_suffix(1);
    if (entry.empty()) continue;
    if (entry.size() < 2 || !is_letter(entry[0]) || entry[1] != '=') {
      ok = false;
      continue;
    }
    std::string_view dir = entry.substr(2);
    while (!dir.empty() && dir.front() == ' ') dir.remove_prefix(1);
    set_drive(entry[0], std::string(dir));
  }
  return ok;
}

std::optional<std::string> drive_root(char letter) {
  if (!is_letter(letter)) return std::nullopt;
  const auto& root = drives().roots[drive_index(letter)];
  if (!root) return std::nullopt;
  return root->string();
}

char current_drive() {
  return drives().current;
}

int set_current_drive(char letter) {
  if (!is_letter(letter) || !drives().roots[drive_index(letter)]) return kDosInvalidDrive;
  g_drives.current = upper(letter);
  return 0;
}

std::string current_directory(char drive) {
  DriveTable& t = drives();
  char d = drive == 0 ? t.current : upper(drive);
  if (!is_letter(d) || !t.roots[drive_index(d)]) return {};
  return upper_text(dos_form(d, t.directories[drive_index(d)], true));
}

std::string start_directory() {
  return drives().start;
}

int change_directory(std::string_view dos_path) {
  if (dos_path.size() >= 2 && dos_path[1] == ':' && is_letter(dos_path[0]) &&
      !drives().roots[drive_index(dos_path[0])])
    return kDosInvalidDrive;
  std::optional<DosName> n = parse(dos_path);
  if (!n) return kDosPathNotFound;
  Walk w = walk(*drives().roots[drive_index(n->drive)], n->parts, false);
  if (!w.complete) return kDosPathNotFound;
  g_drives.directories[drive_index(n->drive)] = w.spelled;
  return 0;
}

int change_drive_and_directory(std::string_view dos_path) {
  if (dos_path.size() >= 2 && dos_path[1] == ':' && is_letter(dos_path[0])) {
    int rc = set_current_drive(dos_path[0]);
    if (rc != 0) return rc;
  }
  return change_directory(dos_path);
}

ListingLookup::ListingLookup() : saved_(g_listing_lookup) {
  g_listing_lookup = true;
}

ListingLookup::~ListingLookup() {
  g_listing_lookup = saved_;
}

void forget_command_line_file() {
  g_named_file = NamedFile{};
  g_named_regular.clear();
  close_named_descriptor();
}

int take_command_line_file(const std::string& host_path, int64_t& size) {
  if (g_named_fd.fd < 0 || g_named_fd.path != host_path) return -1;
  const int fd = g_named_fd.fd;
  size = g_named_fd.size;
  g_named_fd = NamedDescriptor{};
  return fd;
}

std::optional<std::string> current_host_directory() {
  DriveTable& t = drives();
  const auto& root = t.roots[drive_index(t.current)];
  if (!root) return std::nullopt;
  fs::path p = *root;
  for (const std::string& part : t.directories[drive_index(t.current)]) p /= part;
  return p.string();
}

std::optional<std::string> resolve_existing(std::string_view dos_name) {
  std::optional<DosName> n = parse(dos_name);
  if (!n) return std::nullopt;
  Walk w = walk(*drives().roots[drive_index(n->drive)], n->parts, !n->trailing_separator);
  if (!w.complete) return std::nullopt;
  return w.host.string();
}

std::string host_path_for_create(std::string_view dos_name) {
  std::optional<DosName> n = parse(dos_name);
  if (!n || n->parts.empty() || n->trailing_separator) return {};
  std::vector<std::string> dirs(n->parts.begin(), n->parts.end() - 1);
  Walk w = walk(*drives().roots[drive_index(n->drive)], dirs, false);
  fs::path p = w.host;
  for (size_t i = w.spelled.size(); i < dirs.size(); ++i) p /= dirs[i];
  const std::string& last = n->parts.back();
  std::optional<std::string> existing = w.complete ? find_entry(p, last, false) : std::nullopt;
  p /= existing ? *existing : last;
  return p.string();
}

std::optional<std::string> to_dos_name(const std::string& host_path) {
  std::error_code ec;
  fs::path p = fs::absolute(fs::path(host_path), ec);
  if (ec) return std::nullopt;
  p = p.lexically_normal();
  DriveTable& t = drives();
  int best = -1;
  size_t best_depth = 0;
  std::vector<std::string> best_rest;
  for (int i = 0; i < 26; ++i) {
    if (!t.roots[i]) continue;
    const fs::path& root = *t.roots[i];
    auto r = root.begin();
    auto q = p.begin();
    size_t depth = 0;
    for (; r != root.end() && q != p.end() && *r == *q; ++r, ++q) ++depth;
    if (r != root.end()) continue;
    if (best >= 0 && depth <= best_depth) continue;
    best = i;
    best_depth = depth;
    best_rest.clear();
    for (; q != p.end(); ++q)
      if (!q->empty()) best_rest.push_back(q->string());
  }
  if (best < 0) return std::nullopt;
  return upper_text(dos_form(static_cast<char>('A' + best), best_rest, false));
}

std::optional<std::string> resolve_under(const std::string& host_dir, std::string_view relative) {
  if (relative.find('\0') != std::string_view::npos) return std::nullopt;
  bool trailing = !relative.empty() && is_separator(relative.back());
  Walk w = walk(fs::path(host_dir), parts_of_relative(relative), !trailing);
  if (!w.complete) return std::nullopt;
  return w.host.string();
}

std::optional<std::string> dos_name_through_new_drive(const std::string& host_path) {
  std::error_code ec;
  fs::path p(host_path);
  struct stat st;
  if (::stat(p.c_str(), &st) != 0) return std::nullopt;
  fs::path dir = fs::absolute(p, ec).parent_path();
  for (char letter = 'D'; letter <= 'Z'; ++letter) {
    if (drive_root(letter)) continue;
    if (!set_drive(letter, dir.string())) break;
    const std::string file = p.filename().string();
    if (S_ISREG(st.st_mode) && !file.empty() && file != "." && file != "..")
      g_named_file =
          NamedFile{*g_drives.roots[drive_index(letter)], file, true, static_cast<int64_t>(st.st_size)};
    return std::string(1, letter) + ":" + file;
  }
  return std::nullopt;
}

std::optional<std::string> resolve_existing_file(std::string_view dos_name) {
  g_named_regular.clear();
  std::optional<std::string> p = resolve_existing(dos_name);
  if (p && !g_named_regular.empty() && *p == g_named_regular) {
    g_named_regular.clear();  // the start's own stat found a regular file there
    return p;
  }
  if (p && is_host_directory(*p)) return std::nullopt;
  return p;
}

bool file_exists(std::string_view dos_name) {
  std::optional<std::string> p = resolve_existing(dos_name);
  return p && !is_host_directory(*p);
}

int remove_file(std::string_view dos_name) {
  if (dos_name.size() >= 2 && dos_name[1] == ':' && is_letter(dos_name[0]) &&
      !drives().roots[drive_index(dos_name[0])])
    return kDosInvalidDrive;
  std::optional<DosName> n = parse(dos_name);
  if (!n || n->parts.empty() || n->trailing_separator) return kDosFileNotFound;
  std::vector<std::string> dirs(n->parts.begin(), n->parts.end() - 1);
  Walk w = walk(*drives().roots[drive_index(n->drive)], dirs, false);
  if (!w.complete) return kDosPathNotFound;
  std::optional<std::string> entry = find_entry(w.host, n->parts.back(), false);
  if (!entry) return kDosFileNotFound;
  fs::path p = w.host / *entry;
  if (is_host_directory(p)) return kDosAccessDenied;
  std::error_code ec;
  if (!fs::remove(p, ec) || ec)
    return ec == std::errc::no_such_file_or_directory ? kDosFileNotFound : kDosAccessDenied;
  return 0;
}

int rename_file(std::string_view old_dos_name, std::string_view new_dos_name) {
  std::optional<DosName> from = parse(old_dos_name);
  std::optional<DosName> to = parse(new_dos_name);
  if (!from || !to || from->parts.empty() || to->parts.empty()) return kDosFileNotFound;
  if (from->drive != to->drive) return kCrtCrossDrive;
  std::optional<std::string> old_host = resolve_existing(old_dos_name);
  if (!old_host) return kDosFileNotFound;
  std::string new_host = host_path_for_create(new_dos_name);
  if (new_host.empty() || !is_host_directory(fs::path(new_host).parent_path())) return kDosFileNotFound;
  std::error_code ec;
  if (host_exists(new_host) && !fs::equivalent(*old_host, new_host, ec)) return kCrtAccessDenied;
  // A change of case only: the lookup found the old file under the new name.
  if (!ec && host_exists(new_host)) {
    std::string spelled = (fs::path(new_host).parent_path() / to->parts.back()).string();
    new_host = spelled;
  }
  fs::rename(*old_host, new_host, ec);
  if (!ec) return 0;
  if (ec == std::errc::cross_device_link) return kCrtCrossDrive;
  if (ec == std::errc::no_such_file_or_directory) return kDosFileNotFound;
  return kCrtAccessDenied;
}

bool dos_wildcard_match(std::string_view pattern, std::string_view file_name) {
  auto [pattern_name, pattern_ext] = split_extension(pattern);
  auto [name, ext] = split_extension(file_name);
  return match_part(pattern_name, name) && match_part(pattern_ext, ext);
}

std::vector<std::string> find_matching(std::string_view dos_pattern) {
  std::vector<std::string> found;
  std::optional<DosName> n = parse(dos_pattern);
  if (!n || n->parts.empty() || n->trailing_separator) return found;
  std::vector<std::string> dirs(n->parts.begin(), n->parts.end() - 1);
  Walk w = walk(*drives().roots[drive_index(n->drive)], dirs, false);
  if (!w.complete) return found;
  std::error_code ec;
  fs::directory_iterator it(w.host, ec);
  if (ec) return found;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    if (is_host_directory(it->path())) continue;
    std::string entry = it->path().filename().string();
    if (!dos_wildcard_match(n->parts.back(), entry)) continue;
    std::vector<std::string> parts = w.spelled;
    parts.push_back(entry);
    found.push_back(dos_form(n->drive, parts, false));
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace kor::win
