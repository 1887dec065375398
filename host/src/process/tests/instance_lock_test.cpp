#include "process/instance_lock.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace petalune::process {
namespace {

namespace fs = std::filesystem;

class InstanceLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char name[] = "/tmp/petalune-lock-test-XXXXXX";
    ASSERT_NE(::mkdtemp(name), nullptr);
    folder_ = name;
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
};

TEST_F(InstanceLockTest, APrivateRuntimeFolderHoldsTheLock) {
  const fs::path runtime = folder_ / "runtime";
  fs::create_directory(runtime);
  fs::permissions(runtime, fs::perms::owner_all);
  const fs::path tmp = folder_ / "tmp";
  fs::create_directory(tmp);
  Result<fs::path> path = instance_lock_path(runtime.c_str(), ::getuid(), tmp);
  ASSERT_TRUE(path) << path.error().message;
  EXPECT_EQ(*path, runtime / "com.petalune.lock");
  EXPECT_TRUE(fs::is_empty(tmp)) << "no fallback folder is made";

  // As macOS names its per-user temporary folder: the same folder.
  Result<fs::path> slashed = instance_lock_path((runtime.string() + "/").c_str(), ::getuid(), tmp);
  ASSERT_TRUE(slashed) << slashed.error().message;
  EXPECT_EQ(*slashed, runtime / "com.petalune.lock");
}

