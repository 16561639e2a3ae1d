// One game at a time in a data folder: a second one is told who has it; the lock goes with the
// process that held it, whatever way it ends, and never stays with a program it started.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "engine/DataFolderLock.h"

// Checks an exclusive per-folder lock through the outcomes of Acquire and the text it gives back
// on refusal. The fixture gives each test its own folder path, and the tests then contend for it
// from a second object, a forked process or a spawned program. One more test puts a symbolic link
// where the lock file belongs.
extern char** environ;

using Engine::DataFolderLock;
namespace fs = std::filesystem;

namespace {

class DataFolderLockTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    // Process id plus test name keeps runs in parallel apart. The folder is only cleared here, not
    // created, so Acquire has to cope with a missing one.
    dir_ = fs::temp_directory_path() / ("korvane-lock-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  // A process that takes the lock and waits to be killed; returns once it holds it.
  pid_t HolderProcess() {
    int ready[2];
    EXPECT_EQ(::pipe(ready), 0);
    pid_t pid = ::fork();
    if (pid == 0) {
      ::close(ready[0]);
      // The endless pause below keeps this scope from ending, so no destructor lets go of the
      // lock: only the death of the process can.
      DataFolderLock lock;
      std::string why;
      char ok = lock.Acquire(dir_, why) == DataFolderLock::Outcome::Held ? '1' : '0';
      (void)!::write(ready[1], &ok, 1);
      for (;;) ::pause();
    }
    ::close(ready[1]);
    char ok = 0;
    // Blocks until the child has tried the lock. With the parent's write end closed, a child that
    // dies first gives 0 bytes here instead of a hang.
    EXPECT_EQ(::read(ready[0], &ok, 1), 1);
    ::close(ready[0]);
    EXPECT_EQ(ok, '1');
    return pid;
  }

  fs::path dir_;
};

TEST_F(DataFolderLockTest, ASecondHolderIsToldTheFolderIsInUseUntilTheFirstLetsGo) {
  DataFolderLock first, second;
  std::string why;
  ASSERT_EQ(first.Acquire(dir_, why), DataFolderLock::Outcome::Held) << why;
  EXPECT_TRUE(fs::is_directory(dir_)) << "made when missing";
  EXPECT_EQ((fs::status(dir_ / DataFolderLock::FileName).permissions() & fs::perms::all),
            fs::perms::owner_read | fs::perms::owner_write);

  // Both objects live in one process, so the refusal must hold between objects too, and the
  // process named below is this one.
  ASSERT_EQ(second.Acquire(dir_, why), DataFolderLock::Outcome::InUse);
  EXPECT_FALSE(second.held());
  EXPECT_NE(why.find(dir_.string()), std::string::npos) << why;
  EXPECT_NE(why.find("process " + std::to_string(::getpid())), std::string::npos) << why;

  first.Release();
  EXPECT_EQ(second.Acquire(dir_, why), DataFolderLock::Outcome::Held) << why;
}

TEST_F(DataFolderLockTest, AKilledHolderLeavesTheFolderFree) {
  pid_t holder = HolderProcess();
  DataFolderLock lock;
  std::string why;
  EXPECT_EQ(lock.Acquire(dir_, why), DataFolderLock::Outcome::InUse);
  EXPECT_NE(why.find("process " + std::to_string(holder)), std::string::npos) << why;
  ::kill(holder, SIGKILL);
  ::waitpid(holder, nullptr, 0);
  // kill only sends the signal; the waitpid before this makes sure the holder is gone.
  EXPECT_EQ(lock.Acquire(dir_, why), DataFolderLock::Outcome::Held) << why;
}

// The game starts browsers and its web view helper; they outlive it at times.
TEST_F(DataFolderLockTest, AProgramStartedWhileHoldingItDoesNotKeepIt) {
  std::string why;
  pid_t child = -1;
  {
    DataFolderLock lock;
    ASSERT_EQ(lock.Acquire(dir_, why), DataFolderLock::Outcome::Held) << why;
    char sleepPath[] = "/bin/sleep", seconds[] = "30";
    char* argv[] = {sleepPath, seconds, nullptr};
    // With no file actions or attributes, the child inherits every descriptor not marked
    // close-on-exec. It sleeps on past the end of this block, where the lock is destroyed.
    ASSERT_EQ(::posix_spawn(&child, sleepPath, nullptr, nullptr, argv, environ), 0);
  }
  DataFolderLock next;
  EXPECT_EQ(next.Acquire(dir_, why), DataFolderLock::Outcome::Held) << why;
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
}

TEST_F(DataFolderLockTest, ALinkInPlaceOfTheLockFileIsNotFollowed) {
  fs::create_directories(dir_);
  const fs::path target = dir_ / "elsewhere.txt";
  std::ofstream(target) << "keep me";
  fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink(target, dir_ / DataFolderLock::FileName);
  DataFolderLock lock;
  std::string why;
  EXPECT_EQ(lock.Acquire(dir_, why), DataFolderLock::Outcome::Unavailable);
  EXPECT_NE(why.find(dir_.string()), std::string::npos) << why;
  std::ifstream in(target);
  std::string text;
  std::getline(in, text);
  // Opening through the link with truncation, or writing a process id there, would have changed
  // this text.
  EXPECT_EQ(text, "keep me");
}

}  // namespace
