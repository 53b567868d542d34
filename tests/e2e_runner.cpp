// End-to-end cases.  Each tests/e2e/*.test file holds one or more cases:
//
//   === case name
//   --- file NAME          a file placed in the case's directory (a .prg is
//                          compiled; the first .prg is the program run)
//   --- hex-file NAME      the same, written as hexadecimal bytes
//   --- keys               the headless input script (one line)
//   --- args               extra korrun options (one line)
//   --- screen             the expected screen text, exactly
//   --- stderr             lines that must each appear in standard error
//   --- status             the expected exit status (default 0)
//   --- compile-error      korc must fail with a message containing this line
//   --- expect-file NAME   a file the program must leave, exactly
//   --- expect-hex NAME    the same, written as hexadecimal bytes
//   --- expect-text NAME   the same, with CR LF read as LF and trailing line
//                          ends ignored on both sides
//   --- own-runtime        korrun is copied into the case's directory and run
//                          from there, away from the build tree's ERR.DAT
//   --- built-file NAME [AS]  a file the test build made (in the tests' build
//                          directory) copied into the case's directory, under
//                          the name AS when one is given
//
// A section runs to the next line starting with "---" or "===".
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Case {
  std::string name;
  std::vector<std::pair<std::string, std::string>> files;
  std::string keys, args, screen, stderr_lines, compile_error;
  bool has_screen = false, has_compile_error = false, own_runtime = false;
  int status = 0;
  std::vector<std::pair<std::string, std::string>> expect_files;
  std::vector<std::pair<std::string, std::string>> expect_texts;
  std::vector<std::pair<std::string, std::string>> built_files;  // name in the build, name in the case
};

