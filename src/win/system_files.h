// Finding the files the run-time system itself needs (ERR.DAT, config.dat).
//
// A system file is looked for, in this order:
//   1. by its name unchanged (a DOS name, relative to the current directory);
//   2. in the run-time system's own directory: the directory of the running
//      executable, which in a build tree holds the generated ERR.DAT beside
//      korrun and in an installed copy is bin/;
//   3. in the start directory (DOS form, "C:\" by default);
//   4. in the root of the current drive.
// The first existing file (not directory) wins; its host path is remembered.
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace kor::win {

// Where the search looks besides the name itself.
struct SystemFilePlaces {
  std::string runtime_dir;  // host directory of the executable
  std::string start_dir;    // DOS start directory, e.g. "C:\"
  char drive = 'C';         // the current drive
};

// The search alone, without remembering anything: the host path, if found.
std::optional<std::string> find_system_file(std::string_view name, const SystemFilePlaces& places);

// The search with the current places; remembers the host path that worked
// (last_system_file) and returns it.  A missing file returns nothing and
// leaves the remembered path alone; asking the user is the caller's business.
std::optional<std::string> open_system_file(std::string_view name);
// The host path of the last system file found ("" before the first).
const std::string& last_system_file();

// The current places: the runtime directory (from /proc/self/exe unless set),
// the start directory (the drives' start directory unless set) and the current drive.
SystemFilePlaces system_file_places();
// Overrides the run-time system's directory (tests, or a host without
// /proc); an empty text goes back to the executable's directory.
void set_runtime_directory(const std::string& host_dir);
const std::string& runtime_directory();
// Overrides the start directory (DOS form); empty goes back to the drives' one.
void set_start_directory(const std::string& dos_dir);

}  // namespace kor::win
