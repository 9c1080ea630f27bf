// fontgen: turns the text pixel-art font designs into the built-in font tables.
//
//   fontgen ENGLISH_TXT HANGUL_TXT OUT_CPP
//
// ENGLISH_TXT holds blocks of
//     char 0xNN
// followed by 8 rows of 8 pixels; HANGUL_TXT holds blocks of
//     cell initial|medial|final SET INDEX NAME
// followed by 16 rows of 16 pixels. A pixel is `X` (set) or `.` (clear).
// Blank lines and lines starting with `#` are ignored between blocks. A
// design file that does not exist counts as empty; cells it does not
// mention stay blank. Any error in a design stops the build with
// file:line: messages, and no output is written.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kEnglishCells = 256;
constexpr int kEnglishCellBytes = 16;
constexpr int kEnglishRows = 8;  // rows 8-15 of every English cell stay blank
constexpr int kHangulCellBytes = 32;
constexpr int kHangulRows = 16;
constexpr int kHangulBytes = 11520;

// The three parts of the Korean table: the jamo of each index, the same in
// every set of the part; index 0 is the blank cell.
struct Part {
  const char* kind;
  int sets;
  int offset;  // byte offset of the part in the table
  std::vector<std::string> jamo;
  int CellsPerSet() const { return static_cast<int>(jamo.size()) + 1; }
};

const std::array<Part, 3> kParts = {{
    {"initial", 8, 0, {"ㄱ", "ㄲ", "ㄴ", "ㄷ", "ㄸ", "ㄹ", "ㅁ", "ㅂ", "ㅃ", "ㅅ",
                       "ㅆ", "ㅇ", "ㅈ", "ㅉ", "ㅊ", "ㅋ", "ㅌ", "ㅍ", "ㅎ"}},
    {"medial", 4, 5120, {"ㅏ", "ㅐ", "ㅑ", "ㅒ", "ㅓ", "ㅔ", "ㅕ", "ㅖ", "ㅗ", "ㅘ", "ㅙ",
                         "ㅚ", "ㅛ", "ㅜ", "ㅝ", "ㅞ", "ㅟ", "ㅠ", "ㅡ", "ㅢ", "ㅣ"}},
    {"final", 4, 7936, {"ㄱ", "ㄲ", "ㄳ", "ㄴ", "ㄵ", "ㄶ", "ㄷ", "ㄹ", "ㄺ", "ㄻ",
                        "ㄼ", "ㄽ", "ㄾ", "ㄿ", "ㅀ", "ㅁ", "ㅂ", "ㅄ", "ㅅ", "ㅆ",
                        "ㅇ", "ㅈ", "ㅊ", "ㅋ", "ㅌ", "ㅍ", "ㅎ"}},
}};

// Reads a design file line by line and collects errors with their place.
class Design {
 public:
  explicit Design(const std::string& path) : path_(path) {
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      lines_.push_back(line);
    }
  }

  // Next header line, skipping blank and comment lines; false at the end.
  bool NextHeader(std::string& line) {
    while (next_ < lines_.size()) {
      const std::string& l = lines_[next_++];
      if (l.empty() || l[0] == '#') continue;
      line = l;
      return true;
    }
    return false;
  }

  // The `count` rows of `width` pixels that follow a header, row by row as
  // bit masks with the leftmost pixel in the highest bit.
  std::vector<unsigned> Rows(int count, int width) {
    std::vector<unsigned> rows;
    for (int r = 0; r < count; ++r) {
      if (next_ >= lines_.size()) {
        Error("expected " + std::to_string(count) + " rows, found " + std::to_string(r) +
              " before the end of the file");
        break;
      }
      const std::string& l = lines_[next_++];
      if (static_cast<int>(l.size()) != width) {
        Error("row has " + std::to_string(l.size()) + " characters, expected " +
              std::to_string(width));
      }
      unsigned bits = 0;
      for (int k = 0; k < width && k < static_cast<int>(l.size()); ++k) {
        bits <<= 1;
        if (l[k] == 'X') {
          bits |= 1;
        } else if (l[k] != '.') {
          Error(std::string("pixel '") + l[k] + "' is neither 'X' nor '.'");
          break;
        }
      }
      rows.push_back(bits);
    }
    return rows;
  }

  // Reports an error at the line read last.
  void Error(const std::string& message) {
    std::cerr << path_ << ':' << next_ << ": " << message << '\n';
    ++errors_;
  }

  int Errors() const { return errors_; }

 private:
  std::string path_;
  std::vector<std::string> lines_;
  std::size_t next_ = 0;
  int errors_ = 0;
};

// Parses a whole word as an integer in `base` (0: C notation, so 0xNN is
// hexadecimal); false if the word is not one.
bool ParseNumber(const std::string& text, int base, int& value) {
  if (text.empty()) return false;
  std::size_t used = 0;
  try {
    value = std::stoi(text, &used, base);
  } catch (const std::exception&) {
    return false;
  }
  return used == text.size();
}

