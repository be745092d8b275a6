// A stand-in for speech-dispatcher: a unix socket in a folder of its own, answered by a thread
// in SSIP as the real server answers, keeping every command and every message it was given.
// It can also play a broken server: one that never answers, or one that answers nonsense.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace e2e {

// The constructor starts a thread that runs serve(), which accepts connections and passes their
// bytes through readFrom() to take(), where each line is recorded and answered. The test's thread
// sees only messages_, commands_ and connections_, under mutex_; the sockets' state in clients_
// stays with the server's thread until it is joined.
class SpeechServer {
public:
    // Silent and Nonsense still record commands, but never reach SPEAK, so they yield no messages.
    enum class Manner { Answers, Silent, Nonsense };

    // A SPEAK's text, lines joined by "\n", and the connection's settings when it came.
    struct Message {
        std::string text;
        std::string priority, language, client;
        int connection = 0;
        // Equality covers the connection number too: the same text sent after a reconnection
        // compares unequal.
        bool operator==(const Message&) const = default;
    };

    // On a socket of its own, or at `path` in a folder that exists (a server back after another).
    explicit SpeechServer(Manner manner = Manner::Answers, std::string path = {}) : manner_(manner) {
        // folder_ is set only here; with a path from the caller it stays empty, and the destructor
        // leaves that folder alone.
        if (path.empty()) {
            char folder[] = "/tmp/vantelo-speech-XXXXXX";
            if (!::mkdtemp(folder)) throw std::runtime_error("mkdtemp failed");
            folder_ = folder;
            path = folder_ + "/speechd.sock";
        }
        path_ = std::move(path);
        listener_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::strncpy(a.sun_path, path_.c_str(), sizeof a.sun_path - 1);
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listener_, 8) != 0 || ::pipe2(stop_, O_CLOEXEC) != 0)
            throw std::runtime_error("cannot listen on " + path_);
        // Started last, since serve() polls the listener and the stop pipe from its first pass. A
        // client may connect before the thread runs: the backlog holds it.
        thread_ = std::thread([this] { serve(); });
    }

    ~SpeechServer() {
        (void)!::write(stop_[1], "x", 1);
        // The byte in the pipe ends the endless poll. Joining must come before the closes, as the
        // thread uses these descriptors and clients_ without a lock.
        thread_.join();
        for (auto& [fd, c] : clients_) ::close(fd);
        ::close(listener_);
        ::close(stop_[0]);
        ::close(stop_[1]);
        ::unlink(path_.c_str());
        if (!folder_.empty()) ::rmdir(folder_.c_str());
    }

    SpeechServer(const SpeechServer&) = delete;
    SpeechServer& operator=(const SpeechServer&) = delete;

    std::string address() const { return "unix_socket:" + path_; }
    const std::string& path() const { return path_; }

    std::vector<Message> messages() const {
        std::lock_guard lock(mutex_);
        return messages_;
    }
    std::vector<std::string> texts() const {
        std::vector<std::string> t;
        // messages() takes the lock itself and returns a copy; locking here as well would
        // deadlock, the mutex not being recursive.
        for (const Message& m : messages()) t.push_back(m.text);
        return t;
    }
    // Every command line, data aside, in the order they came.
    std::vector<std::string> commands() const {
        std::lock_guard lock(mutex_);
        return commands_;
    }
    int connections() const {
        std::lock_guard lock(mutex_);
        return connections_;
    }

    // Waits until `done` holds of the messages; false after `timeout`.
    bool waitFor(const std::function<bool(const std::vector<Message>&)>& done,
                 std::chrono::milliseconds timeout = std::chrono::milliseconds(15000)) const {
        std::unique_lock lock(mutex_);
        // `done` runs with the mutex held, so it must look only at the vector it is given: calling
        // messages() or commands() from it would deadlock.
        return changed_.wait_for(lock, timeout, [&] { return done(messages_); });
    }

