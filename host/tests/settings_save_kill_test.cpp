// A save killed with SIGKILL at each of its steps leaves settings.json valid,
// with either the old choices or the new ones. strace finds the steps (every
// write, flush, cut and rename that touches the file) and then kills the
// saving process on entering each one in turn, before the step happens.
// strace is Linux's; elsewhere the file is empty.
#if defined(__linux__)
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "core/settings.hpp"
#include "settings_printing.hpp"
#include "support/temp_folder.hpp"

namespace petalune {
namespace {

namespace fs = std::filesystem;
using testing::read_file;
using testing::TempFolder;
using testing::write_file;

// The calls that change a file or its name; a kill before any other call
// finds the file as the last of these left it.
constexpr const char* kSteps =
    "write,pwrite64,pwritev,pwritev2,fsync,fdatasync,ftruncate,rename,renameat,renameat2";

struct Step {
  std::string call;
  // Which call of that name, counted from 1 over the whole process, as
  // strace counts them for `when=`.
  int number = 0;
  std::string line;
};

struct Outcome {
  bool killed = false;
  int exit_code = -1;
};

// Runs the save tool under strace with extra_options; as root, the tool runs
// as nobody, whom a folder's permissions do stop.
Outcome run_save(const fs::path& path, const AppSettings& settings,
                 const std::vector<std::string>& extra_options) {
  std::vector<std::string> arguments{"strace", "-qq"};
  if (::geteuid() == 0) {
    arguments.insert(arguments.end(), {"-u", "nobody"});
  }
  arguments.insert(arguments.end(), extra_options.begin(), extra_options.end());
  arguments.insert(arguments.end(),
                   {PETALUNE_SAVE_SETTINGS_TOOL, path.string(), settings.night ? "true" : "false",
                    settings.mode, settings.focus});
  std::vector<char*> argv;
  for (std::string& argument : arguments)
    argv.push_back(argument.data());
  argv.push_back(nullptr);
  // LeakSanitizer refuses to run under a tracer and would end the tool with
  // status 1 in the sanitizer builds; a process killed mid-save leaks anyway.
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!std::string_view(*entry).starts_with("ASAN_OPTIONS="))
      variables.emplace_back(*entry);
  }
  const char* asan = std::getenv("ASAN_OPTIONS");
  variables.push_back(std::string("ASAN_OPTIONS=") + (asan != nullptr ? asan : "") +
                      ":detect_leaks=0");
  std::vector<char*> envp;
  for (std::string& variable : variables)
    envp.push_back(variable.data());
  envp.push_back(nullptr);

  const pid_t pid = ::fork();
  if (pid == 0) {
    const int quiet = ::open("/dev/null", O_WRONLY);
    ::dup2(quiet, STDOUT_FILENO);
    ::dup2(quiet, STDERR_FILENO);
    ::execvpe("strace", argv.data(), envp.data());
    ::_exit(127);
  }
  int status = 0;
  Outcome outcome;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid)
    return outcome;
  // strace ends the way its tracee ended, killed by the same signal.
  outcome.killed = WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
  outcome.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return outcome;
}

// The steps of a save that touch something in folder, from a log that
// `strace -y` wrote (descriptors shown with their paths).
std::vector<Step> steps_touching(const fs::path& log, const fs::path& folder) {
  std::vector<Step> steps;
  std::map<std::string, int> seen;
  std::ifstream in(log);
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t open = line.find('(');
    if (open == std::string::npos)
      continue;
    const std::string call = line.substr(0, open);
    const int number = ++seen[call];
    // The first two arguments: a descriptor and its path, a path, or, for
    // the *at calls, a folder's descriptor and a path. A write's text
    // (a report naming the file, say) comes later and does not count.
    std::string head = line.substr(open + 1);
    std::size_t cut = head.find(", ");
    if (cut != std::string::npos)
      cut = head.find(", ", cut + 2);
    head = head.substr(0, cut);
    if (head.find(folder.string()) != std::string::npos)
      steps.push_back(Step{call, number, line});
  }
  return steps;
}

