#include "process/instance_lock.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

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

TEST_F(InstanceLockTest, TheRuntimeFolderHoldsTheLockWhenItIsAnAbsolutePath) {
  Result<fs::path> path = instance_lock_path("/run/user/1000", 1000, folder_);
  ASSERT_TRUE(path) << path.error().message;
  EXPECT_EQ(*path, fs::path("/run/user/1000/com.petalune.lock"));
  EXPECT_TRUE(fs::is_empty(folder_)) << "no fallback folder is made";
}

TEST_F(InstanceLockTest, WithoutARuntimeFolderAPrivateFolderInTmpIsMade) {
  const unsigned uid = ::getuid();
  for (const char* runtime : {static_cast<const char*>(nullptr), "", "relative/dir"}) {
    Result<fs::path> path = instance_lock_path(runtime, uid, folder_);
    ASSERT_TRUE(path) << path.error().message;
    const fs::path private_folder = folder_ / ("petalune-" + std::to_string(uid));
    EXPECT_EQ(*path, private_folder / "com.petalune.lock");
    struct stat info {};
    ASSERT_EQ(::stat(private_folder.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
  }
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