private:
    struct Client {
        int id = 0;
        std::string in;
        bool receiving = false;
        std::vector<std::string> lines;
        std::string priority = "text", language, client;
    };

    void serve() {
        for (;;) {
            // Rebuilt on each pass: stop pipe at 0, listener at 1, clients from 2. A connection
            // accepted in this pass is first read in the next.
            std::vector<pollfd> fds = {{stop_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
            for (auto& [fd, c] : clients_) fds.push_back({fd, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), -1) < 0) continue;
            if (fds[0].revents) return;
            if (fds[1].revents & POLLIN) {
                const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
                if (fd >= 0) {
                    std::lock_guard lock(mutex_);
                    clients_[fd].id = ++connections_;
                }
            }
            for (std::size_t i = 2; i < fds.size(); ++i)
                if (fds[i].revents) readFrom(fds[i].fd);
        }
    }

    void readFrom(int fd) {
        char buf[4096];
        const ssize_t n = ::read(fd, buf, sizeof buf);
        Client& c = clients_[fd];
        if (n > 0) c.in.append(buf, std::size_t(n));
        bool open = n > 0;
        // One read may bring several lines or part of one: "SPEAK\r\nHel" hands over SPEAK and
        // keeps "Hel" for the next read. Lines after a QUIT are dropped.
        for (std::size_t end; open && (end = c.in.find("\r\n")) != std::string::npos;) {
            const std::string line = c.in.substr(0, end);
            c.in.erase(0, end + 2);
            open = take(fd, c, line);
        }
        if (!open) {
            ::close(fd);
            // The system may give the same number to the next connection, which must start with
            // fresh settings.
            clients_.erase(fd);
        }
    }

    // One line from the client; false once the connection is to close.
    bool take(int fd, Client& c, const std::string& line) {
        std::lock_guard lock(mutex_);
        if (c.receiving) {
            if (line != ".") {
                // A leading dot is doubled by the client, so "..a" is the text ".a" and a lone "."
                // ends the message.
                c.lines.push_back(line.rfind("..", 0) == 0 ? line.substr(1) : line);
                return true;
            }
            c.receiving = false;
            std::string text;
            for (std::size_t i = 0; i < c.lines.size(); ++i) text += (i ? "\n" : "") + c.lines[i];
            c.lines.clear();
            messages_.push_back({text, c.priority, c.language, c.client, c.id});
            // The lock is held until take() returns, so a woken waiter goes on only after the
            // reply has been sent.
            changed_.notify_all();
            return answer(fd, "225-" + std::to_string(messages_.size()) + "\r\n225 OK MESSAGE QUEUED\r\n");
        }
        // Recorded before the manner is looked at; lines of a message never get here.
        commands_.push_back(line);
        changed_.notify_all();
        if (manner_ == Manner::Silent) return true;
        if (manner_ == Manner::Nonsense) return answer(fd, "HTTP/1.0 400 Bad Request\r\n\r\n");
        const auto said = [&](const char* prefix, std::string& into) {
            // Case is ignored and at least one character must follow the prefix; a SET without a
            // value falls through to the 300 reply.
            if (line.size() <= std::strlen(prefix) || ::strncasecmp(line.c_str(), prefix, std::strlen(prefix)) != 0)
                return false;
            into = line.substr(std::strlen(prefix));
            return true;
        };
        std::string ignored;
        if (said("SET self CLIENT_NAME ", c.client)) return answer(fd, "208 OK CLIENT NAME SET\r\n");
        if (said("SET self PRIORITY ", c.priority)) return answer(fd, "202 OK PRIORITY SET\r\n");
        if (said("SET self LANGUAGE ", c.language)) return answer(fd, "201 OK LANGUAGE SET\r\n");
        if (::strcasecmp(line.c_str(), "SPEAK") == 0) {
            c.receiving = true;
            return answer(fd, "230 OK RECEIVING DATA\r\n");
        }
        if (::strcasecmp(line.c_str(), "QUIT") == 0) {
            answer(fd, "231 HAPPY HACKING\r\n");
            return false;
        }
        return answer(fd, "300 ERR UNKNOWN COMMAND\r\n");
    }

    static bool answer(int fd, const std::string& reply) {
        // MSG_NOSIGNAL turns a vanished client into an error instead of a SIGPIPE that would end
        // the test. A failed or short send returns false, which closes the connection.
        return ::send(fd, reply.data(), reply.size(), MSG_NOSIGNAL) == ssize_t(reply.size());
    }

    const Manner manner_;
    std::string folder_, path_;
    int listener_ = -1;
    int stop_[2] = {-1, -1};
    std::map<int, Client> clients_;  // the thread's own
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    std::vector<Message> messages_;
    std::vector<std::string> commands_;
    int connections_ = 0;
    std::thread thread_;
};

}  // namespace e2e