int ReadEnglish(Design& design, std::array<unsigned char, kEnglishCells * kEnglishCellBytes>& english) {
  std::array<bool, kEnglishCells> seen{};
  for (std::string header; design.NextHeader(header);) {
    std::istringstream words(header);
    std::string keyword, code, extra;
    words >> keyword >> code;
    int c = 0;
    if (keyword != "char" || (words >> extra) || !ParseNumber(code, 0, c)) {
      design.Error("expected 'char 0xNN', found '" + header + "'");
      return design.Errors();
    }
    const std::vector<unsigned> rows = design.Rows(kEnglishRows, 8);
    if (c < 0 || c >= kEnglishCells) {
      design.Error("character code " + code + " is out of range 0x00-0xFF");
      continue;
    }
    if (seen[c]) {
      design.Error("character " + code + " is defined twice");
      continue;
    }
    seen[c] = true;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      english[c * kEnglishCellBytes + r] = static_cast<unsigned char>(rows[r]);
    }
  }
  return design.Errors();
}

int ReadHangul(Design& design, std::array<unsigned char, kHangulBytes>& hangul) {
  std::vector<bool> seen(kHangulBytes / kHangulCellBytes);
  for (std::string header; design.NextHeader(header);) {
    std::istringstream words(header);
    std::string keyword, kind, set_text, index_text, name, extra;
    words >> keyword >> kind >> set_text >> index_text >> name;
    int s = 0, i = 0;
    if (keyword != "cell" || name.empty() || (words >> extra) || !ParseNumber(set_text, 10, s) ||
        !ParseNumber(index_text, 10, i)) {
      design.Error("expected 'cell initial|medial|final SET INDEX NAME', found '" + header + "'");
      return design.Errors();
    }
    const std::vector<unsigned> rows = design.Rows(kHangulRows, 16);
    const Part* part = nullptr;
    for (const Part& p : kParts) {
      if (kind == p.kind) part = &p;
    }
    if (part == nullptr) {
      design.Error("unknown part '" + kind + "' (initial, medial or final)");
      continue;
    }
    if (s < 0 || s >= part->sets) {
      design.Error(kind + " set " + set_text + " is out of range 0-" +
                   std::to_string(part->sets - 1));
      continue;
    }
    if (i < 1 || i >= part->CellsPerSet()) {
      design.Error(kind + " index " + index_text + " is out of range 1-" +
                   std::to_string(part->CellsPerSet() - 1) + " (cell 0 stays blank)");
      continue;
    }
    if (name != part->jamo[i - 1]) {
      design.Error(kind + " index " + index_text + " is " + part->jamo[i - 1] + ", not " + name);
      continue;
    }
    const int offset = part->offset + (s * part->CellsPerSet() + i) * kHangulCellBytes;
    if (seen[offset / kHangulCellBytes]) {
      design.Error(kind + " set " + set_text + " index " + index_text + " is defined twice");
      continue;
    }
    seen[offset / kHangulCellBytes] = true;
    for (std::size_t r = 0; r < rows.size(); ++r) {
      hangul[offset + 2 * r] = static_cast<unsigned char>(rows[r] >> 8);
      hangul[offset + 2 * r + 1] = static_cast<unsigned char>(rows[r] & 0xFF);
    }
  }
  return design.Errors();
}

void WriteTable(std::ostream& out, const char* name, const unsigned char* bytes, int size) {
  out << "unsigned char " << name << '[' << size << "] = {\n";
  for (int i = 0; i < size; ++i) {
    char hex[8];
    std::snprintf(hex, sizeof hex, "0x%02X,", bytes[i]);
    out << (i % 16 == 0 ? "    " : " ") << hex << (i % 16 == 15 ? "\n" : "");
  }
  out << "};\n";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: fontgen ENGLISH_TXT HANGUL_TXT OUT_CPP\n";
    return 2;
  }
  std::array<unsigned char, kEnglishCells * kEnglishCellBytes> english{};
  std::array<unsigned char, kHangulBytes> hangul{};
  Design english_design(argv[1]);
  Design hangul_design(argv[2]);
  const int errors = ReadEnglish(english_design, english) + ReadHangul(hangul_design, hangul);
  if (errors != 0) {
    std::cerr << "fontgen: " << errors << " error(s) in the font designs\n";
    return 1;
  }

  std::ofstream out(argv[3]);
  out << "// Generated by fontgen from " << std::filesystem::path(argv[1]).filename().string()
      << " and " << std::filesystem::path(argv[2]).filename().string()
      << ". Edit the designs, not this file.\n"
      << "#include \"han/han.h\"\n\n";
  WriteTable(out, "english", english.data(), static_cast<int>(english.size()));
  out << '\n';
  WriteTable(out, "hangul", hangul.data(), static_cast<int>(hangul.size()));
  out.close();
  if (!out) {
    std::cerr << "fontgen: cannot write " << argv[3] << '\n';
    std::remove(argv[3]);
    return 1;
  }
  return 0;
}
