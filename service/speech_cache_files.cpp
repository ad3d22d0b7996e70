/*
 * Writes and reads the audio and timings files of one cached speech result. writeSpeechFiles makes
 * two unique temporary names with temporaryPathFor, has writeNew create and flush each one, then
 * renames the timings file and after it the MP3 into place. readSpeechFiles loads both whole
 * through readWhole. The only shared state is an atomic counter that keeps temporary names
 * distinct between threads, while the process id keeps them distinct between processes.
 */
#include "speech_cache_files.h"

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace verso::service {

namespace {

// Incremented atomically for each name, so two threads writing the same result at once never pick
// the same temporary file.
std::atomic<unsigned> temporaryCounter{0};

std::filesystem::path temporaryPathFor(const std::filesystem::path &path)
{
    // Example: for /c/tts/ab/abcd.mp3 in process 4242 with the counter reaching 7 the name is
    // /c/tts/ab/abcd.mp3.4242-7.tmp; the part before the first '.' stays the key, so the store's
    // trim groups the file with its result.
    return path.string() + "." + std::to_string(::getpid()) + "-" + std::to_string(++temporaryCounter) + ".tmp";
}

// Creates `path` (which must not exist), writes `bytes` and flushes them to disk.
bool writeNew(const std::filesystem::path &path, std::string_view bytes)
{
    // O_EXCL makes the open fail when a file of that name already exists, so a leftover temporary
    // file is never written into.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    bool ok = true;
    // Loops because write may store fewer bytes than asked; an interrupted call is retried, and a
    // zero or failed write ends with false.
    for (std::size_t done = 0; ok && done < bytes.size();) {
        const ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (written < 0 && errno == EINTR)
            continue;
        ok = written > 0;
        if (ok)
            done += static_cast<std::size_t>(written);
    }
    // The data reaches the disk before the caller gives the file its final name. The descriptor is
    // closed in every case, and a failing close also gives false.
    ok = ok && ::fdatasync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

bool readWhole(const std::filesystem::path &path, std::string &out)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat status {};
    // Only a regular file is read; its fstat size sets how many bytes are expected, and a file
    // that ends early makes the read fail. A zero-size file reads as an empty string.
    bool ok = ::fstat(fd, &status) == 0 && S_ISREG(status.st_mode);
    if (ok) {
        out.resize(static_cast<std::size_t>(status.st_size));
        std::size_t got = 0;
        while (ok && got < out.size()) {
            const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
            if (n < 0 && errno == EINTR)
                continue;
            ok = n > 0;
            if (ok)
                got += static_cast<std::size_t>(n);
        }
    }
    ::close(fd);
    return ok;
}

} // namespace

bool writeSpeechFiles(const std::filesystem::path &mp3Path, std::string_view mp3,
                      const std::filesystem::path &timingsPath, std::string_view timings)
{
    const std::filesystem::path mp3Temporary = temporaryPathFor(mp3Path);
    const std::filesystem::path timingsTemporary = temporaryPathFor(timingsPath);
    // Timings are written first; if either write fails no rename happens and the cleanup below
    // removes whatever temporary file exists.
    bool ok = writeNew(timingsTemporary, timings) && writeNew(mp3Temporary, mp3);
    ok = ok && std::rename(timingsTemporary.c_str(), timingsPath.c_str()) == 0;
    if (ok && std::rename(mp3Temporary.c_str(), mp3Path.c_str()) != 0) {
        // Timings without their audio would never be served; take them back.
        ::unlink(timingsPath.c_str());
        ok = false;
    }
    if (!ok) {
        ::unlink(timingsTemporary.c_str());
        ::unlink(mp3Temporary.c_str());
    }
    return ok;
}

bool readSpeechFiles(const std::filesystem::path &mp3Path, std::string &mp3, const std::filesystem::path &timingsPath,
                     std::string &timings)
{
    // Timings are read first, the same order in which they are renamed into place; an empty file
    // counts as missing.
    return readWhole(timingsPath, timings) && !timings.empty() && readWhole(mp3Path, mp3) && !mp3.empty();
}

} // namespace verso::service
