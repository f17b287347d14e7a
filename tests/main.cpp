#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

// Qt wants XDG_RUNTIME_DIR to be a folder of the user's own with mode 0700,
// and says so in every test otherwise. Without one, the tests get a private
// folder, removed when the process that made it ends.
std::string& madeRuntimeDir() {
  static std::string path;
  return path;
}

void removeRuntimeDir() {
  std::error_code ignored;
  std::filesystem::remove_all(madeRuntimeDir(), ignored);
}

void ensurePrivateRuntimeDir() {
  const char* current = std::getenv("XDG_RUNTIME_DIR");
  struct stat st {};
  if (current && *current && stat(current, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid() &&
      (st.st_mode & 0777) == 0700)
    return;
  char folder[] = "/tmp/velquist-tests-XXXXXX";
  if (!mkdtemp(folder)) return;
  madeRuntimeDir() = folder;
  setenv("XDG_RUNTIME_DIR", folder, 1);
  std::atexit(removeRuntimeDir);
}

}  // namespace

int main(int argc, char** argv) {
  ensurePrivateRuntimeDir();
  ::testing::InitGoogleTest(&argc, argv);
  // Qt keeps threads of its own; a death test re-executes the binary.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  return RUN_ALL_TESTS();
}
