// The profile file WIN.INI: sections in brackets, "key=value" lines below
// them.  Section and key names compare without regard to case; blanks around
// names and values are dropped; lines starting with ";" are comments.  The
// first entry of a key in the first section of that name wins.
//
// Where WIN.INI lies is the host's business: it installs a locator (the
// system-file search) with set_profile_locator.  Without a locator, or when
// it finds nothing, every lookup gives its default.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace kor::win {

using ProfileLocator = std::function<std::optional<std::string>()>;
void set_profile_locator(ProfileLocator locator);

// The value of key in section of WIN.INI, or the default.  The file is read
// at each call (a program may change it while it runs).
std::string get_profile_string(std::string_view section, std::string_view key, std::string_view fallback);

// The same lookup in a profile text.
std::optional<std::string> profile_value(std::string_view text, std::string_view section,
                                         std::string_view key);

// Every "key=value" entry of a section of WIN.INI, in file order.
std::vector<std::pair<std::string, std::string>> get_profile_section(std::string_view section);

}  // namespace kor::win
