// Saving under real faults: a full disk, a folder that cannot change, other
// hard links, an owner that cannot be kept, extended attributes and ACLs, a
// late step that fails, a save killed half-way. After each: the file's bytes,
// inode, links and attributes, and what is left beside it.
#include "safewrite.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <linux/audit.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include "faults.h"
#include "support.h"

namespace {

using namespace support;

constexpr uid_t kNobody = 65534;

// Numbered lines, about n bytes, LF-ended as the editor holds them.
std::string lines(size_t n, char tag) {
  std::string s;
  for (int i = 0; s.size() < n; ++i) s += std::string(1, tag) + " line " + std::to_string(i) + " \x83\x65\x83\x58\x83\x67\n";
  return s;
}

// What a save must keep of a file, or must not change.
struct Facts {
  ino_t inode = 0;
  nlink_t links = 0;
  uid_t owner = 0;
  gid_t group = 0;
  mode_t mode = 0;
  std::map<std::string, std::string> xattrs;  // the ACL among them
};

Facts factsOf(const std::string& path) {
  Facts f;
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) return f;
  f = {st.st_ino, st.st_nlink, st.st_uid, st.st_gid, st.st_mode & 07777, {}};
  char names[4096];
  const ssize_t n = ::listxattr(path.c_str(), names, sizeof names);
  for (const char* name = names; n > 0 && name < names + n; name += std::strlen(name) + 1) {
    char value[4096];
    const ssize_t v = ::getxattr(path.c_str(), name, value, sizeof value);
    if (v >= 0) f.xattrs[name] = std::string(value, static_cast<size_t>(v));
  }
  return f;
}

#if defined(__x86_64__)
constexpr __u32 kAuditArch = AUDIT_ARCH_X86_64;
#elif defined(__aarch64__)
constexpr __u32 kAuditArch = AUDIT_ARCH_AARCH64;
#else
constexpr __u32 kAuditArch = 0;  // unknown here: killAtRename refuses
#endif

// Makes the calling process be killed (SIGSYS) the moment it renames a file,
// whichever system call it uses. False when the kernel refuses the filter.
bool killAtRename() {
  if (kAuditArch == 0) return false;
  std::vector<sock_filter> filter = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, arch)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, kAuditArch, 1, 0),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
  };
  for (long nr : {
#ifdef SYS_rename
           static_cast<long>(SYS_rename),
#endif
#ifdef SYS_renameat
           static_cast<long>(SYS_renameat),
#endif
           static_cast<long>(SYS_renameat2)}) {
    filter.push_back(BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<__u32>(nr), 0, 1));
    filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS));
  }
  filter.push_back(BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW));
  const sock_fprog program = {static_cast<unsigned short>(filter.size()), filter.data()};
  return ::prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && ::prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) == 0;
}

// How a save runs in its child process.
struct Child {
  bool asNobody = false;         // give up root first
  rlim_t fileLimit = RLIM_INFINITY;  // RLIMIT_FSIZE; going past it kills the child
  bool unnamedNewFile = true;
  WPwriteOptions::Fault fault = WPwriteOptions::Fault::None;
  bool killedAtRename = false;
};

enum Saved { kWritten, kFailed, kNotOpened, kNotSetUp, kKilled };
const char* const kSavedNames[] = {"written", "failure reported", "not opened", "child not set up", "killed"};

// Saves text over path as the program does (open, one fputs, fclose), in a
// child process.
Saved saveInChild(const std::string& path, const std::string& text, const Child& how = Child()) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (how.asNobody && (::setgroups(0, nullptr) != 0 || ::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
      ::_exit(kNotSetUp);
    const rlimit lim = {how.fileLimit, how.fileLimit}, noCore = {0, 0};
    if (how.fileLimit != RLIM_INFINITY) ::setrlimit(RLIMIT_FSIZE, &lim);
    ::setrlimit(RLIMIT_CORE, &noCore);
    WPwriteOptions options;
    options.unnamedNewFile = how.unnamedNewFile;
    options.fault = how.fault;
    if (how.killedAtRename && !killAtRename()) ::_exit(kNotSetUp);
    FILE* fp = WPopenTextWrite(path, options);
    if (!fp) ::_exit(kNotOpened);
    const bool put = fputs(text.c_str(), fp) != EOF;
    const bool closed = fclose(fp) == 0;
    ::_exit(put && closed ? kWritten : kFailed);
  }
  int status = 0;
  if (pid < 0 || ::waitpid(pid, &status, 0) != pid) return kKilled;
  if (WIFEXITED(status) && WEXITSTATUS(status) <= kNotSetUp) return static_cast<Saved>(WEXITSTATUS(status));
  return WIFSIGNALED(status) ? kKilled : kNotSetUp;
}

