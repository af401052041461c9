// kivo --help and kivo --version: only the whole command line asks for them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "kivo/slideshow.h"
#include "kivo/version.h"
#include "support/door_test.h"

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

// The help ends by naming a manual page that is there: the installed one
// (by name where man finds it on its own, by path under another prefix),
// else the build tree's, else none is claimed.
class ManualPointerTest : public DoorTest {
 protected:
  std::string Made(const std::string& relative) {
    const std::filesystem::path path = dir() / relative;
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << ".TH KIVO 1\n";
    return path.string();
  }
};

TEST_F(ManualPointerTest, NamesThePageBesideTheDoor) {
  const std::string root = dir().string();
  Made("prefix/bin/kivo");
  Made("build/kivo");
  EXPECT_EQ(kivo::ManualPointer(root + "/prefix/bin/kivo"),
            "See kivo(1), installed with the door by cmake --install.\n");
  Made("prefix/share/man/man1/kivo.1.gz");
  EXPECT_EQ(kivo::ManualPointer(root + "/prefix/bin/kivo"),
            "See kivo(1): man " + root + "/prefix/share/man/man1/kivo.1.gz\n");
  // The build tree: the door and man/kivo.1 in one directory.
  EXPECT_EQ(kivo::ManualPointer(root + "/build/kivo"),
            "See kivo(1), installed with the door by cmake --install.\n");
  Made("build/man/kivo.1");
  EXPECT_EQ(kivo::ManualPointer(root + "/build/kivo"),
            "See kivo(1): man " + root + "/build/man/kivo.1\n");
}

}  // namespace
}  // namespace door::test
