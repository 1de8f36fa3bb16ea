/*
 * Opens folders and files by descriptor and reads lyric files within a size limit. A LyricFolder
 * keeps its folder open, and names are opened relative to that descriptor, so listing and reading
 * stay in the same folder even if its path changes. Ownership moves along with FileDescriptor,
 * which closes what it holds. Failures come back as empty results.
 */
#include "host/lyric_files/lyric_file_access.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <memory>

#include "host/lyric_files/lyric_texts.h"

namespace mirl::lyric_files {
namespace {

// O_NOFOLLOW refuses a name that is itself a link, and O_NONBLOCK keeps the opening of a FIFO from
// waiting for a writer.
constexpr int read_flags = O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY;
// Links are followed here, so .lyrics may point to a folder elsewhere.
constexpr int folder_flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

struct CloseDir {
  void operator()(DIR* dir) const { closedir(dir); }
};
using DirPtr = std::unique_ptr<DIR, CloseDir>;

// Asks the open descriptor and not the path, so the answer is about the very file that will be
// read. The size is set only on success.
bool is_regular(int fd, off_t* size) {
  struct stat status {};
  if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) return false;
  *size = status.st_size;
  return true;
}

// Reads up to `limit` bytes; nothing on a read error.
std::optional<std::string> read_at_most(int fd, std::size_t limit) {
  std::string bytes(limit, '\0');
  std::size_t filled = 0;
  while (filled < limit) {
    const ssize_t count = read(fd, bytes.data() + filled, limit - filled);
    // A signal interrupted the read before any data came, so it is tried again.
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return std::nullopt;
    // End of file: the buffer is then cut to what was filled.
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
  }
  bytes.resize(filled);
  return bytes;
}

}  // namespace

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    if (fd_ >= 0) close(fd_);
    // Releasing the other descriptor leaves it at -1, so the two objects do not close the same one
    // twice.
    fd_ = other.release();
  }
  return *this;
}

FileDescriptor::~FileDescriptor() {
  if (fd_ >= 0) close(fd_);
}

int FileDescriptor::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

std::optional<LyricFolder> LyricFolder::open(const std::string& path) {
  FileDescriptor fd(::open(path.c_str(), folder_flags));
  if (!fd.valid()) return std::nullopt;
  return LyricFolder(std::move(fd));
}

std::optional<LyricFolder> LyricFolder::open_folder(const std::string& name) const {
  FileDescriptor fd(openat(fd_.get(), name.c_str(), folder_flags));
  if (!fd.valid()) return std::nullopt;
  return LyricFolder(std::move(fd));
}

std::vector<std::string> LyricFolder::names() const {
  // The listing gets a descriptor of its own, which closedir closes.
  const int listing_fd = fcntl(fd_.get(), F_DUPFD_CLOEXEC, 0);
  if (listing_fd < 0) return {};
  // On success the stream owns the descriptor. On failure it does not, so it is closed by hand
  // below.
  const DirPtr dir(fdopendir(listing_fd));
  if (!dir) {
    close(listing_fd);
    return {};
  }
  // A duplicated descriptor shares its read position with fd_, so without this a second listing
  // would start where the first one ended.
  rewinddir(dir.get());
  std::vector<std::string> names;
  while (names.size() < max_folder_names) {
    const dirent* entry = readdir(dir.get());
    if (entry == nullptr) break;
    const std::string_view name(entry->d_name);
    if (name != "." && name != "..") names.emplace_back(name);
  }
  return names;
}

std::optional<FileDescriptor> LyricFolder::open_regular_file(const std::string& name) const {
  // A slash could lead out of this folder. The name ".." has none, but it is a folder and fails
  // the check for a regular file.
  if (name.find('/') != std::string::npos) return std::nullopt;
  FileDescriptor fd(openat(fd_.get(), name.c_str(), read_flags));
  off_t size = 0;
  if (!fd.valid() || !is_regular(fd.get(), &size)) return std::nullopt;
  return fd;
}

std::optional<std::string> LyricFolder::read_lyric_file(const std::string& name) const {
  const auto fd = open_regular_file(name);
  off_t size = 0;
  // A file known to be too large is turned away before the buffer is allocated.
  if (!fd || !is_regular(fd->get(), &size) || size > static_cast<off_t>(max_lyric_bytes)) {
    return std::nullopt;
  }
  // One byte more than allowed tells a file that grew since fstat from one that did not.
  auto bytes = read_at_most(fd->get(), max_lyric_bytes + 1);
  if (!bytes || bytes->size() > max_lyric_bytes) return std::nullopt;
  return bytes;
}

std::optional<TrackFile> open_track_file(const std::string& path) {
  std::error_code error;
  // Resolving links first gives the real folder and name, and the file can then be opened with
  // O_NOFOLLOW.
  const std::string real_path = std::filesystem::canonical(path, error).string();
  if (error) return std::nullopt;
  const auto slash = real_path.rfind('/');
  if (slash == std::string::npos || slash + 1 == real_path.size()) return std::nullopt;
  // For a file directly under the root the part before the slash is empty, so "/" is given
  // instead.
  auto folder = LyricFolder::open(slash == 0 ? "/" : real_path.substr(0, slash));
  if (!folder) return std::nullopt;
  std::string name = real_path.substr(slash + 1);
  auto file = folder->open_regular_file(name);
  if (!file) return std::nullopt;
  return TrackFile{std::move(*folder), std::move(name), std::move(*file)};
}

}  // namespace mirl::lyric_files
