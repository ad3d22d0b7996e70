/*
 * Runs each synthesis in a child process started from this same program with --speech-worker,
 * talking to it over two pipes with raw binary values. In the service,
 * SpeechSynthesizer::synthesize starts or restarts the Worker as needed and calls exchange, which
 * writes the voice and text, each after a 32-bit length, and reads back the dropped-message total,
 * a success byte and then either an error or the rate, samples, words and clause ends, all against
 * one deadline. In the child, runWorker reads the same requests from standard input, synthesises
 * them with SpeechEngine and writes replies in that order to standard output. A broken or late
 * exchange kills the child, which is started again on the next attempt.
 */
#include "speech_synthesizer.h"

#include "speech_engine.h"

#include <espeak-ng/speak_lib.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <atomic>
#include <mutex>
#include <thread>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

// The environment passed on unchanged to the spawned worker.
extern char **environ;

namespace verso::service {

namespace {

// Lengths above these limits make the worker exit with status 1; longestText also bounds the word
// and clause-end counts the service accepts.
constexpr std::uint32_t longestVoiceName = 64;
constexpr std::uint32_t longestText = 1 << 20;

using Clock = std::chrono::steady_clock;

bool writeAll(int fd, const void *data, std::size_t size)
{
    const auto *bytes = static_cast<const char *>(data);
    while (size > 0) {
        const ssize_t written = ::write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

// Reads exactly `size` bytes; false on end of file, error or when `deadline` passes.
bool readAll(int fd, void *data, std::size_t size, const Clock::time_point *deadline)
{
    auto *bytes = static_cast<char *>(data);
    while (size > 0) {
        if (deadline) {
            // The time left is recomputed on every pass, so the deadline covers the whole read and
            // not each chunk; poll returning on timeout or error gives false.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - Clock::now()).count();
            if (left <= 0)
                return false;
            pollfd waiting{fd, POLLIN, 0};
            const int ready = ::poll(&waiting, 1, static_cast<int>(left));
            if (ready < 0 && errno == EINTR)
                continue;
            if (ready <= 0)
                return false;
        }
        // Without a deadline, as in the worker, read blocks until data or end of file.
        const ssize_t got = ::read(fd, bytes, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return false;
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return true;
}

template <typename T>
void append(std::string &out, const T &value)
{
    // The value's raw bytes in this machine's layout; the other side reads them with readValue of
    // the same type, so both must use identical types.
    out.append(reinterpret_cast<const char *>(&value), sizeof value);
}

template <typename T>
bool readValue(int fd, T &value, const Clock::time_point *deadline)
{
    return readAll(fd, &value, sizeof value, deadline);
}

// Counts espeak-ng's "No envelope" lines (hundreds per synthesis, of no use to anyone)
// and passes other standard error lines on, marked as the worker's.
std::atomic<std::uint64_t> droppedMessages{0};

// Redirects this process's standard error into a pipe read by a detached thread: each complete
// line containing "No envelope" is counted, and every other line goes, with a prefix, to a
// duplicate of the original standard error. If the pipe or the redirection fails, standard error
// is left as it was.
void filterStandardError()
{
    int lines[2];
    if (::pipe2(lines, O_CLOEXEC) != 0)
        return;
    // The original standard error is duplicated before being replaced, so the thread still has
    // somewhere to write.
    const int original = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (original < 0 || ::dup2(lines[1], STDERR_FILENO) < 0) {
        ::close(lines[0]);
        ::close(lines[1]);
        return;
    }
    ::close(lines[1]);
    std::thread([from = lines[0], original] {
        std::string pending;
        char chunk[4096];
        for (;;) {
            const ssize_t got = ::read(from, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
            if (got <= 0)
                return;
            pending.append(chunk, static_cast<std::size_t>(got));
            for (std::size_t end; (end = pending.find('\n')) != std::string::npos; pending.erase(0, end + 1)) {
                const std::string_view line(pending.data(), end);
                if (line.find("No envelope") != std::string_view::npos) {
                    ++droppedMessages;
                } else {
                    const std::string marked = "verso-service: speech worker: " + std::string(line) + "\n";
                    writeAll(original, marked.data(), marked.size());
                }
            }
            // A partial line growing past 64 KiB is dropped, keeping the buffer bounded.
            if (pending.size() > 64 * 1024)
                pending.clear();
        }
    }).detach();
}

} // namespace

// The parent's side of one worker process. Only its owner's thread touches it, except
// kill(), which may come from any thread.
struct SpeechSynthesizer::Worker {
    mutable std::mutex pidMutex;
    pid_t pid = -1;
    int toWorker = -1;
    int fromWorker = -1;

    bool running() const { return pid > 0; }

    // Both pipes are close-on-exec, so only the ends duplicated onto descriptors 0 and 1 reach the
    // child; the parent then closes the child's ends and keeps the request pipe's write end and
    // the reply pipe's read end.
    bool start(std::string &error)
    {
        int request[2];
        int reply[2];
        if (::pipe2(request, O_CLOEXEC) != 0) {
            error = "cannot create a pipe for the speech worker";
            return false;
        }
        if (::pipe2(reply, O_CLOEXEC) != 0) {
            ::close(request[0]);
            ::close(request[1]);
            error = "cannot create a pipe for the speech worker";
            return false;
        }
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, request[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, reply[1], STDOUT_FILENO);
        // The service blocks its stop signals and ignores SIGPIPE; the worker starts clean.
        posix_spawnattr_t attributes;
        posix_spawnattr_init(&attributes);
        sigset_t none;
        sigemptyset(&none);
        sigset_t defaults;
        sigemptyset(&defaults);
        sigaddset(&defaults, SIGPIPE);
        sigaddset(&defaults, SIGTERM);
        sigaddset(&defaults, SIGINT);
        posix_spawnattr_setsigmask(&attributes, &none);
        posix_spawnattr_setsigdefault(&attributes, &defaults);
        // Both flags are needed for the empty mask and the default dispositions to apply in the
        // child.
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
        char program[] = "verso-service";
        char option[] = "--speech-worker";
        char *arguments[] = {program, option, nullptr};
        pid_t started = -1;
        // /proc/self/exe is the running program's own binary on Linux; the child gets the
        // --speech-worker argument.
        const int failure = posix_spawn(&started, "/proc/self/exe", &actions, &attributes, arguments, environ);
        posix_spawn_file_actions_destroy(&actions);
        posix_spawnattr_destroy(&attributes);
        ::close(request[0]);
        ::close(reply[1]);
        // posix_spawn returns an error number rather than setting errno, hence strerror(failure).
        if (failure != 0) {
            ::close(request[1]);
            ::close(reply[0]);
            error = std::string("cannot start the speech worker: ") + std::strerror(failure);
            return false;
        }
        // pid is written under pidMutex because kill() may read it from another thread.
        std::lock_guard<std::mutex> lock(pidMutex);
        pid = started;
        toWorker = request[1];
        fromWorker = reply[0];
        return true;
    }

    // Closes the pipes, makes sure the process is gone and reaps it.
    void stop(bool force)
    {
        // Closing the request pipe gives the child end of file on standard input, which ends its
        // loop with status 0; without force the parent waits for that exit.
        if (toWorker >= 0)
            ::close(toWorker);
        if (fromWorker >= 0)
            ::close(fromWorker);
        toWorker = fromWorker = -1;
        if (pid > 0) {
            if (force)
                ::kill(pid, SIGKILL);
            int status = 0;
            // Reaps the child so no zombie remains; the wait is retried when a signal interrupts
            // it.
            while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
            }
        }
        std::lock_guard<std::mutex> lock(pidMutex);
        pid = -1;
    }

    void kill()
    {
        // Only sends the signal; the owner thread reaps the process later in stop.
        std::lock_guard<std::mutex> lock(pidMutex);
        if (pid > 0)
            ::kill(pid, SIGKILL);
    }

    // True when the process has ended since it was started (reaping it).
    bool hasExited()
    {
        int status = 0;
        // WNOHANG checks without blocking; a true result leaves pid set until stop(false) clears
        // it.
        return pid > 0 && ::waitpid(pid, &status, WNOHANG) == pid;
    }
};

namespace {

enum class Exchange { Done, Broken };

Exchange exchange(int toWorker, int fromWorker, std::string_view voice, std::string_view text,
                  Clock::time_point deadline, SynthesizedSpeech &speech, std::uint64_t &dropped, std::string &error)
{
    std::string request;
    append(request, static_cast<std::uint32_t>(voice.size()));
    request.append(voice);
    append(request, static_cast<std::uint32_t>(text.size()));
    request.append(text);
    if (!writeAll(toWorker, request.data(), request.size()))
        return Exchange::Broken;

    const int fd = fromWorker;
    std::uint8_t ok = 0;
    // Every reply begins with the worker's running total of dropped engine lines, then a byte that
    // is 0 for an error.
    if (!readValue(fd, dropped, &deadline) || !readValue(fd, ok, &deadline))
        return Exchange::Broken;
    if (!ok) {
        std::uint32_t length = 0;
        // An error longer than 4096 bytes counts as a broken worker; a well-formed error ends the
        // exchange as Done with `error` set.
        if (!readValue(fd, length, &deadline) || length > 4096)
            return Exchange::Broken;
        error.resize(length);
        return readAll(fd, error.data(), length, &deadline) ? Exchange::Done : Exchange::Broken;
    }
    std::int32_t rate = 0;
    std::uint64_t sampleCount = 0;
    // A sample count above 2^32 is rejected before resizing, which bounds the allocation.
    if (!readValue(fd, rate, &deadline) || !readValue(fd, sampleCount, &deadline) || sampleCount > (1ULL << 32))
        return Exchange::Broken;
    speech.sampleRate = rate;
    speech.samples.resize(sampleCount);
    if (!readAll(fd, speech.samples.data(), sampleCount * sizeof(std::int16_t), &deadline))
        return Exchange::Broken;
    std::uint32_t wordCount = 0;
    if (!readValue(fd, wordCount, &deadline) || wordCount > longestText)
        return Exchange::Broken;
    speech.words.resize(wordCount);
    // Each word is read field by field in the order the worker writes them: sample, text position,
    // length.
    for (SpokenWord &word : speech.words) {
        if (!readValue(fd, word.sample, &deadline) || !readValue(fd, word.textPosition, &deadline)
            || !readValue(fd, word.length, &deadline))
            return Exchange::Broken;
    }
    std::uint32_t endCount = 0;
    if (!readValue(fd, endCount, &deadline) || endCount > longestText)
        return Exchange::Broken;
    speech.clauseEnds.resize(endCount);
    if (!readAll(fd, speech.clauseEnds.data(), endCount * sizeof(std::uint64_t), &deadline))
        return Exchange::Broken;
    return Exchange::Done;
}

} // namespace

SpeechSynthesizer::SpeechSynthesizer(std::chrono::milliseconds deadline)
    : _worker(new Worker)
    , _deadline(deadline)
{
}

SpeechSynthesizer::~SpeechSynthesizer()
{
    // Forced: the worker is killed and reaped rather than asked to finish.
    _worker->stop(true);
    delete _worker;
}

bool SpeechSynthesizer::start(std::string &error)
{
    // True when already running, false once shut down, without touching the worker.
    if (_shutDown || _worker->running())
        return !_shutDown;
    // A new process counts its dropped lines from zero again.
    _reportedByWorker = 0;
    return _worker->start(error);
}

pid_t SpeechSynthesizer::workerProcess() const
{
    std::lock_guard<std::mutex> lock(_worker->pidMutex);
    return _worker->pid;
}

void SpeechSynthesizer::shutDown()
{
    _shutDown = true;
    _worker->kill();
}

SynthesisFailure SpeechSynthesizer::synthesize(std::string_view voiceName, std::string_view utf8Text,
                                               SynthesizedSpeech &speech, std::string &error)
{
    Worker &worker = *_worker;
    // One deadline covers both attempts, so a retry gets no fresh allowance.
    const Clock::time_point deadline = Clock::now() + _deadline;
    // A worker that broke (died while idle, or was killed under way) gets one more try
    // with a fresh worker; a text that breaks the worker twice fails. Past the deadline
    // the worker is killed and the text is not tried again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // A worker that died while idle is reaped here and started again below.
        if (worker.running() && worker.hasExited())
            worker.stop(false);
        if (_shutDown) {
            error = "the service is stopping";
            return SynthesisFailure::Failed;
        }
        if (!worker.running()) {
            if (!worker.start(error))
                return SynthesisFailure::Failed;
            _reportedByWorker = 0;
        }
        speech = SynthesizedSpeech{};
        error.clear();
        std::uint64_t reported = _reportedByWorker;
        if (exchange(worker.toWorker, worker.fromWorker, voiceName, utf8Text, deadline, speech, reported, error)
            == Exchange::Done) {
            // The worker sends a running total; only its growth since the last reply is added.
            // Example: last 300, now 420, adds 120.
            if (reported > _reportedByWorker)
                _droppedMessages += reported - _reportedByWorker;
            _reportedByWorker = reported;
            // An error reply is a failure of the text, not of the worker, so it is not retried.
            return error.empty() ? SynthesisFailure::None : SynthesisFailure::Failed;
        }
        // Any broken exchange kills and reaps the worker, so a half-read reply never runs into the
        // next request.
        worker.stop(true);
        // Checked after the kill, so a timed-out worker is already gone when TimedOut is returned.
        if (Clock::now() >= deadline) {
            error = "the speech synthesiser took too long on this text";
            return SynthesisFailure::TimedOut;
        }
    }
    error = "the speech synthesiser failed on this text";
    return SynthesisFailure::Failed;
}

std::string SpeechSynthesizer::engineVersion()
{
    const char *path = nullptr;
    // Only queries the library's version string; a null result becomes "unknown".
    const char *version = espeak_Info(&path);
    return version ? std::string(version) : std::string("unknown");
}

int SpeechSynthesizer::runWorker()
{
    // Set up before the first request, so engine messages from every synthesis are filtered.
    filterStandardError();
    for (;;) {
        std::uint32_t voiceLength = 0;
        if (!readValue(STDIN_FILENO, voiceLength, nullptr))
            return 0;  // the service closed the pipe: done
        // A voice name longer than 64 bytes ends the worker with status 1; the service then sees a
        // broken exchange.
        if (voiceLength > longestVoiceName)
            return 1;
        std::string voice(voiceLength, '\0');
        std::uint32_t textLength = 0;
        if (!readAll(STDIN_FILENO, voice.data(), voiceLength, nullptr) || !readValue(STDIN_FILENO, textLength, nullptr)
            || textLength > longestText)
            return 1;
        std::string text(textLength, '\0');
        if (!readAll(STDIN_FILENO, text.data(), textLength, nullptr))
            return 1;

        SynthesizedSpeech speech;
        std::string error;
        const bool spoken = SpeechEngine::synthesize(voice, text, speech, error);
        std::string reply;
        // The total dropped so far leads every reply, success or not.
        append(reply, droppedMessages.load());
        if (!spoken) {
            append(reply, std::uint8_t(0));
            // The error is cut to 4096 bytes, the most the service reads.
            append(reply, static_cast<std::uint32_t>(std::min<std::size_t>(error.size(), 4096)));
            reply.append(error, 0, 4096);
        } else {
            append(reply, std::uint8_t(1));
            append(reply, static_cast<std::int32_t>(speech.sampleRate));
            append(reply, static_cast<std::uint64_t>(speech.samples.size()));
            reply.append(reinterpret_cast<const char *>(speech.samples.data()), speech.samples.size() * sizeof(std::int16_t));
            append(reply, static_cast<std::uint32_t>(speech.words.size()));
            for (const SpokenWord &word : speech.words) {
                append(reply, word.sample);
                append(reply, word.textPosition);
                append(reply, word.length);
            }
            append(reply, static_cast<std::uint32_t>(speech.clauseEnds.size()));
            reply.append(reinterpret_cast<const char *>(speech.clauseEnds.data()),
                         speech.clauseEnds.size() * sizeof(std::uint64_t));
        }
        // A failed write ends the worker with status 1.
        if (!writeAll(STDOUT_FILENO, reply.data(), reply.size()))
            return 1;
    }
}

} // namespace verso::service
