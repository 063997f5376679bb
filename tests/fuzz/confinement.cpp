/*
 * Shuts the calling process into a network of its own, with nothing but loopback, and into one new
 * folder outside of which it can't write. The order of the steps matters: the namespaces give the
 * rights to set up the network and to mount, and Landlock comes last because it would forbid the
 * mount and the writes to /proc. Steps that the confinement depends on throw when they fail, while
 * those that only save time or ports may fail unnoticed.
 */
#include "tests/fuzz/confinement.h"

#include <fcntl.h>
#include <linux/landlock.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/syscall.h>

#include <cstdlib>
#include <filesystem>
#include <string_view>
#include <system_error>

#include "commons/platform/file_descriptor.h"

namespace sorvan::test::fuzz {
namespace {

constexpr uint64_t kEveryWrite = LANDLOCK_ACCESS_FS_WRITE_FILE | LANDLOCK_ACCESS_FS_REMOVE_DIR |
                                 LANDLOCK_ACCESS_FS_REMOVE_FILE | LANDLOCK_ACCESS_FS_MAKE_CHAR |
                                 LANDLOCK_ACCESS_FS_MAKE_DIR | LANDLOCK_ACCESS_FS_MAKE_REG |
                                 LANDLOCK_ACCESS_FS_MAKE_SOCK | LANDLOCK_ACCESS_FS_MAKE_FIFO |
                                 LANDLOCK_ACCESS_FS_MAKE_BLOCK | LANDLOCK_ACCESS_FS_MAKE_SYM;
// Newer than the headers that we build with.
constexpr uint64_t kTruncate = 1 << 14;
// An older kernel rejects a ruleset with a right it doesn't know, so truncation is only asked for
// from this version on.
constexpr long kFirstAbiWithTruncate = 3;

// Reports errno, so conditions are chained with &&, which stops before a later call can overwrite
// it.
void require(bool done, const std::string& what) {
  if (!done) throw std::system_error(errno, std::generic_category(), "cannot " + what);
}

bool tell(const char* kernelFile, std::string_view text) {
  const file_descriptor file(open(kernelFile, O_WRONLY | O_CLOEXEC));
  // These files take a value in one write, so a short one counts as failure.
  return write(file.get(), text.data(), text.size()) == std::ssize(text);
}

// Without privileges it takes a user namespace as well.
void enterNamespaces() {
  constexpr int kWanted = CLONE_NEWNET | CLONE_NEWNS;
  if (unshare(kWanted) == 0) return;
  // Maps root inside to the caller outside, for one id. It is read before unshare, since
  // afterwards an unmapped id would be returned.
  const std::string user = "0 " + std::to_string(geteuid()) + " 1";
  const std::string group = "0 " + std::to_string(getegid()) + " 1";
  // Without privileges the kernel accepts the group map only after setgroups has been denied.
  require(unshare(CLONE_NEWUSER | kWanted) == 0 && tell("/proc/self/uid_map", user) &&
              tell("/proc/self/setgroups", "deny") && tell("/proc/self/gid_map", group),
          "make a network namespace");
}

void prepareNetwork() {
  // Never sends anything, the ioctl merely needs a socket.
  const file_descriptor handle(socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
  ifreq loopback{};
  // Copies no terminating zero, which the zeroed struct already provides.
  std::string_view("lo").copy(loopback.ifr_name, IFNAMSIZ);
  loopback.ifr_flags = IFF_UP;
  require(ioctl(handle.get(), SIOCSIFFLAGS, &loopback) == 0, "bring loopback up");
  // Connections that linger would use up the ports. Where this is refused, a fast mode only connects less often.
  tell("/proc/sys/net/ipv4/tcp_max_tw_buckets", "0");
}

// Every engine writes its cache file, which a disk would slow down. The disk will do where nothing can be mounted.
void prepareEngineFolders(const std::string& path) {
  require(mkdir(path.c_str(), S_IRWXU) == 0 && setenv("TMPDIR", path.c_str(), /*replace=*/1) == 0, "make " + path);
  // Made private first, so that the new mount does not spread to the namespace we came from.
  if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0) {
    mount("tmpfs", path.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64m");
  }
}

void forbidWritesOutside(const std::string& folder) {
  // With this flag the call returns the supported version and creates nothing. Without Landlock it
  // is -1, and creating the rules below then fails.
  const long abi = syscall(SYS_landlock_create_ruleset, nullptr, 0, LANDLOCK_CREATE_RULESET_VERSION);
  const landlock_ruleset_attr watched{kEveryWrite | (abi >= kFirstAbiWithTruncate ? kTruncate : 0)};
  const file_descriptor root(open(folder.c_str(), O_PATH | O_CLOEXEC));
  // Grants beneath the folder exactly what the ruleset handles, so the same rights are denied
  // everywhere else. Reading is not handled and stays possible.
  const landlock_path_beneath_attr allowed{.allowed_access = watched.handled_access_fs, .parent_fd = root.get()};
  const file_descriptor rules(static_cast<int>(syscall(SYS_landlock_create_ruleset, &watched, sizeof watched, 0)));
  // An unprivileged process may restrict itself only once it has given up gaining privileges.
  require(rules && syscall(SYS_landlock_add_rule, rules.get(), LANDLOCK_RULE_PATH_BENEATH, &allowed, 0) == 0 &&
              prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) == 0 && syscall(SYS_landlock_restrict_self, rules.get(), 0) == 0,
          "restrict writing with Landlock");
}

}  // namespace

// Call it before any thread is started: a user namespace can't be entered with several threads,
// and Landlock binds the calling thread and what it starts later. It can't be undone.
std::string confine() {
  enterNamespaces();
  prepareNetwork();
  // Looked up before prepareEngineFolders() redirects TMPDIR, and made absolute because the
  // working directory changes next.
  std::string folder = std::filesystem::absolute(std::filesystem::temp_directory_path()) / "sorvan-fuzz-XXXXXX";
  require(mkdtemp(folder.data()) != nullptr && chdir(folder.c_str()) == 0, "make " + folder);
  prepareEngineFolders(folder + "/engines");
  forbidWritesOutside(folder);
  return folder;
}

}  // namespace sorvan::test::fuzz
