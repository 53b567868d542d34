// DOS file names on the host file system.
//
// Programs name files the DOS way: an optional drive letter, "\" (or "/")
// between directories, "." and "..", any mix of upper and lower case.  Each
// drive letter is mapped onto a host directory, its root.  By default C: is
// the directory the process was started in and is the current drive, so the
// start directory is "C:\".  The environment variable KOR_DRIVES adds or
// replaces mappings ("D=/some/dir;E=/other"); set_drive() does the same at
// run time.  Every drive has its own current directory, as under DOS.
//
// Lookup is case-insensitive (ASCII letters) at every level of a path; when several host
// entries differ only in case, the one spelled exactly as asked wins, then
// the first in byte order.  ".." never leaves the root of a drive: as under
// DOS, "\.." is the root itself.
//
// Error codes (the DOS function codes, 0 for success):
//   2  file not found          3  path not found (a directory is missing)
//   5  access denied           15 invalid drive (the letter is not mapped)
// rename_file reports with the codes of the DOS C library instead, which the
// RENAME statement maps onto run-time errors:
//   2  file or path not found  13 access denied (also: the new name exists)
//   18 the two names lie on different drives
//
// Everything is lazily initialised from the process's current directory and
// KOR_DRIVES on first use; initialise_drives() starts over (tests use it).
#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kor::win {

inline constexpr int kDosFileNotFound = 2;
inline constexpr int kDosPathNotFound = 3;
inline constexpr int kDosAccessDenied = 5;
inline constexpr int kDosInvalidDrive = 15;
inline constexpr int kCrtAccessDenied = 13;  // rename_file only
inline constexpr int kCrtCrossDrive = 18;    // rename_file only

// Forgets every mapping and current directory: C: becomes start_host_dir and
// the current drive, every current directory becomes the root, and then the
// settings text (the form of KOR_DRIVES) is applied.
void initialise_drives(const std::string& start_host_dir, std::string_view drive_settings);
// The same from the process's current directory and KOR_DRIVES.
void initialise_drives();

// Maps a drive letter onto a host directory (made absolute); an empty
// directory removes the mapping.  The drive's current directory becomes its
// root.  False for a character that is no letter.
bool set_drive(char letter, const std::string& host_dir);
// Applies "D=/dir;E=/other" (";" between entries, blanks around them
// ignored); returns false when an entry is malformed (the others still apply).
bool apply_drive_settings(std::string_view settings);
// The host root of a drive, if it is mapped.
std::optional<std::string> drive_root(char letter);

// The current drive as an upper-case letter.
char current_drive();
// Makes a mapped drive current: 0, or 15 when it is not mapped.
int set_current_drive(char letter);
// The current directory of a drive (0: the current drive) in DOS form with
// drive and trailing "\", e.g. "C:\DATA\"; empty for a drive that is not mapped.
std::string current_directory(char drive = 0);
// The current directory of the current drive when the drives were
// initialised ("C:\" unless KOR_DRIVES says otherwise).
std::string start_directory();
// Changes the current directory of the drive the path names (the current
// drive unless it has a letter) without changing the current drive, as the
// DOS call does: 0, 3 when it is no existing directory, 15 for an unmapped drive.
int change_directory(std::string_view dos_path);
// Changes to the drive the path names and then to its directory (CD).
int change_drive_and_directory(std::string_view dos_path);

// The host path of an existing file or directory.
std::optional<std::string> resolve_existing(std::string_view dos_name);
// The same for a name that must be a file: a directory of that name is none.
std::optional<std::string> resolve_existing_file(std::string_view dos_name);
// The host path under which a file of this name is created (or replaced):
// the directories are looked up case-insensitively; the last component keeps
// an existing entry's spelling, else the spelling of the name.  A missing
// directory stays as spelled, so that creating there fails as it should.
// Empty when the drive is not mapped or the name has no file part.
std::string host_path_for_create(std::string_view dos_name);
// The DOS form ("C:\DATA\CUSTOMER.DBF", upper case) of a host path that lies
// under a mapped drive (the deepest root wins).
std::optional<std::string> to_dos_name(const std::string& host_path);
// The DOS name of an existing host file (or directory) reached through the
// first free drive letter from D: on, which is mapped onto the file's
// directory: "D:PROG.KVP" in the host's spelling.  Nothing when the file does
// not exist or no letter is free.
std::optional<std::string> dos_name_through_new_drive(const std::string& host_path);
// Looks a relative name up under a host directory with the same rules
// (case-insensitive, ".." clamped at that directory); used for the
// run-time system's own directory, which need not lie on any drive.
std::optional<std::string> resolve_under(const std::string& host_dir, std::string_view relative);

// While one is alive, the last component of a name that may be a file is
// looked up by its directory's listing alone instead of a look at its exact
// spelling first, whose failure leads to the listing anyway: the same entry is
// found (the exact spelling when it exists, else the first name in another
// case), with one call fewer for a name that is not there and a few more for
// one that is.  For lookups that mostly find nothing (config.dat).
class ListingLookup {
 public:
  ListingLookup();
  ~ListingLookup();
  ListingLookup(const ListingLookup&) = delete;
  ListingLookup& operator=(const ListingLookup&) = delete;

 private:
  bool saved_;
};

// The program file named by a host path on the command line is remembered by
// dos_name_through_new_drive for its first lookup; this forgets it.
void forget_command_line_file();
// The first lookup of the program file named on the command line opens it
// when it is still there: for that host path (as resolve_existing_file
// returned it) the descriptor goes to the caller, with the size the file had
// when it was named; -1 otherwise.  Taken once.
int take_command_line_file(const std::string& host_path, int64_t& size);
// The host directory of the current drive's current directory, from the
// drive table alone (no lookup).
std::optional<std::string> current_host_directory();

// True for an existing file (not a directory).
bool file_exists(std::string_view dos_name);
// Deletes a file: 0, 2, 3, 5 (a directory counts as access denied) or 15.
int remove_file(std::string_view dos_name);
// Renames a file (it may move between directories of one drive): 0, 2, 13 or 18.
int rename_file(std::string_view old_dos_name, std::string_view new_dos_name);

// DOS wildcard match of one file name: "*" matches the rest of the name part
// or of the extension, "?" one character or the end of its part; a pattern
// without "." matches only names without extension.  Case-insensitive.
bool dos_wildcard_match(std::string_view pattern, std::string_view file_name);
// The files (no directories) that match the last component of the pattern,
// in the directory its other components name; full DOS names with the
// host's spelling of the file name, in byte order.  Empty when the directory
// does not exist.
std::vector<std::string> find_matching(std::string_view dos_pattern);

}  // namespace kor::win