std::string normalised_text(const std::string& s) {
  std::string out;
  for (char c : s)
    if (c != '\r') out += c;
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string read_file(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

std::string trim_eol(std::string s) {
  while (!s.empty() && (s.back() == '\n' || s.back() == '\r')) s.pop_back();
  return s;
}

std::string from_hex(const std::string& hex) {
  std::string out;
  std::istringstream in(hex);
  std::string byte;
  while (in >> byte) out.push_back(static_cast<char>(std::stoi(byte, nullptr, 16)));
  return out;
}

std::vector<Case> parse_cases(const fs::path& file) {
  std::vector<Case> cases;
  std::ifstream in(file, std::ios::binary);
  std::string line, section, arg, alias, body;
  Case* current = nullptr;
  auto flush = [&]() {
    if (!current || section.empty()) return;
    if (section == "file")
      current->files.emplace_back(arg, body);
    else if (section == "hex-file")
      current->files.emplace_back(arg, from_hex(body));
    else if (section == "keys")
      current->keys = trim_eol(body);
    else if (section == "args")
      current->args = trim_eol(body);
    else if (section == "screen") {
      current->screen = body;
      current->has_screen = true;
    } else if (section == "stderr")
      current->stderr_lines = body;
    else if (section == "status")
      current->status = std::stoi(body);
    else if (section == "compile-error") {
      current->compile_error = trim_eol(body);
      current->has_compile_error = true;
    } else if (section == "expect-file")
      current->expect_files.emplace_back(arg, body);
    else if (section == "built-file")
      current->built_files.emplace_back(arg, alias.empty() ? arg : alias);
    else if (section == "own-runtime")
      current->own_runtime = true;
    else if (section == "expect-text")
      current->expect_texts.emplace_back(arg, body);
    else if (section == "expect-hex")
      current->expect_files.emplace_back(arg, from_hex(body));
    section.clear();
    body.clear();
  };
  while (std::getline(in, line)) {
    if (line.rfind("===", 0) == 0) {
      flush();
      cases.emplace_back();
      current = &cases.back();
      current->name = line.substr(3);
      while (!current->name.empty() && current->name.front() == ' ') current->name.erase(0, 1);
      continue;
    }
    if (line.rfind("---", 0) == 0) {
      flush();
      std::istringstream words(line.substr(3));
      alias.clear();
      words >> section >> arg >> alias;
      if (section != "file" && section != "hex-file" && section != "expect-file" && section != "expect-hex" &&
          section != "expect-text" && section != "built-file")
        arg.clear();
      if (section == "built-file") flush();
      continue;
    }
    if (!section.empty()) body += line + "\n";
  }
  flush();
  return cases;
}

int run(const std::string& command) {
  int rc = std::system(command.c_str());
  if (rc == -1) return -1;
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : 128 + WTERMSIG(rc);
}

std::string quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

void run_case(const Case& c, const fs::path& dir) {
  fs::remove_all(dir);
  fs::create_directories(dir);
  std::string first_prg;
  for (const auto& [name, body] : c.files) {
    fs::path p = dir / name;
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << body;
    std::string lower = name;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (lower.size() > 4 && lower.substr(lower.size() - 4) == ".prg" && first_prg.empty()) first_prg = name;
  }
  ASSERT_FALSE(first_prg.empty()) << "case has no .prg file";
  for (const auto& [built, as] : c.built_files)
    fs::copy_file(fs::path(KOR_TESTS_BIN_DIR) / built, dir / as, fs::copy_options::overwrite_existing);
  const std::string bin = KOR_BIN_DIR;
  // Compile every program file of the case.
  for (const auto& [name, body] : c.files) {
    std::string lower = name;
    for (char& ch : lower) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    if (lower.size() <= 4 || lower.substr(lower.size() - 4) != ".prg") continue;
    std::string cmd =
        "cd " + quote(dir.string()) + " && " + quote(bin + "/korc") + " " + quote(name) + " 2> korc.err";
    int rc = run(cmd);
    std::string err = read_file(dir / "korc.err");
    if (c.has_compile_error && name == first_prg) {
      EXPECT_EQ(rc, 1) << err;
      EXPECT_NE(err.find(c.compile_error), std::string::npos) << "korc said: " << err;
      fs::path kvp = dir / (name.substr(0, name.size() - 4) + ".kvp");
      EXPECT_FALSE(fs::exists(kvp)) << "a failed compilation left a program file";
      return;
    }
    ASSERT_EQ(rc, 0) << "korc " << name << ": " << err;
  }
  std::string program = first_prg.substr(0, first_prg.size() - 4) + ".kvp";
  std::string runtime = bin + "/korrun";
  if (c.own_runtime) {
    fs::copy_file(runtime, dir / "korrun", fs::copy_options::overwrite_existing);
    runtime = (dir / "korrun").string();
  }
  // A fixed moment, so that dates printed by the programs (report headings) can be expected.
  std::string cmd = "cd " + quote(dir.string()) + " && KOR_FIXED_TIME='2026-12-24 10:00:00' " +
                    quote(runtime) + " --headless --keys " + quote(c.keys) + " --screen screen.out " +
                    c.args + " " + quote(program) + " > stdout.out 2> stderr.out";
  int rc = run(cmd);
  std::string err = read_file(dir / "stderr.out");
  EXPECT_EQ(rc, c.status) << "stderr: " << err;
  if (c.has_screen) {
    EXPECT_EQ(read_file(dir / "screen.out"), c.screen) << "stderr: " << err;
  }
  std::istringstream want(c.stderr_lines);
  std::string line;
  while (std::getline(want, line)) {
    if (line.empty()) continue;
    EXPECT_NE(err.find(line), std::string::npos) << "missing in stderr: " << line << "\nstderr: " << err;
  }
  for (const auto& [name, body] : c.expect_files) {
    fs::path p = dir / name;
    ASSERT_TRUE(fs::exists(p)) << name << " was not written";
    EXPECT_EQ(read_file(p), body) << "contents of " << name;
  }
  for (const auto& [name, body] : c.expect_texts) {
    fs::path p = dir / name;
    ASSERT_TRUE(fs::exists(p)) << name << " was not written";
    EXPECT_EQ(normalised_text(read_file(p)), normalised_text(body)) << "text of " << name;
  }
}

class E2eCase : public testing::Test {
 public:
  E2eCase(Case c, fs::path dir) : case_(std::move(c)), dir_(std::move(dir)) {}
  void TestBody() override { run_case(case_, dir_); }

 private:
  Case case_;
  fs::path dir_;
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  fs::path root = KOR_E2E_DIR;
  fs::path work = fs::path(KOR_BIN_DIR) / "e2e-work";
  std::vector<fs::path> files;
  for (const auto& entry : fs::directory_iterator(root))
    if (entry.path().extension() == ".test") files.push_back(entry.path());
  std::sort(files.begin(), files.end());
  for (const fs::path& f : files) {
    std::string suite = f.stem().string();
    int n = 0;
    for (Case& c : parse_cases(f)) {
      std::string name = c.name.empty() ? "case" + std::to_string(n) : c.name;
      for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
      fs::path dir = work / suite / (std::to_string(n) + "_" + name);
      ++n;
      testing::RegisterTest(suite.c_str(), name.c_str(), nullptr, nullptr, __FILE__, __LINE__,
                            [c, dir]() -> testing::Test* { return new E2eCase(c, dir); });
    }
  }
  return RUN_ALL_TESTS();
}
