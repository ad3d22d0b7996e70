/*
 * Reads whole files from outside, refusing anything but a regular file and anything over a byte
 * limit. On Unix, read and regularFileSize each open the name once without blocking and judge the
 * open descriptor with fstat; elsewhere QFileInfo and QFile do the checks. read then hands a read
 * function to readAll, which fills one growing array up to the end of the file or one byte past
 * the limit, and leaves the requested spare capacity after the data.
 */
#include "core/platform/bounded_file.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <functional>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace verso {

namespace {

// A failure carries no bytes, only its one-line reason.
BoundedRead failed(const QString &why)
{
    return {std::nullopt, why};
}

QString tooLarge(qint64 maxBytes)
{
    return QStringLiteral("larger than %1 bytes").arg(maxBytes);
}

// Reads until the end or one byte past the limit, whichever comes first; `readSome`
// returns the count read, 0 at the end, -1 on failure.
template <typename ReadSome>
BoundedRead readAll(qint64 expected, qint64 maxBytes, qsizetype spare, ReadSome readSome,
                    const std::function<QString()> &errorText)
{
    QByteArray bytes;
    // Sized from the reported file size (capped at the limit), plus the caller's spare bytes, plus
    // one for the byte that shows a file is too large.
    bytes.reserve(qsizetype(std::min(expected, maxBytes)) + spare + 1);
    qint64 got = 0;
    for (;;) {
        // Grow in steps, so that a file that grows while it is read costs no more than the limit.
        const qint64 room = std::min<qint64>(std::max<qint64>(expected - got, 0) + 64 * 1024,
                                             maxBytes + 1 - got);
        // Each step asks for the rest of the expected size plus 64 KiB, but never more than
        // maxBytes + 1 in total. Example: with expected 100 and limit 1000, the first room is
        // min(65636, 1001) = 1001. After 100 bytes the next room is min(65536, 901) = 901; that
        // read returns 0, and the array is cut back to 100.
        bytes.resize(qsizetype(got + room));
        const qint64 n = readSome(bytes.data() + got, room);
        if (n < 0)
            return failed(QStringLiteral("cannot read: ") + errorText());
        if (n == 0)
            break;
        got += n;
        // Reaching maxBytes + 1 already shows the file is too large, so no more than that is ever
        // read.
        if (got > maxBytes)
            return failed(tooLarge(maxBytes));
    }
    bytes.resize(qsizetype(got));
    // Resizing down keeps the capacity, so this reserves only when the room left is still short of
    // `spare`.
    if (bytes.capacity() - bytes.size() < spare)
        bytes.reserve(qsizetype(got) + spare);
    return {std::move(bytes), QString()};
}

} // namespace

BoundedRead BoundedFile::read(const QString &path, qint64 maxBytes, qsizetype spareCapacity)
{
    if (path.isEmpty())
        return failed(QStringLiteral("no file named"));
#ifdef Q_OS_UNIX
    // Opened without blocking, then checked on the open descriptor: a FIFO would otherwise
    // wait for a writer, and a check by name could be raced by a swap of the file.
    const QByteArray name = QFile::encodeName(path);
    // O_NONBLOCK has no effect on reads from a regular file, so once fstat confirms one, the reads
    // below behave normally. O_NOCTTY keeps a terminal from becoming the controlling one.
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return failed(QStringLiteral("cannot read: ") + QString::fromLocal8Bit(std::strerror(errno)));
    struct stat status {};
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        ::close(fd);
        return failed(QStringLiteral("not a regular file"));
    }
    // A size already over the limit is refused before any byte is read.
    if (status.st_size > maxBytes) {
        ::close(fd);
        return failed(tooLarge(maxBytes));
    }
    int lastErrno = 0;
    BoundedRead result = readAll(
        qint64(status.st_size), maxBytes, spareCapacity,
        [fd, &lastErrno](char *into, qint64 room) -> qint64 {
            for (;;) {
                const ssize_t n = ::read(fd, into, size_t(room));
                // A read interrupted by a signal is retried. Any other failure saves errno for the
                // message, since later calls may change it.
                if (n < 0 && errno == EINTR)
                    continue;
                if (n < 0)
                    lastErrno = errno;
                return qint64(n);
            }
        },
        [&lastErrno] { return QString::fromLocal8Bit(std::strerror(lastErrno)); });
    ::close(fd);
    return result;
#else
    const QFileInfo info(path);
    // A missing file passes this check and is reported by the open below with QFile's error text.
    if (info.exists() && !info.isFile())
        return failed(QStringLiteral("not a regular file"));
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return failed(QStringLiteral("cannot read: ") + file.errorString());
    // A sequential device is refused here as well.
    if (file.isSequential())
        return failed(QStringLiteral("not a regular file"));
    if (file.size() > maxBytes)
        return failed(tooLarge(maxBytes));
    return readAll(
        file.size(), maxBytes, spareCapacity,
        [&file](char *into, qint64 room) { return file.read(into, room); },
        [&file] { return file.errorString(); });
#endif
}

std::optional<qint64> BoundedFile::regularFileSize(const QString &path, qint64 maxBytes,
                                                   QString *error)
{
    // Writes the reason only when the caller gave a place for it.
    const auto fail = [error](const QString &why) -> std::optional<qint64> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    if (path.isEmpty())
        return fail(QStringLiteral("no file named"));
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    const int fd = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return fail(QStringLiteral("cannot read: ") + QString::fromLocal8Bit(std::strerror(errno)));
    struct stat status {};
    // The descriptor is closed at once, because only the size is wanted.
    const bool regular = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    ::close(fd);
    if (!regular)
        return fail(QStringLiteral("not a regular file"));
    if (status.st_size > maxBytes)
        return fail(tooLarge(maxBytes));
    return qint64(status.st_size);
#else
    const QFileInfo info(path);
    if (!info.exists())
        return fail(QStringLiteral("cannot read: no such file"));
    if (!info.isFile())
        return fail(QStringLiteral("not a regular file"));
    if (info.size() > maxBytes)
        return fail(tooLarge(maxBytes));
    return info.size();
#endif
}

} // namespace verso
