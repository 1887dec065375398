// settings.json on disk: where it lives, loading it and saving it.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <set>
#include <string>

#include "core/settings.hpp"
#include "fakes/fake_shell.hpp"
#include "settings_printing.hpp"

namespace petalune {
namespace {

namespace fs = std::filesystem;

std::string read_bytes(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

class SettingsFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::random_device random;
    root_ = fs::temp_directory_path() /
            ("petalune-settings-test-" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(root_);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(root_, ignored);
  }

  // Where settings_path puts the file for a configuration folder inside root_.
  fs::path file_in(const fs::path& config) const {
    return config / "com.petalune" / "settings.json";
  }

  fs::path root_;
};

TEST_F(SettingsFileTest, PathIsInTheApplicationsFolderAndTouchesNothing) {
  testing::FakeShell shell;
  shell.config = root_ / "Application Support";
  EXPECT_EQ(settings_path(shell), root_ / "Application Support" / "com.petalune" / "settings.json");
  EXPECT_FALSE(fs::exists(root_ / "Application Support"));

  shell.config = std::nullopt;
  EXPECT_EQ(settings_path(shell), std::nullopt);
}

TEST_F(SettingsFileTest, LoadGivesTheDefaultsWithoutAPathOrAFile) {
  EXPECT_EQ(load_settings(std::nullopt), AppSettings{});

  const fs::path path = file_in(root_ / "support");
  EXPECT_EQ(load_settings(path), AppSettings{});
  // Loading never creates the folder or the file; only the first change does.
  EXPECT_FALSE(fs::exists(root_ / "support"));
}

TEST_F(SettingsFileTest, LoadGivesTheDefaultsWhenTheFileCannotBeRead) {
  const fs::path path = root_ / "settings.json";
  fs::create_directory(path);  // a folder where the file should be
  EXPECT_EQ(load_settings(path), AppSettings{});
}

TEST_F(SettingsFileTest, LoadReadsTheStoredChoicesAndNeverRewritesTheFile) {
  const fs::path path = root_ / "settings.json";
  const std::string by_hand = "{\"night\": true, \"mode\": \"MAGIC\", \"focus\": \"play\"}\n\n";
  write_bytes(path, by_hand);

  EXPECT_EQ(load_settings(path), (AppSettings{true, "aruvel", "play"}));
  EXPECT_EQ(read_bytes(path), by_hand);

  write_bytes(path, "[true, \"spark\", \"quiet\"]");
  EXPECT_EQ(load_settings(path), (AppSettings{true, "spark", "quiet"}));
}

TEST_F(SettingsFileTest, SaveCreatesTheFoldersAndWritesTheFiveLines) {
  const fs::path path = file_in(root_ / "a" / "b");
  save_settings(path, AppSettings{});
  EXPECT_EQ(read_bytes(path), format_settings(AppSettings{}));
  EXPECT_EQ(fs::file_size(path), 61u);

  const AppSettings changed{true, "veridelle", "quiet"};
  save_settings(path, changed);
  EXPECT_EQ(load_settings(path), changed);
  EXPECT_EQ(read_bytes(path), format_settings(changed));
}

TEST_F(SettingsFileTest, SaveReplacesTheFileInsteadOfRewritingItInPlace) {
  const fs::path path = root_ / "settings.json";
  const std::string old_text =
      std::string(500, ' ') + "{\"night\": true, \"mode\": \"spark\", \"focus\": \"play\"}";
  write_bytes(path, old_text);
  // A second name for the old file: were it truncated and rewritten (what a
  // crash mid-save turns into an empty file), this name would see it.
  const fs::path old_name = root_ / "old-file";
  fs::create_hard_link(path, old_name);

  save_settings(path, AppSettings{});

  EXPECT_EQ(read_bytes(path), format_settings(AppSettings{}));
  EXPECT_EQ(read_bytes(old_name), old_text);
  // The temporary file went into the rename: nothing else is left behind.
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(root_))
    names.insert(entry.path().filename().string());
  EXPECT_EQ(names, (std::set<std::string>{"settings.json", "old-file"}));
}

TEST_F(SettingsFileTest, SaveWithoutAPathWritesNothing) {
  const fs::path previous = fs::current_path();
  fs::current_path(root_);
  save_settings(std::nullopt, AppSettings{true, "magic", "play"});
  fs::current_path(previous);
  EXPECT_TRUE(fs::is_empty(root_));
}

}  // namespace
}  // namespace petalune
