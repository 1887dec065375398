#include "process/instance_lock.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

namespace petalune::process {
namespace {

namespace fs = std::filesystem;

// The user the tests plant folders for when they stand for someone else.
constexpr unsigned kOtherUid = 65534;

class InstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/petalune-lock-test-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    folder_ = name;
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A fresh set of places under its own folder: a private runtime folder
  // named by the variable, no standard one, a home without a cache folder
  // yet, and a temporary folder open to all as /tmp is.
  LockPlaces fresh_places(const std::string& name) {
    const fs::path root = folder_ / name;
    fs::create_directories(root / "runtime");
    fs::permissions(root / "runtime", fs::perms::owner_all);
    fs::create_directories(root / "home");
    fs::create_directories(root / "tmp");
    fs::permissions(root / "tmp", fs::perms::all | fs::perms::sticky_bit);
    LockPlaces places;
    places.uid = ::getuid();
    places.runtime = (root / "runtime").string();
    places.standard_runtime = root / "run-user";
    places.home_cache = root / "home" / ".cache" / "com.petalune";
    places.tmp = root / "tmp";
    return places;
  }

  static fs::path tmp_fallback(const LockPlaces& places) {
    return places.tmp / ("petalune-" + std::to_string(places.uid));
  }

  fs::path folder_;
};

// chown needs root; elsewhere the rows that need another user's folder are
// left out.
bool give_to_another_user(const fs::path& path) {
  return ::geteuid() == 0 && ::lchown(path.c_str(), kOtherUid, kOtherUid) == 0;
}

std::optional<fs::path> held_folder(const Claim& claim) {
  if (const auto* held = std::get_if<HeldLock>(&claim))
    return held->folder;
  return std::nullopt;
}

unsigned mode_of(const fs::path& path) {
  struct stat info {};
  return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

TEST_F(InstanceLockTest, TheLockGoesToTheFirstPrivateFolderInOrder) {
  struct Case {
    const char* what;
    std::function<void(LockPlaces&)> arrange;
    std::function<fs::path(const LockPlaces&)> expected;
  };
  const Case cases[] = {
      {"the runtime folder the variable names", [](LockPlaces&) {},
       [](const LockPlaces& p) { return fs::path(p.runtime); }},
      {"the same, named with a trailing slash (as macOS names it)",
       [](LockPlaces& p) { p.runtime += "/"; },
       [](const LockPlaces& p) { return fs::path(p.runtime).parent_path(); }},
      {"no variable: the standard runtime folder",
       [](LockPlaces& p) {
         p.runtime.clear();
         fs::create_directory(p.standard_runtime);
         fs::permissions(p.standard_runtime, fs::perms::owner_all);
       },
       [](const LockPlaces& p) { return p.standard_runtime; }},
      {"a relative variable counts as none",
       [](LockPlaces& p) {
         p.runtime = "relative/runtime";
         fs::create_directory(p.standard_runtime);
         fs::permissions(p.standard_runtime, fs::perms::owner_all);
       },
       [](const LockPlaces& p) { return p.standard_runtime; }},
      {"no variable and no standard folder: the home cache",
       [](LockPlaces& p) { p.runtime.clear(); }, [](const LockPlaces& p) { return p.home_cache; }},
      {"a variable naming a missing folder: the home cache, not the standard folder",
       [](LockPlaces& p) {
         p.runtime += "-missing";
         fs::create_directory(p.standard_runtime);
         fs::permissions(p.standard_runtime, fs::perms::owner_all);
       },
       [](const LockPlaces& p) { return p.home_cache; }},
      {"no home either: the temporary folder",
       [](LockPlaces& p) {
         p.runtime.clear();
         p.home_cache.clear();
       },
       [](const LockPlaces& p) { return tmp_fallback(p); }},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LockPlaces places = fresh_places("row" + std::to_string(row++));
    c.arrange(places);
    const Claim claim = claim_single_copy(places);
    const std::optional<fs::path> folder = held_folder(claim);
    ASSERT_TRUE(folder) << (std::holds_alternative<NoLockPlace>(claim)
                                ? std::get<NoLockPlace>(claim).why
                                : "another copy was seen");
    EXPECT_EQ(*folder, c.expected(places));
    EXPECT_EQ(mode_of(*folder), 0700u);
    EXPECT_TRUE(fs::exists(*folder / "com.petalune.lock"));
    // Nothing is made further down the order than where the lock went.
    if (*folder != places.home_cache && !places.home_cache.empty()) {
      EXPECT_FALSE(fs::exists(places.home_cache.parent_path()));
    }
    if (*folder != tmp_fallback(places)) {
      EXPECT_FALSE(fs::exists(tmp_fallback(places)));
    }
  }
}

TEST_F(InstanceLockTest, TheHomeCacheIsMadePrivateButNoHomeIsMade) {
  LockPlaces places = fresh_places("made");
  places.runtime.clear();
  ASSERT_EQ(held_folder(claim_single_copy(places)), places.home_cache);
  EXPECT_EQ(mode_of(places.home_cache.parent_path()), 0700u) << "the cache folder";

  LockPlaces homeless = fresh_places("homeless");
  homeless.runtime.clear();
  homeless.home_cache = folder_ / "homeless" / "no-such-home" / ".cache" / "com.petalune";
  EXPECT_EQ(held_folder(claim_single_copy(homeless)), tmp_fallback(homeless));
  EXPECT_FALSE(fs::exists(folder_ / "homeless" / "no-such-home"));
}

// What someone else may have put where the lock would go. Each is passed
// over for the next folder and left exactly as it was; none receives the
// lock. Where no folder is left, the launch is told why for each.
TEST_F(InstanceLockTest, FoldersOthersCouldTamperWithArePassedOverAndLeftAlone) {
  struct Plant {
    const char* what;
    // Puts something at path; false when this machine cannot (not root).
    std::function<bool(const fs::path& path, const fs::path& scratch)> plant;
  };
  const Plant plants[] = {
      {"nothing there", [](const fs::path&, const fs::path&) { return true; }},
      {"a file",
       [](const fs::path& path, const fs::path&) {
         std::ofstream(path) << "keep";
         return true;
       }},
      {"a folder open to everyone",
       [](const fs::path& path, const fs::path&) {
         fs::create_directory(path);
         fs::permissions(path, fs::perms::all | fs::perms::sticky_bit);
         return true;
       }},
      {"a folder the group may write",
       [](const fs::path& path, const fs::path&) {
         fs::create_directory(path);
         fs::permissions(path, fs::perms::owner_all | fs::perms::group_all);
         return true;
       }},
      {"a link to a private folder",
       [](const fs::path& path, const fs::path& scratch) {
         fs::create_directories(scratch / "target");
         fs::permissions(scratch / "target", fs::perms::owner_all);
         fs::create_directory_symlink(scratch / "target", path);
         return true;
       }},
      {"another user's private folder",
       [](const fs::path& path, const fs::path&) {
         fs::create_directory(path);
         fs::permissions(path, fs::perms::owner_all);
         return give_to_another_user(path);
       }},
  };
  // Snapshot of what lies at a path and below, to see that nothing changed.
  const auto listing = [](const fs::path& path) {
    std::string seen;
    if (!fs::exists(fs::symlink_status(path)))
      return std::string("nothing");
    seen = std::to_string(mode_of(path));
    if (fs::is_directory(fs::symlink_status(path)))
      for (const fs::directory_entry& entry : fs::recursive_directory_iterator(path))
        seen += " " + entry.path().string();
    return seen;
  };

  int row = 0;
  for (const Plant& p : plants) {
    SCOPED_TRACE(p.what);
    ++row;
    // In the runtime folder's place: the home cache takes the lock.
    {
      LockPlaces places = fresh_places("runtime" + std::to_string(row));
      const fs::path planted = folder_ / ("runtime" + std::to_string(row)) / "planted";
      fs::create_directory(planted.parent_path() / "scratch");
      if (!p.plant(planted, planted.parent_path() / "scratch"))
        continue;
      places.runtime = planted.string();
      const std::string before = listing(planted);
      const std::string target_before = listing(planted.parent_path() / "scratch");
      EXPECT_EQ(held_folder(claim_single_copy(places)), places.home_cache);
      EXPECT_EQ(listing(planted), before);
      EXPECT_EQ(listing(planted.parent_path() / "scratch"), target_before);
    }
    // In the home cache's place and the temporary folder's: no folder can
    // hold the lock, and the launch learns why, place by place.
    {
      LockPlaces places = fresh_places("both" + std::to_string(row));
      places.runtime.clear();
      const fs::path scratch = folder_ / ("both" + std::to_string(row)) / "scratch";
      fs::create_directories(scratch);
      fs::create_directories(places.home_cache.parent_path());
      if (!p.plant(places.home_cache, scratch / "home") ||
          !p.plant(tmp_fallback(places), scratch / "tmp"))
        continue;
      if (std::string(p.what) == "nothing there")
        continue;  // both are then made, private: covered above
      const std::string home_before = listing(places.home_cache);
      const std::string tmp_before = listing(tmp_fallback(places));
      const std::string scratch_before = listing(scratch);
      const Claim claim = claim_single_copy(places);
      ASSERT_TRUE(std::holds_alternative<NoLockPlace>(claim));
      const std::string why = std::get<NoLockPlace>(claim).why;
      EXPECT_NE(why.find(places.home_cache.string()), std::string::npos) << why;
      EXPECT_NE(why.find(tmp_fallback(places).string()), std::string::npos) << why;
      EXPECT_EQ(listing(places.home_cache), home_before);
      EXPECT_EQ(listing(tmp_fallback(places)), tmp_before);
      EXPECT_EQ(listing(scratch), scratch_before);
    }
  }
}

// A copy holds its lock where its own environment put it; a later launch
// with another environment must still find it, and must not take a folder
// named twice for a second copy.
TEST_F(InstanceLockTest, ACopyIsFoundWhereverItsEnvironmentPutItsLock) {
  struct Case {
    const char* what;
    std::function<void(LockPlaces& first, LockPlaces& later)> arrange;
  };
  const Case cases[] = {
      {"started in the session's runtime folder; the later launch lost the variable",
       [](LockPlaces& first, LockPlaces& later) {
         later.runtime.clear();
         later.standard_runtime = first.runtime;
       }},
      {"started without the variable, in the home cache; the later one has a runtime folder",
       [](LockPlaces& first, LockPlaces&) { first.runtime.clear(); }},
      {"started without runtime folder or home, in tmp; the later one has both",
       [](LockPlaces& first, LockPlaces&) {
         first.runtime.clear();
         first.home_cache.clear();
       }},
      {"started in the standard runtime folder; the later launch has no folder to hold "
       "its own lock",
       [](LockPlaces& first, LockPlaces& later) {
         first.standard_runtime = first.runtime;
         first.runtime.clear();
         later.standard_runtime = first.standard_runtime;
         later.runtime = later.runtime + "-missing";
         later.home_cache.clear();
         fs::create_directory(tmp_fallback(later));
         fs::permissions(tmp_fallback(later), fs::perms::all);
       }},
  };
  int row = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    LockPlaces first = fresh_places("first" + std::to_string(row));
    LockPlaces later = first;
    // The later launch's own runtime folder, private and empty.
    later.runtime = (folder_ / ("first" + std::to_string(row)) / "later-runtime").string();
    fs::create_directory(later.runtime);
    fs::permissions(later.runtime, fs::perms::owner_all);
    ++row;
    c.arrange(first, later);
    {
      const Claim running = claim_single_copy(first);
      ASSERT_TRUE(held_folder(running));
      EXPECT_TRUE(std::holds_alternative<AlreadyRunning>(claim_single_copy(later)));
    }
    // Once the first copy has ended, the later launch runs (or, with no
    // folder at all, is told why).
    EXPECT_FALSE(std::holds_alternative<AlreadyRunning>(claim_single_copy(later)));
  }

  // One folder named both ways is one folder, not another copy's.
  LockPlaces places = fresh_places("twice");
  places.standard_runtime = places.runtime + "/";
  EXPECT_EQ(held_folder(claim_single_copy(places)), fs::path(places.runtime));
}

TEST_F(InstanceLockTest, ALockFileThatCannotBeMadeSendsTheLockToTheNextFolder) {
  LockPlaces places = fresh_places("blocked");
  fs::create_directory(fs::path(places.runtime) / "com.petalune.lock");
  EXPECT_EQ(held_folder(claim_single_copy(places)), places.home_cache);

  // A link at the lock's name is never followed.
  fs::create_symlink(folder_ / "target", folder_ / "com.petalune.lock");
  EXPECT_FALSE(take_instance_lock(folder_));
  EXPECT_FALSE(fs::exists(folder_ / "target"));
  EXPECT_FALSE(take_instance_lock(folder_ / "no-such-folder"));
}

TEST_F(InstanceLockTest, ASecondTakerFindsTheLockHeldUntilTheFirstLetsGo) {
  {
    Result<LockOutcome> first = take_instance_lock(folder_);
    ASSERT_TRUE(first) << first.error().message;
    ASSERT_TRUE(std::holds_alternative<InstanceLock>(*first));
    EXPECT_TRUE(lock_held_in(folder_));

    // Another open of the file, as a second launch makes it.
    Result<LockOutcome> second = take_instance_lock(folder_);
    ASSERT_TRUE(second) << second.error().message;
    EXPECT_TRUE(std::holds_alternative<AlreadyRunning>(*second));
    // Looking takes nothing: the holder keeps it.
    EXPECT_TRUE(lock_held_in(folder_));
  }
  EXPECT_FALSE(lock_held_in(folder_)) << "the copy has ended";
  Result<LockOutcome> after = take_instance_lock(folder_);
  ASSERT_TRUE(after) << after.error().message;
  EXPECT_TRUE(std::holds_alternative<InstanceLock>(*after)) << "the lock is free again";
}

TEST_F(InstanceLockTest, ThePlacesComeFromTheEnvironment) {
  struct Variables {
    const char* cache;
    const char* home;
    const char* tmp;
  };
  const auto places_with = [](const Variables& v) {
    const auto set = [](const char* name, const char* value) {
      if (value != nullptr)
        ::setenv(name, value, 1);
      else
        ::unsetenv(name);
    };
    const char* saved_cache = std::getenv("XDG_CACHE_HOME");
    const char* saved_home = std::getenv("HOME");
    const char* saved_tmp = std::getenv("TMPDIR");
    const std::string cache = saved_cache ? saved_cache : "";
    const std::string home = saved_home ? saved_home : "";
    const std::string tmp = saved_tmp ? saved_tmp : "";
    set("XDG_CACHE_HOME", v.cache);
    set("HOME", v.home);
    set("TMPDIR", v.tmp);
    LockPlaces places = lock_places(1000, "/run/user/1000");
    set("XDG_CACHE_HOME", saved_cache ? cache.c_str() : nullptr);
    set("HOME", saved_home ? home.c_str() : nullptr);
    set("TMPDIR", saved_tmp ? tmp.c_str() : nullptr);
    return places;
  };
  const LockPlaces cached = places_with({"/c/cache", "/home/u", "/t/tmp/"});
  EXPECT_EQ(cached.home_cache, fs::path("/c/cache/com.petalune"));
  EXPECT_EQ(cached.tmp, fs::path("/t/tmp"));
  EXPECT_EQ(cached.runtime, "/run/user/1000");
  EXPECT_EQ(cached.uid, 1000u);
#if !defined(__APPLE__)
  EXPECT_EQ(cached.standard_runtime, fs::path("/run/user/1000"));
  const LockPlaces relative = places_with({"cache", "/home/u", "tmp"});
  EXPECT_EQ(relative.home_cache, fs::path("/home/u/.cache/com.petalune"));
  EXPECT_EQ(relative.tmp, fs::path("/tmp"));
#endif
  const LockPlaces homeless = places_with({nullptr, nullptr, nullptr});
  EXPECT_TRUE(homeless.home_cache.empty());
  EXPECT_EQ(homeless.tmp, fs::path("/tmp"));
}

}  // namespace
}  // namespace petalune::process
