// kivo --help and kivo --version: only the whole command line asks for them.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "kivo/slideshow.h"
#include "kivo/version.h"

namespace door::test {
namespace {

using kivo::HelpOrVersionText;

std::optional<std::string> TextFor(std::vector<std::string> words) {
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  return HelpOrVersionText(static_cast<int>(words.size()), argv.data());
}

TEST(UsageCommandLine, OnlyTheWholeCommandLineAsksForIt) {
  struct Case {
    std::vector<std::string> words;
    bool answered;
  };
  for (const Case& c : std::vector<Case>{
           {{"kivo", "--help"}, true},
           {{"kivo", "--version"}, true},
           {{"kivo"}, false},
           // A call's command line is never taken for a question, and a
           // question never takes a configuration path.
           {{"kivo", "kivo.cfg", "--help"}, false},
           {{"kivo", "--help", "kivo.cfg"}, false},
           {{"kivo", "--version", "LOCAL"}, false},
           {{"kivo", "--VERSION"}, false},
           {{"kivo", "-h"}, false},
           {{"kivo", "kivo.cfg", "/FD"}, false},
           {{"kivo", "--pages"}, false},
           {{"kivo", "--console"}, false},
       }) {
    SCOPED_TRACE(c.words.size() > 1 ? c.words[1] : "(none)");
    EXPECT_EQ(TextFor(c.words).has_value(), c.answered);
  }
}

TEST(UsageCommandLine, VersionIsTheProjectsAndHelpTheCommandLine) {
  EXPECT_EQ(TextFor({"kivo", "--version"}), std::string("kivo ") + kivo::kVersion + "\n");
  const std::string help = TextFor({"kivo", "--help"}).value();
  EXPECT_EQ(help.rfind("usage: kivo <config>", 0), 0u);
  for (const char* word :
       {"/FD", "/S<n>", "/UA", "LOCAL", "%IRQ%", "--pages", "--console", "--version", "kivo(1)"})
    EXPECT_NE(help.find(word), std::string::npos) << word;
  // Fits an 80-column terminal.
  size_t start = 0;
  for (size_t end; (end = help.find('\n', start)) != std::string::npos; start = end + 1)
    EXPECT_LE(end - start, 79u) << help.substr(start, end - start);
}

}  // namespace
}  // namespace door::test