class SaveSafety : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.made());
    ASSERT_EQ(::chmod(dir_.c_str(), 0755), 0);  // reachable by a child that gave up root
  }
  void TearDown() override { faults_.undo(); }
  std::string path(const std::string& name) const { return folder_.path(name); }

  TempFolder folder_{"vq_save_"};
  const std::string& dir_ = folder_.dir();
  Faults faults_;
};

// Each way a file can be written, on a 1 MiB disk: a text that does not fit
// fails and leaves the old file as it was; texts that fit replace it, the
// empty text too (in place: every name of the file is then empty).
TEST_F(SaveSafety, FullDiskLeavesTheOldFileWhicheverWayItIsWritten) {
  if (!faults_.mountSmallDisk(path("disk"), "1m")) GTEST_SKIP() << faults_.why();
  struct Case {
    const char* name;
    bool inPlace;  // the file keeps its inode
    std::function<bool(const std::string& folder)> setup;
    Child how;
  };
  const std::vector<Case> cases = {
      {"replaced by an unnamed new file", false, nullptr, {}},
      {"replaced by a new file with a hidden name", false, nullptr, {false, RLIM_INFINITY, false}},
      {"folder that cannot change", true, [this](const std::string& f) { return faults_.makeImmutable(f); }, {}},
      {"second hard link", true,
       [](const std::string& f) { return ::link((f + "/doc.txt").c_str(), (f + "/other").c_str()) == 0; },
       {}},
      // Another user's file in a folder open to all: the owner cannot be kept.
      {"owner cannot be kept", true, [](const std::string& f) { return ::chmod((f + "/doc.txt").c_str(), 0666) == 0; },
       {true, RLIM_INFINITY, true}},
  };
  const std::string old = crlf(lines(300 * 1024, 'o'));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = path("disk/f");
    ASSERT_EQ(::mkdir(folder.c_str(), 01777), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 01777), 0);
    const std::string doc = folder + "/doc.txt";
    ASSERT_TRUE(writeBytes(doc, old));
    if (c.setup) {
      ASSERT_TRUE(c.setup(folder)) << faults_.why();
    }
    const Facts before = factsOf(doc);
    const std::set<std::string> names = namesIn(folder);

    // Does not fit: more than the disk holds, and it fails after the first
    // 300 KiB have gone over the old bytes.
    EXPECT_STREQ(kSavedNames[saveInChild(doc, lines(2 * 1024 * 1024, 'n'), c.how)], kSavedNames[kFailed]);
    EXPECT_TRUE(readBytes(doc) == old) << "old bytes changed";
    const Facts after = factsOf(doc);
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(after.links, before.links);
    EXPECT_EQ(after.owner, before.owner);
    EXPECT_EQ(namesIn(folder), names) << "litter left";

    // Fits: longer than the old text, then shorter, then empty.
    for (size_t size : {400 * 1024, 1000, 0}) {
      const std::string text = lines(size, 's');
      EXPECT_STREQ(kSavedNames[saveInChild(doc, text, c.how)], kSavedNames[kWritten]);
      EXPECT_TRUE(readBytes(doc) == crlf(text)) << size;
      const Facts now = factsOf(doc);
      EXPECT_EQ(now.inode == before.inode, c.inPlace) << size;
      EXPECT_EQ(now.links, before.links);
      EXPECT_EQ(now.owner, before.owner);
      EXPECT_EQ(now.mode, before.mode);
      if (before.links > 1) {
        EXPECT_TRUE(readBytes(folder + "/other") == crlf(text));
      }
      EXPECT_EQ(namesIn(folder), names);
    }
    faults_.undoImmutable();
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
}

