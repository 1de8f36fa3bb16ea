#pragma once

#include <optional>
#include <string>
#include <vector>

// The POSIX side of the lyric finder. Every file is opened relative to a folder already open,
// without following a symbolic link and without blocking, and only a regular file is read, so
// a name can never lead outside the folder or hang on a FIFO.
namespace mirl::lyric_files {

// An owned file descriptor.
class FileDescriptor {
 public:
  FileDescriptor() = default;
  explicit FileDescriptor(int fd) : fd_(fd) {}
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  FileDescriptor(FileDescriptor&& other) noexcept : fd_(other.release()) {}
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  ~FileDescriptor();

  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] bool valid() const { return fd_ >= 0; }
  int release();

 private:
  int fd_ = -1;
};

// An open folder and the files in it.
class LyricFolder {
 public:
  // Opens a folder by path; a link to a folder is followed, a link loop is not a folder.
  static std::optional<LyricFolder> open(const std::string& path);
  // Opens the folder `name` inside this one.
  [[nodiscard]] std::optional<LyricFolder> open_folder(const std::string& name) const;

  // The names in the folder, at most `max_folder_names` of them.
  [[nodiscard]] std::vector<std::string> names() const;
  // The bytes of the regular file `name`, which is not a link and holds at most max_lyric_bytes;
  // nothing for any other file or when it cannot be read.
  [[nodiscard]] std::optional<std::string> read_lyric_file(const std::string& name) const;
  // The regular file `name`, not a link, opened for reading.
  [[nodiscard]] std::optional<FileDescriptor> open_regular_file(const std::string& name) const;

 private:
  explicit LyricFolder(FileDescriptor fd) : fd_(std::move(fd)) {}
  FileDescriptor fd_;
};

// Reading a folder stops here, so a huge folder on a slow disk costs a bounded time.
inline constexpr std::size_t max_folder_names = 100'000;

// A track's file by its real path: the folder it really lies in, its name there and the file.
struct TrackFile {
  LyricFolder folder;
  std::string name;
  FileDescriptor file;
};

// Resolves the track's links and opens it; nothing unless it is a regular file.
std::optional<TrackFile> open_track_file(const std::string& path);

}  // namespace mirl::lyric_files
