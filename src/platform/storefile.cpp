#include "platform/storefile.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <cerrno>
#include <chrono>
#include <thread>

namespace qel::storefile {

namespace {

using Clock = std::chrono::steady_clock;

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// The bytes of the regular file open as fd, and its permissions.
std::optional<QByteArray> readAll(int fd, mode_t& mode) {
  struct stat st {};
  QFile f;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
      !f.open(fd, QIODevice::ReadOnly, QFileDevice::DontCloseHandle))
    return std::nullopt;
  mode = st.st_mode & 07777;
  QByteArray bytes = f.readAll();
  return f.error() == QFileDevice::NoError ? std::optional(bytes) : std::nullopt;
}

// Whether the folder's entry `name` is the file open as fd.
bool names(int dir, const QByteArray& name, int fd) {
  struct stat open {};
  struct stat named {};
  return ::fstat(fd, &open) == 0 &&
         ::fstatat(dir, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
         open.st_dev == named.st_dev && open.st_ino == named.st_ino;
}

// Locks fd, waiting for a running save until the deadline: 0, or why not.
int lock(int fd, Clock::time_point deadline) {
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return 0;
    if ((errno != EWOULDBLOCK && errno != EINTR) || Clock::now() >= deadline) return errno;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

// The store open and locked, made empty where there is none (`created`).
// Saves of all copies of the game take turns on this lock; one that waited
// while another replaced the file tries again on the new one. Where there
// are no locks (NFS without its lock service) saves go unguarded.
int openLocked(int dir, const QByteArray& name, bool& locked, bool& created) {
  constexpr int kFlags = O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  const auto deadline = Clock::now() + std::chrono::seconds(3);
  do {
    int fd = ::openat(dir, name.constData(), kFlags | O_CREAT | O_EXCL, 0666);
    created = fd >= 0;
    if (!created && errno == EEXIST) fd = ::openat(dir, name.constData(), kFlags);
    if (fd < 0 && errno != ENOENT) return -1;
    if (fd < 0) continue;  // removed in between: made anew
    const int error = lock(fd, deadline);
    locked = error == 0;
    if (error == ENOLCK || (locked && names(dir, name, fd))) return fd;
    ::close(fd);
    if (!locked) return -1;
  } while (Clock::now() < deadline);
  return -1;
}

// A save file of this save's own beside the store, private from its
// creation: made anew, so that nothing is ever written through. Under the
// lock one name serves every save, and what a killed save left there is
// removed first; anything else in its place (a link, a FIFO, a file of more
// links than one) is no save's, and fails the save. Without locks each save
// takes a name of its own, so that none renames a file another one writes.
int createSaveFile(int dir, QByteArray& name, bool locked) {
  constexpr int kFlags = O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
  struct stat st {};
  if (!locked)
    name += '-' + QByteArray::number(QRandomGenerator::system()->generate64(), 36);
  else if (::fstatat(dir, name.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
           (!S_ISREG(st.st_mode) || st.st_nlink != 1 || ::unlinkat(dir, name.constData(), 0) != 0))
    return -1;
  return ::openat(dir, name.constData(), kFlags, 0600);
}

// Given its permissions before any text goes in, filled (a short write, as
// on a full disk, fails) and on disk.
bool fill(int fd, const QByteArray& text, mode_t mode) {
  QFile f;
  return ::fchmod(fd, mode) == 0 &&
         f.open(fd, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::DontCloseHandle) &&
         f.write(text) == text.size() && f.flush() && ::fsync(fd) == 0;
}

}  // namespace

QByteArray read(const QString& path) {
  const Fd fd(
      ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  mode_t mode = 0;
  return fd.get() < 0 ? QByteArray() : readAll(fd.get(), mode).value_or(QByteArray());
}

bool replace(const QString& path,
             const std::function<std::optional<QByteArray>(const QByteArray&)>& edit) {
  const QFileInfo info(path);
  if (!QDir().mkpath(info.absolutePath())) return false;  // e.g. a file in the folder's place
  // A linked store is replaced at its target, so that the link stays.
  const QFileInfo target(info.isSymLink() ? info.canonicalFilePath() : info.absoluteFilePath());
  if (target.filePath().isEmpty()) return false;  // a link to nothing
  const Fd dir(::open(QFile::encodeName(target.absolutePath()).constData(),
                      O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  const QByteArray name = QFile::encodeName(target.fileName());
  bool locked = false, created = false;
  const Fd store(dir.get() < 0 ? -1 : openLocked(dir.get(), name, locked, created));
  mode_t mode = 0;
  std::optional<QByteArray> text;
  if (store.get() >= 0) text = readAll(store.get(), mode);
  if (text) text = edit(*text);
  bool renamed = false;
  if (text) {
    QByteArray temporary = name + ".qelsave";
    const Fd save(createSaveFile(dir.get(), temporary, locked));
    renamed = save.get() >= 0 && fill(save.get(), *text, mode) &&
              ::renameat(dir.get(), temporary.constData(), dir.get(), name.constData()) == 0;
    if (save.get() >= 0 && !renamed) ::unlinkat(dir.get(), temporary.constData(), 0);
  }
  // A store made only to hold the lock goes with a failed save.
  if (!renamed && created && names(dir.get(), name, store.get()))
    ::unlinkat(dir.get(), name.constData(), 0);
  // The folder synced, so that a power cut can't take the rename back.
  return renamed && ::fsync(dir.get()) == 0;
}

}  // namespace qel::storefile