std::string describe(const std::optional<std::string>& text) {
  if (!text)
    return "no file";
  std::ostringstream out;
  for (const char c : *text) {
    if (c == '\0')
      out << "\\0";
    else
      out << c;
  }
  return out.str();
}

struct Case {
  const char* what;
  std::string old_text;
  AppSettings saved;
  // A folder the saving user may not write: the file is written in place.
  bool read_only_folder;
};

TEST(SettingsSaveKill, AKillAtAnyStepOfASaveLeavesTheOldChoicesOrTheNew) {
  const AppSettings kLong{false, "veridelle", "normal"};
  const AppSettings kShort{true, "magic", "play"};
  const std::string kHandEdited =
      "{\n  \"focus\": \"quiet\",\n  \"mode\": \"spark\",\n  \"night\": "
      "true,\n  \"comment\": \"kept by hand\"\n}\n\n\n";
  const Case cases[] = {
      {"in place, the text shrinks", format_settings(kLong), kShort, true},
      {"in place, the text grows", format_settings(kShort), kLong, true},
      {"in place, over a longer file edited by hand", kHandEdited, kLong, true},
      {"in place, the same length", format_settings(AppSettings{false, "spark", "quiet"}),
       AppSettings{false, "magic", "quiet"}, true},
      {"through a temporary file", format_settings(kLong), kShort, false},
  };

  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempFolder root;
    const fs::path folder = root.path() / "com.petalune";
    const fs::path path = folder / "settings.json";
    const std::optional<AppSettings> old_settings = parse_settings_strictly(c.old_text);
    ASSERT_TRUE(old_settings);
    ASSERT_NE(*old_settings, c.saved);

    const auto reset = [&] {
      fs::permissions(folder, fs::perms::all);
      for (const fs::directory_entry& entry : fs::directory_iterator(folder))
        fs::remove(entry.path());
      write_file(path, c.old_text);
      // The file may be written by the saving user; the folder perhaps not.
      fs::permissions(path, fs::perms::all & ~(fs::perms::owner_exec | fs::perms::group_exec |
                                               fs::perms::others_exec));
      fs::permissions(folder, c.read_only_folder
                                  ? fs::perms::all & ~fs::perms::group_write &
                                        ~fs::perms::others_write & ~fs::perms::owner_write
                                  : fs::perms::all);
    };
    fs::create_directories(folder);
    fs::permissions(root.path(),
                    fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
    reset();

    // One whole save, traced, to learn its steps.
    const fs::path log = root.path() / "steps.log";
    const Outcome whole =
        run_save(path, c.saved, {"-y", "-e", std::string("trace=") + kSteps, "-o", log.string()});
    ASSERT_EQ(whole.exit_code, 0) << "strace or the save tool did not run (is strace installed? "
                                     "scripts/setup.sh test installs it)";
    ASSERT_EQ(parse_settings_strictly(read_file(path).value_or("")), c.saved)
        << describe(read_file(path));
    const std::vector<Step> steps = steps_touching(log, folder);
    ASSERT_GE(steps.size(), 2u) << "the save's steps were not seen in the trace";

    for (const Step& step : steps) {
      SCOPED_TRACE("killed on entering " + step.line);
      reset();
      const Outcome outcome =
          run_save(path, c.saved,
                   {"-o", "/dev/null", "-e",
                    "inject=" + step.call + ":signal=KILL:when=" + std::to_string(step.number)});
      EXPECT_TRUE(outcome.killed) << "the save ran to its end";
      const std::optional<std::string> text = read_file(path);
      const std::optional<AppSettings> found = parse_settings_strictly(text.value_or(""));
      EXPECT_TRUE(found == old_settings || found == c.saved)
          << "the file holds neither the old choices nor the new: " << describe(text);
    }
    fs::permissions(folder, fs::perms::all);
  }
}

}  // namespace
}  // namespace petalune
#endif
