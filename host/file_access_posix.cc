#include "host/file_access_posix.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "host/host.h"

namespace {

// The extended attributes of a file, read through a descriptor where the file
// can be opened, otherwise through its name relative to its directory's.
class Attributes {
 public:
  Attributes(int directory, const std::string& name) {
    fd_ = ::openat(directory, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd_ < 0) path_ = "/proc/self/fd/" + std::to_string(directory) + "/" + name;
  }
  ~Attributes() {
    if (fd_ >= 0) ::close(fd_);
  }
  Attributes(const Attributes&) = delete;
  Attributes& operator=(const Attributes&) = delete;

  // The names, each ended by a zero byte; false if they cannot be listed,
  // true with none where the file system keeps no attributes.
  bool names(std::string& list) const {
    return fill(list, [this](char* buffer, std::size_t size) {
      return fd_ >= 0 ? ::flistxattr(fd_, buffer, size) : ::llistxattr(path_.c_str(), buffer, size);
    }) || errno == ENOTSUP;
  }
  bool value(const char* name, std::string& value) const {
    return fill(value, [this, name](char* buffer, std::size_t size) {
      return fd_ >= 0 ? ::fgetxattr(fd_, name, buffer, size) : ::lgetxattr(path_.c_str(), name, buffer, size);
    });
  }

 private:
  // Reads through `get` into `out`, with more room while it does not fit.
  template <typename Get>
  static bool fill(std::string& out, Get get) {
    out.clear();
    for (int attempt = 0; attempt < 8; ++attempt) {
      const ssize_t size = get(nullptr, 0);
      if (size < 0) return false;
      out.resize(static_cast<std::size_t>(size) + 1);
      const ssize_t n = get(out.data(), out.size());
      if (n >= 0) {
        out.resize(static_cast<std::size_t>(n));
        return true;
      }
      if (errno != ERANGE) return false;
    }
    return false;
  }

  int fd_ = -1;
  std::string path_;
};

constexpr char ACCESS_ACL[] = "system.posix_acl_access";

// An access ACL's entries. The system's form of the attribute is a version,
// then the tag, permissions and id of each entry, little-endian, in the order
// of their tags and, within one tag, of their ids.
enum AclTag : unsigned {
  ACL_OWNER = 0x01,
  ACL_USER = 0x02,
  ACL_OWNING_GROUP = 0x04,
  ACL_GROUP = 0x08,
  ACL_MASK = 0x10,
  ACL_OTHERS = 0x20,
};
constexpr std::uint32_t NO_ID = 0xFFFFFFFF;

struct AclEntry {
  unsigned tag;
  unsigned permissions;
  std::uint32_t id;
};

std::vector<AclEntry> entries_of(const std::string& acl) {
  std::vector<AclEntry> entries;
  const auto* bytes = reinterpret_cast<const unsigned char*>(acl.data());
  for (std::size_t at = 4; at + 8 <= acl.size(); at += 8) {
    const std::uint32_t id = bytes[at + 4] | bytes[at + 5] << 8 | bytes[at + 6] << 16 |
                             static_cast<std::uint32_t>(bytes[at + 7]) << 24;
    const unsigned tag = bytes[at] | static_cast<unsigned>(bytes[at + 1]) << 8;
    const unsigned permissions = (bytes[at + 2] | static_cast<unsigned>(bytes[at + 3]) << 8) & 7;
    entries.push_back({tag, permissions, id});
  }
  return entries;
}

std::string acl_of(std::vector<AclEntry> entries) {
  std::sort(entries.begin(), entries.end(), [](const AclEntry& a, const AclEntry& b) {
    return a.tag != b.tag ? a.tag < b.tag : a.id < b.id;
  });
  std::string acl = {2, 0, 0, 0};
  for (const AclEntry& entry : entries) {
    for (unsigned value : {entry.tag, entry.permissions}) {
      acl += static_cast<char>(value & 0xFF);
      acl += static_cast<char>(value >> 8);
    }
    for (int shift = 0; shift < 32; shift += 8) acl += static_cast<char>((entry.id >> shift) & 0xFF);
  }
  return acl;
}

// The permissions an entry of `tag` gives; 0 where there is none.
unsigned permissions_of(const std::vector<AclEntry>& entries, unsigned tag, unsigned otherwise) {
  for (const AclEntry& entry : entries) {
    if (entry.tag == tag) return entry.permissions;
  }
  return otherwise;
}

// The permission bits an access ACL gives the owning group: its own entry's,
// as far as the mask lets them through. Without that entry, none.
mode_t group_bits_of_acl(const std::string& acl) {
  const std::vector<AclEntry> entries = entries_of(acl);
  return static_cast<mode_t>((permissions_of(entries, ACL_OWNING_GROUP, 0) & permissions_of(entries, ACL_MASK, 7))
                             << 3);
}

// The ACL of a new file whose owner or group is not the old one's (`old`,
// with its ACL's `entries`, or none): the people the old file named keep
// what its mask let them have, the old owner and, where the group changed,
// the old group get entries of their own with their old access, and the new
// owning group and everyone else get nothing.
std::string narrowed_acl(const std::vector<AclEntry>& entries, const struct stat& old, const struct stat& now) {
  const unsigned old_mask = permissions_of(entries, ACL_MASK, 7);
  const unsigned owner = permissions_of(entries, ACL_OWNER, (old.st_mode >> 6) & 7);
  const unsigned group = permissions_of(entries, ACL_OWNING_GROUP, (old.st_mode >> 3) & 7) & old_mask;
  std::vector<AclEntry> kept = {{ACL_OWNER, owner, NO_ID}, {ACL_OWNING_GROUP, 0, NO_ID}, {ACL_OTHERS, 0, NO_ID}};
  for (const AclEntry& entry : entries) {
    const bool old_owner = entry.tag == ACL_USER && entry.id == old.st_uid && now.st_uid != old.st_uid;
    const bool old_group = entry.tag == ACL_GROUP && entry.id == old.st_gid && now.st_gid != old.st_gid;
    if ((entry.tag == ACL_USER || entry.tag == ACL_GROUP) && !old_owner && !old_group) {
      kept.push_back({entry.tag, entry.permissions & old_mask, entry.id});
    }
  }
  if (now.st_uid != old.st_uid) kept.push_back({ACL_USER, owner, static_cast<std::uint32_t>(old.st_uid)});
  if (now.st_gid != old.st_gid) kept.push_back({ACL_GROUP, group, static_cast<std::uint32_t>(old.st_gid)});
  unsigned mask = 0;
  for (const AclEntry& entry : kept) {
    if (entry.tag == ACL_USER || entry.tag == ACL_GROUP) mask |= entry.permissions;
  }
  kept.push_back({ACL_MASK, mask, NO_ID});
  return acl_of(std::move(kept));
}

// Gives the new file the owner and group of the one it replaces, as far as
// the user may: only the superuser may give a file away, and others may give
// it only a group they belong to. Returns what it got.
bool take_owner_of(int fd, const struct stat& old, struct stat& now) {
  if (::fchown(fd, old.st_uid, old.st_gid) != 0 && ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
    // It stays the user's own, in the user's group.
  }
  if (::fstat(fd, &now) != 0) return false;
  return now.st_uid == old.st_uid && now.st_gid == old.st_gid;
}

}  // namespace