// A replaced file keeps what it carried; nothing the folder would give a new
// file is added.
TEST_F(SaveSafety, ReplacedFileKeepsOwnerModeXattrsAndAcl) {
  ASSERT_TRUE(writeBytes(path("probe"), "x"));
  if (::setxattr(path("probe").c_str(), "user.probe", "1", 1, 0) != 0)
    GTEST_SKIP() << "the file system of " << dir_ << " has no extended attributes: " << std::strerror(errno);
  if (std::system("command -v setfacl >/dev/null") != 0) GTEST_SKIP() << "setfacl is missing (Debian package acl)";
  auto run = [](const std::string& command) { return std::system((command + " 2>/dev/null").c_str()) == 0; };
  struct Case {
    const char* name;
    std::function<bool(const std::string& file, const std::string& folder)> setup;
  };
  const std::vector<Case> cases = {
      {"owner, group and special mode bits",
       [](const std::string& f, const std::string&) {
         return ::geteuid() == 0 && ::chown(f.c_str(), 1234, 5678) == 0 && ::chmod(f.c_str(), 02640) == 0;
       }},
      {"extended attributes",
       [](const std::string& f, const std::string&) {
         const std::string binary("\0\x01\xff", 3);
         return ::setxattr(f.c_str(), "user.origin", "scanner", 7, 0) == 0 &&
                ::setxattr(f.c_str(), "user.empty", "", 0, 0) == 0 &&
                ::setxattr(f.c_str(), "user.binary", binary.data(), binary.size(), 0) == 0;
       }},
      // The mask (r--) is narrower than the named user's entry (rw-): the
      // group bits of the mode are the mask and must stay r--.
      {"ACL with a narrow mask",
       [&](const std::string& f, const std::string&) {
         return run("setfacl -m u:nobody:rw,g::r,m::r,o::- '" + f + "'");
       }},
      {"no ACL in a folder with a default ACL",
       [&](const std::string&, const std::string& folder) {
         return run("setfacl -d -m u:nobody:rwx '" + folder + "'");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = path("f");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string doc = folder + "/doc.txt";
    ASSERT_TRUE(writeBytes(doc, "old\r\n"));
    ASSERT_EQ(::chmod(doc.c_str(), 0644), 0);
    if (!c.setup(doc, folder)) {
      ADD_FAILURE() << "setup failed (root needed for owners)";
      continue;
    }
    const Facts before = factsOf(doc);
    EXPECT_STREQ(kSavedNames[saveInChild(doc, "new\n")], kSavedNames[kWritten]);
    EXPECT_EQ(readBytes(doc), "new\r\n");
    const Facts after = factsOf(doc);
    EXPECT_NE(after.inode, before.inode) << "not replaced: the attributes were not carried over";
    EXPECT_EQ(after.owner, before.owner);
    EXPECT_EQ(after.group, before.group);
    EXPECT_EQ(after.mode, before.mode) << std::oct << after.mode << " " << before.mode;
    EXPECT_EQ(after.xattrs, before.xattrs);
    EXPECT_EQ(namesIn(folder), std::set<std::string>{"doc.txt"});
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
}

// A step fails after the new text has taken the file's place. The file holds
// the new text whole, and the save says what the disk holds: a rename the
// folder's fsync did not confirm may not survive a crash, so the save failed;
// a close after the bytes were synced changes nothing on disk, so it did not.
TEST_F(SaveSafety, LateFailureIsReportedAsTheDiskHasIt) {
  using Fault = WPwriteOptions::Fault;
  struct Case {
    const char* name;
    Fault fault;
    bool unnamedNewFile;
    const char* old;  // the file before, nullptr when there is none
    bool secondLink;  // written in place
    Saved saved;
  };
  const std::vector<Case> cases = {
      {"folder sync after an unnamed file replaced the old one", Fault::FolderSync, true, "old\r\n", false, kFailed},
      {"folder sync after a hidden file replaced the old one", Fault::FolderSync, false, "old\r\n", false, kFailed},
      {"folder sync after a new file was named", Fault::FolderSync, true, nullptr, false, kFailed},
      {"close after the old file was replaced", Fault::Close, true, "old\r\n", false, kWritten},
      {"close after writing in place", Fault::Close, true, "old, longer than the new text\r\n", true, kWritten},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = path("f");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string doc = folder + "/doc.txt";
    if (c.old) {
      ASSERT_TRUE(writeBytes(doc, c.old));
    }
    if (c.secondLink) {
      ASSERT_EQ(::link(doc.c_str(), (folder + "/other").c_str()), 0);
    }
    const Facts before = factsOf(doc);
    Child how;
    how.unnamedNewFile = c.unnamedNewFile;
    how.fault = c.fault;
    EXPECT_STREQ(kSavedNames[saveInChild(doc, "new\n", how)], kSavedNames[c.saved]);
    EXPECT_EQ(readBytes(doc), "new\r\n");
    if (c.old) {
      EXPECT_EQ(factsOf(doc).inode == before.inode, c.secondLink);
    }
    std::set<std::string> names = {"doc.txt"};
    if (c.secondLink) {
      names.insert("other");
      EXPECT_EQ(readBytes(folder + "/other"), "new\r\n");
    }
    EXPECT_EQ(namesIn(folder), names);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
}

// A save killed part-way, at each point that leaves something different.
// Unless it wrote in place, the old file stays whole, and beside it at most
// one hidden .doc.txt.XXXXXX: the complete new text, with the old file's mode,
// when the kill came between naming the unnamed new file and the rename; a
// part of it when the new file had that name from the start.
TEST_F(SaveSafety, WhatAKilledSaveLeaves) {
  const int probe = ::open(dir_.c_str(), O_TMPFILE | O_WRONLY, 0600);
  if (probe < 0) GTEST_SKIP() << "the file system of " << dir_ << " has no unnamed files (O_TMPFILE)";
  ::close(probe);
  enum Left {
    kOldFile,             // the old file, nothing beside it
    kWholeHiddenFile,     // and the complete new text under a hidden name
    kPartHiddenFile,      // and part of the new text under a hidden name
    kPartWrittenInPlace,  // every name of the file holds the start of the new text
  };
  struct Case {
    const char* name;
    const char* target;
    Child how;
    bool secondLink;
    Left left;
  };
  constexpr rlim_t kLimit = 64 * 1024;  // the kill comes when the save goes past it
  const std::vector<Case> cases = {
      {"while writing the unnamed new file", "doc.txt", {false, kLimit, true}, false, kOldFile},
      {"while writing an unnamed file for a new name", "new.txt", {false, kLimit, true}, false, kOldFile},
      {"between naming the unnamed new file and the rename", "doc.txt",
       {false, RLIM_INFINITY, true, WPwriteOptions::Fault::None, true}, false, kWholeHiddenFile},
      {"while writing a new file with a hidden name", "doc.txt", {false, kLimit, false}, false, kPartHiddenFile},
      {"while writing in place", "doc.txt", {false, kLimit, true}, true, kPartWrittenInPlace},
  };
  const std::string old = "old\r\n";
  const std::string plain = lines(1024 * 1024, 'k');
  const std::string text = crlf(plain);
  auto startOfText = [&](const std::string& bytes) {
    return !bytes.empty() && bytes.size() < text.size() && text.compare(0, bytes.size(), bytes) == 0;
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = path("f");
    ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    const std::string doc = folder + "/doc.txt";
    ASSERT_TRUE(writeBytes(doc, old));
    ASSERT_EQ(::chmod(doc.c_str(), 0640), 0);
    std::set<std::string> names = {"doc.txt"};
    if (c.secondLink) {
      ASSERT_EQ(::link(doc.c_str(), (folder + "/other").c_str()), 0);
      names.insert("other");
    }
    const Facts before = factsOf(doc);

    EXPECT_STREQ(kSavedNames[saveInChild(folder + "/" + c.target, plain, c.how)], kSavedNames[kKilled]);
    std::set<std::string> hidden;
    for (const std::string& name : namesIn(folder))
      if (!names.count(name)) hidden.insert(name);
    const Facts after = factsOf(doc);
    EXPECT_EQ(after.inode, before.inode);
    EXPECT_EQ(after.mode, before.mode);
    if (c.left == kPartWrittenInPlace) {
      EXPECT_TRUE(startOfText(readBytes(doc))) << readBytes(doc).size() << " bytes";
      EXPECT_EQ(readBytes(folder + "/other"), readBytes(doc));
    } else {
      EXPECT_EQ(readBytes(doc), old);
    }
    if (c.left == kOldFile || c.left == kPartWrittenInPlace) {
      EXPECT_EQ(hidden, std::set<std::string>{});
    } else if (hidden.size() != 1 || hidden.begin()->rfind(".doc.txt.", 0) != 0 ||
               hidden.begin()->size() != std::string(".doc.txt.XXXXXX").size()) {
      ADD_FAILURE() << "expected one hidden .doc.txt.XXXXXX beside doc.txt, found " << hidden.size() << " names";
    } else {
      const std::string left = folder + "/" + *hidden.begin();
      if (c.left == kWholeHiddenFile) {
        EXPECT_TRUE(readBytes(left) == text) << readBytes(left).size() << " bytes";
        EXPECT_EQ(factsOf(left).mode, before.mode);
      } else {
        EXPECT_TRUE(startOfText(readBytes(left))) << readBytes(left).size() << " bytes";
      }
    }
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
  }
}

}  // namespace