// Every runtime folder that cannot be trusted to hold the lock is passed
// over for the private folder in tmp, so a later launch, whatever has become
// of the runtime folder meanwhile, still looks in the same place.
TEST_F(InstanceLockTest, AnUnusableRuntimeFolderGivesWayToAPrivateFolderInTmp) {
  const unsigned uid = ::getuid();
  const fs::path tmp = folder_ / "tmp";
  fs::create_directory(tmp);
  const fs::path cases = folder_ / "cases";
  fs::create_directory(cases);

  const fs::path missing = cases / "missing";
  const fs::path file = cases / "file";
  std::ofstream(file).put('x');
  const fs::path open_to_others = cases / "open";
  fs::create_directory(open_to_others);
  fs::permissions(open_to_others, fs::perms::all | fs::perms::sticky_bit);
  const fs::path group_writable = cases / "group";
  fs::create_directory(group_writable);
  fs::permissions(group_writable, fs::perms::owner_all | fs::perms::group_all);
  const fs::path real = cases / "real";
  fs::create_directory(real);
  fs::permissions(real, fs::perms::owner_all);
  const fs::path link = cases / "link";
  fs::create_directory_symlink(real, link);

  struct Case {
    const char* what;
    std::string runtime;
    unsigned uid;
  };
  for (const Case& tried : {
           Case{"unset", "", uid},
           Case{"relative", "relative/dir", uid},
           Case{"missing", missing.string(), uid},
           Case{"a file", file.string(), uid},
           Case{"open to everyone", open_to_others.string(), uid},
           Case{"writable by the group", group_writable.string(), uid},
           Case{"a link to a private folder", link.string(), uid},
           Case{"such a link named with a trailing slash", link.string() + "//", uid},
       }) {
    SCOPED_TRACE(tried.what);
    const char* runtime = tried.runtime.empty() ? nullptr : tried.runtime.c_str();
    Result<fs::path> path = instance_lock_path(runtime, tried.uid, tmp);
    ASSERT_TRUE(path) << path.error().message;
    const fs::path private_folder = tmp / ("petalune-" + std::to_string(uid));
    EXPECT_EQ(*path, private_folder / "com.petalune.lock");
    struct stat info {};
    ASSERT_EQ(::stat(private_folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
  EXPECT_FALSE(fs::exists(missing)) << "the missing runtime folder is not made";

  // Someone else's runtime folder, however private (ours here, asked for as
  // uid + 1), is passed over too; the fallback made for uid + 1 is then ours,
  // not theirs, and refused as well.
  const fs::path foreign_tmp = folder_ / "foreign-tmp";
  fs::create_directory(foreign_tmp);
  Result<fs::path> foreign = instance_lock_path(real.c_str(), uid + 1, foreign_tmp);
  EXPECT_FALSE(foreign) << "another user's runtime folder was used: " << *foreign;
}

TEST_F(InstanceLockTest, AFallbackFolderOthersCouldTamperWithIsRefused) {
  const unsigned uid = ::getuid();
  const fs::path expected = folder_ / ("petalune-" + std::to_string(uid));

  fs::create_directory(expected);
  fs::permissions(expected, fs::perms::owner_all | fs::perms::group_all | fs::perms::others_all);
  EXPECT_FALSE(instance_lock_path(nullptr, uid, folder_)) << "a folder open to others";
  fs::remove(expected);

  fs::create_directory(folder_ / "elsewhere");
  fs::permissions(folder_ / "elsewhere", fs::perms::owner_all);
  fs::create_directory_symlink(folder_ / "elsewhere", expected);
  EXPECT_FALSE(instance_lock_path(nullptr, uid, folder_)) << "a link planted in its place";
  fs::remove(expected);

  // The right name, but another user's folder (ours here, asked for as uid + 1).
  const fs::path foreign = folder_ / ("petalune-" + std::to_string(uid + 1));
  fs::create_directory(foreign);
  fs::permissions(foreign, fs::perms::owner_all);
  EXPECT_FALSE(instance_lock_path(nullptr, uid + 1, folder_)) << "a folder of someone else";
}

// A copy that had to fall back keeps its lock in tmp; a later launch that
// finds a usable runtime folder looks there as well, without making anything.
TEST_F(InstanceLockTest, ALockHeldInTheFallbackFolderIsSeenFromOutside) {
  const unsigned uid = ::getuid();
  const fs::path fallback = folder_ / ("petalune-" + std::to_string(uid));
  EXPECT_FALSE(existing_fallback_folder(uid, folder_));
  EXPECT_FALSE(fs::exists(fallback)) << "looking makes no folder";

  Result<fs::path> path = instance_lock_path(nullptr, uid, folder_);
  ASSERT_TRUE(path) << path.error().message;
  ASSERT_EQ(existing_fallback_folder(uid, folder_), std::optional<fs::path>(fallback));
  EXPECT_FALSE(lock_held_in(fallback));
  EXPECT_FALSE(fs::exists(*path)) << "looking makes no lock file";
  {
    Result<LockOutcome> held = take_instance_lock(*path);
    ASSERT_TRUE(held && std::holds_alternative<InstanceLock>(*held));
    EXPECT_TRUE(lock_held_in(fallback));
    // Looking takes nothing: the holder keeps it, and a second look agrees.
    EXPECT_TRUE(lock_held_in(fallback));
  }
  EXPECT_FALSE(lock_held_in(fallback)) << "the copy has ended";

  // A fallback folder others could write is not one to believe.
  fs::permissions(fallback, fs::perms::all);
  EXPECT_FALSE(existing_fallback_folder(uid, folder_));
}

TEST_F(InstanceLockTest, ASecondTakerFindsTheLockHeldUntilTheFirstLetsGo) {
  const fs::path file = folder_ / "com.petalune.lock";
  {
    Result<LockOutcome> first = take_instance_lock(file);
    ASSERT_TRUE(first) << first.error().message;
    ASSERT_TRUE(std::holds_alternative<InstanceLock>(*first));

    // Another open of the file, as a second launch makes it.
    Result<LockOutcome> second = take_instance_lock(file);
    ASSERT_TRUE(second) << second.error().message;
    EXPECT_TRUE(std::holds_alternative<AlreadyRunning>(*second));
  }
  Result<LockOutcome> after = take_instance_lock(file);
  ASSERT_TRUE(after) << after.error().message;
  EXPECT_TRUE(std::holds_alternative<InstanceLock>(*after)) << "the lock is free again";
}

TEST_F(InstanceLockTest, ALockThatCannotBeMadeIsAnErrorNotAnotherCopy) {
  Result<LockOutcome> missing_folder = take_instance_lock(folder_ / "no-such-folder" / "lock");
  EXPECT_FALSE(missing_folder);

  // A link at the lock's name is never followed.
  fs::create_symlink(folder_ / "target", folder_ / "com.petalune.lock");
  Result<LockOutcome> link = take_instance_lock(folder_ / "com.petalune.lock");
  EXPECT_FALSE(link);
  EXPECT_FALSE(fs::exists(folder_ / "target"));
}

}  // namespace
}  // namespace petalune::process
