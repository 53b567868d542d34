// korc: compiles a source file (.PRG) into a program file (.KVP).
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "compiler/compiler.h"

namespace {

// The size comparison must come first: std::equal is given no end for b and would read past a
// shorter one. The casts to unsigned char keep toupper defined for negative char values.
bool same_ignoring_case(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
         });
}

// A file of the directory by its name in any case.
std::optional<std::filesystem::path> find_ignoring_case(const std::filesystem::path& dir,
                                                        const std::string& name) {
  // With the error code, a directory that cannot be opened yields an empty iteration and so no
  // result. If several names differ only in case, the first one the directory lists is taken.
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir.empty() ? "." : dir, ec))
    if (e.is_regular_file(ec) && same_ignoring_case(e.path().filename().string(), name)) return e.path();
  return std::nullopt;
}

}  // namespace

// Compiles the source to an image in memory and then writes it out. Returns 0 on success, 64 when
// no source is named and 1 when reading, compiling or writing fails.
int main(int argc, char** argv) {
  std::string input, output;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "-o" && i + 1 < argc)
      output = argv[++i];
    else if (a == "--help") {
      std::cout << "usage: korc [-o OUT.KVP] FILE.PRG\n";
      return 0;
    } else
      input = a;
  }
  if (input.empty()) {
    std::cerr << "usage: korc [-o OUT.KVP] FILE.PRG\n";
    return 64;
  }
  std::filesystem::path in_path(input);
  if (!in_path.has_extension()) in_path += ".prg";
  std::ifstream in(in_path, std::ios::binary);
  if (!in) {
    // The source may be spelled in another case.
    std::filesystem::path dir = in_path.parent_path().empty() ? "." : in_path.parent_path();
    std::error_code ec;
    for (const auto& e : std::filesystem::directory_iterator(dir, ec)) {
      std::string a = e.path().filename().string(), b = in_path.filename().string();
      if (a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
            return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
          })) {
        // Taking the path as found on disk matters below: the output name and the directory for
        // procedure and layout files derive from it. Given "menu" and a file Menu.PRG, the output
        // becomes Menu.kvp while messages say MENU.PRG.
        in_path = e.path();
        break;
      }
    }
    // A successful open clears the failure left by the first attempt, so the test of in below
    // covers both tries.
    in.open(in_path, std::ios::binary);
  }
  std::string stem = in_path.stem().string();
  std::string shown = stem;
  for (char& c : shown) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  if (!in) {
    std::cerr << shown << ".PRG(0): cannot open the source file\n";
    return 1;
  }
  std::stringstream text;
  text << in.rdbuf();
  if (output.empty()) output = (in_path.parent_path() / (stem + ".kvp")).string();
  try {
    // Procedure files are looked for beside the source, in any case; a name
    // with a directory is taken from that directory.
    const std::filesystem::path source_dir = in_path.parent_path();
    auto read_procedure_file = [&](const std::string& name) -> std::optional<std::string> {
      std::string n = name;
      for (char& c : n)
        if (c == '\\') c = '/';
      std::filesystem::path rel(n);
      // Absolute paths and names with a colon, such as a drive letter, are refused; the rest are
      // resolved from the source's directory.
      if (rel.is_absolute() || n.find(':') != std::string::npos) return std::nullopt;
      // Just the last part of the name is matched without regard to case; directories in it must
      // be spelled as the file system expects. LIB\UTIL.PRG is looked for as UTIL.PRG in LIB.
      auto found = find_ignoring_case(source_dir / rel.parent_path(), rel.filename().string());
      if (!found) return std::nullopt;
      std::ifstream f(*found, std::ios::binary);
      if (!f) return std::nullopt;
      std::stringstream t;
      t << f.rdbuf();
      return t.str();
    };
    // Report and label layouts likewise.
    auto read_layout = [&](const std::string& name) -> std::optional<std::vector<uint8_t>> {
      std::string n = name;
      for (char& c : n)
        if (c == '\\') c = '/';
      std::filesystem::path rel(n);
      if (rel.is_absolute() || n.find(':') != std::string::npos) return std::nullopt;
      // An empty result makes find_form report the form as not found, at the line of the statement
      // that names it.
      auto found = find_ignoring_case(source_dir / rel.parent_path(), rel.filename().string());
      if (!found) return std::nullopt;
      std::ifstream f(*found, std::ios::binary);
      if (!f) return std::nullopt;
      return std::vector<uint8_t>((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    };
    // The image is complete before the output is opened with trunc, so a compile error leaves an
    // existing program file as it was.
    std::vector<uint8_t> image =
        kor::compiler::compile_program(text.str(), shown, read_procedure_file, read_layout);
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
    // This also catches a failed open, because writing to a stream in the failed state does
    // nothing and keeps that state.
    if (!out) {
      std::cerr << shown << ".PRG(0): cannot write " << output << "\n";
      return 1;
    }
  } catch (const kor::compiler::CompileError& e) {
    std::string file = shown + ".PRG";
    if (!e.file.empty()) {
      file = e.file;
      for (char& c : file) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    std::cerr << file << "(" << e.line << "): " << e.what() << "\n";
    return 1;
  } catch (const std::exception& e) {
    // Other exceptions carry no source line, so 0 is shown in its place.
    std::cerr << shown << ".PRG(0): " << e.what() << "\n";
    return 1;
  }
  return 0;
}