// Where the owner and the group are kept, the old permissions are: where the
// ACL cannot be carried over, the owning group keeps no more than the ACL gave
// it (the group bits of an ACL's file are its mask, which may give more), and
// where it cannot even be read, the group gets nothing. Where they are not
// kept, the new group and the others get nothing, and the ACL keeps the
// access of the people the old file named, its owner among them.
unsigned take_access_of(int directory, const std::string& name, const struct stat& old, int fd,
                        int& warning_error) {
  unsigned warnings = SAVE_KEPT_ALL;
  auto lost = [&warnings, &warning_error](int error) {
    if ((warnings & SAVE_ATTRIBUTES_NOT_KEPT) == 0) warning_error = error;
    warnings |= SAVE_ATTRIBUTES_NOT_KEPT;
  };
  // The owner first, as changing it clears the set-user-ID bits.
  struct stat now = {};
  const bool owner_kept = take_owner_of(fd, old, now);
  mode_t mode = old.st_mode & 07777;
  std::vector<std::pair<std::string, std::string>> attributes;
  const Attributes source(directory, name);
  std::string names;
  bool acl_known = source.names(names);
  if (!acl_known) lost(errno);
  std::vector<AclEntry> acl;
  for (std::size_t at = 0; at < names.size();) {
    const std::string attribute = names.c_str() + at;
    at += attribute.size() + 1;
    std::string value;
    if (!source.value(attribute.c_str(), value)) {
      if (attribute == ACCESS_ACL) acl_known = false;
      lost(errno);
      continue;
    }
    if (attribute == ACCESS_ACL) {
      mode = (mode & ~mode_t{070}) | group_bits_of_acl(value);
      acl = entries_of(value);
      if (!owner_kept) continue;
    }
    attributes.emplace_back(attribute, std::move(value));
  }
  if (!acl_known) mode &= ~mode_t{070};
  if (!owner_kept) {
    warnings |= SAVE_OWNER_NOT_KEPT;
    mode &= ~mode_t{06077};
    attributes.emplace_back(ACCESS_ACL, narrowed_acl(acl, old, now));
  }
  if (::fchmod(fd, mode) != 0) lost(errno);
  // The ACL sets the group bits to its mask again, where it is copied.
  for (const auto& [attribute, value] : attributes) {
    if (::fsetxattr(fd, attribute.c_str(), value.data(), value.size(), 0) != 0) lost(errno);
  }
  return warnings;
}
