#pragma once
// A deterministic generator of mailbox-style spool files, for scale tests and
// for the benchmark when the real corpus is absent. Header-only and standard
// library only, so that the standalone helper program can include it too.
#include <array>
#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <string_view>

struct SyntheticSpoolOptions {
  std::uint32_t Articles = 1000;
  std::uint32_t PerFile = 1000;  // articles per spool file; 0 puts all in one file
  std::uint32_t Seed = 1;
  // One body line and the fewest headers that make a message: for tests that
  // need many articles fast. Otherwise articles average about 2 KB, like real
  // Usenet traffic.
  bool Tiny = false;
};

struct SyntheticSpoolResult {
  std::uint32_t Files = 0;
  std::uint64_t Bytes = 0;
};

inline constexpr std::array<std::string_view, 20> SyntheticGroups = {
    "alt.atheism",           "comp.graphics",         "comp.os.ms-windows.misc", "comp.sys.ibm.pc.hardware",
    "comp.sys.mac.hardware", "comp.windows.x",        "misc.forsale",            "rec.autos",
    "rec.motorcycles",       "rec.sport.baseball",    "rec.sport.hockey",        "sci.crypt",
    "sci.electronics",       "sci.med",               "sci.space",               "soc.religion.christian",
    "talk.politics.guns",    "talk.politics.mideast", "talk.politics.misc",      "talk.religion.misc"};

// The user name that some articles are addressed to ("To:"), for PERSONAL.NDX.
inline constexpr std::string_view SyntheticUserName = "Bench User";

namespace synthetic_detail {

// splitmix64: the same sequence on every machine and compiler.
struct Random {
  std::uint64_t state;
  std::uint64_t Next() {
    std::uint64_t z = (state += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
  }
  std::uint32_t Below(std::uint32_t n) { return static_cast<std::uint32_t>(Next() % n); }
};

inline constexpr std::array<std::string_view, 24> Words = {
    "the",    "packet", "reader", "modem",   "disk",   "article", "system", "offline", "mail",  "news",  "spool",  "index",
    "thanks", "anyone", "know",   "problem", "driver", "version", "posted", "network", "board", "reply", "window", "screen"};
inline constexpr std::array<std::string_view, 7> Weekdays = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};

inline void AppendNumber(std::string& out, std::uint64_t n) { out += std::to_string(n); }
inline void AppendTwo(std::string& out, std::uint32_t n) {
  out += static_cast<char>('0' + n / 10 % 10);
  out += static_cast<char>('0' + n % 10);
}

// HH:MM:SS
inline void AppendClock(std::string& out, std::uint32_t hour, std::uint32_t minute, std::uint32_t second) {
  AppendTwo(out, hour);
  out += ':';
  AppendTwo(out, minute);
  out += ':';
  AppendTwo(out, second);
}

inline void AppendBodyLine(std::string& out, Random& rnd) {
  std::uint32_t kind = rnd.Below(100);
  if (kind < 8) {  // empty line between paragraphs
    out += '\n';
    return;
  }
  std::size_t limit = kind == 99 ? 300 : 20 + rnd.Below(58);  // now and then longer than 255
  std::size_t start = out.size();
  if (kind < 20) out += "> ";
  while (out.size() - start < limit) {
    out += Words[rnd.Below(Words.size())];
    out += ' ';
  }
  out.back() = '\n';
}

// One article: separator line, headers, empty line, body, empty line.
inline void AppendArticle(std::string& out, std::uint64_t number, const SyntheticSpoolOptions& options, Random& rnd) {
  std::uint32_t user = rnd.Below(5000);
  std::uint32_t day = 1 + rnd.Below(30);  // April 1993; the 1st was a Thursday
  std::uint32_t hour = rnd.Below(24), minute = rnd.Below(60), second = rnd.Below(60);
  std::string_view weekday = Weekdays[(3 + day - 1) % 7];
  std::string address = "user" + std::to_string(user) + "@host" + std::to_string(user % 97) + ".example.edu";
  std::string_view group = SyntheticGroups[rnd.Below(SyntheticGroups.size())];

  out += "From ";
  out += address;
  out += ' ';
  out += weekday;
  out += " Apr ";
  out += day < 10 ? " " : "";
  AppendNumber(out, day);
  out += ' ';
  AppendClock(out, hour, minute, second);
  out += " 1993\n";

  std::uint32_t body_lines = options.Tiny ? 1 : 4 + rnd.Below(50);
  if (!options.Tiny) out += "Path: bench.example!news.example!not-for-mail\n";
  out += "From: " + address + " (User " + std::to_string(user) + ")\n";
  if (!options.Tiny && rnd.Below(16) == 0) out += "To: " + std::string(SyntheticUserName) + "\n";
  out += "Newsgroups: ";
  out += group;
  if (!options.Tiny && rnd.Below(8) == 0) {
    out += ',';
    out += SyntheticGroups[rnd.Below(SyntheticGroups.size())];
  }
  out += "\nSubject: ";
  if (!options.Tiny && rnd.Below(10) < 4) out += "Re: ";
  out += "Article ";
  AppendNumber(out, number);
  out += "\nDate: ";
  out += weekday;
  out += ", ";
  AppendNumber(out, day);
  out += " Apr 1993 ";
  AppendClock(out, hour, minute, second);
  out += " GMT\n";
  if (!options.Tiny) {
    out += "Organization: Synthetic Spool Works\n";
    out += "Message-ID: <";
    AppendNumber(out, number);
    out += ".bench@host" + std::to_string(user % 97) + ".example.edu>\n";
  }
  out += "Lines: ";
  AppendNumber(out, body_lines);
  out += "\n\n";
  if (options.Tiny) {
    out += "Body of article ";
    AppendNumber(out, number);
    out += '\n';
  } else {
    for (std::uint32_t i = 0; i < body_lines; ++i) AppendBodyLine(out, rnd);
  }
  out += '\n';
}

}  // namespace synthetic_detail

// Writes sp000001.txt, sp000002.txt ... into dir (which must exist).
inline SyntheticSpoolResult WriteSyntheticSpool(const std::string& dir, const SyntheticSpoolOptions& options) {
  synthetic_detail::Random rnd{options.Seed * 0x100000001B3ull + 7};
  std::uint32_t per_file = options.PerFile == 0 ? options.Articles : options.PerFile;
  SyntheticSpoolResult result;
  std::string chunk;
  std::FILE* file = nullptr;
  auto flush = [&] {
    if (file && !chunk.empty() && std::fwrite(chunk.data(), 1, chunk.size(), file) != chunk.size())
      throw std::runtime_error("cannot write synthetic spool in " + dir);
    result.Bytes += chunk.size();
    chunk.clear();
  };
  for (std::uint32_t n = 0; n < options.Articles; ++n) {
    if (n % per_file == 0) {
      flush();
      if (file) std::fclose(file);
      char name[16];
      std::snprintf(name, sizeof name, "sp%06u.txt", ++result.Files);
      file = std::fopen((dir + "/" + name).c_str(), "wb");
      if (!file) throw std::runtime_error("cannot create " + dir + "/" + name);
    }
    synthetic_detail::AppendArticle(chunk, n + 1, options, rnd);
    if (chunk.size() > (1u << 20)) flush();
  }
  flush();
  if (file && std::fclose(file) != 0) throw std::runtime_error("cannot close synthetic spool in " + dir);
  return result;
}
