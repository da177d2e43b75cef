#pragma once
// Runs mercury-collector on 127.0.0.1 for a test: started on an ephemeral port
// (or a given one), stopped with SIGTERM, and its output file read back as the
// records it kept.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

extern char** environ;

namespace CollectorTest {

namespace fs = std::filesystem;

struct CollectorProcess {
    pid_t pid = -1;
    int port = 0;
    int stdoutFd = -1;
    fs::path out;

    CollectorProcess() = default;
    CollectorProcess(const CollectorProcess&) = delete;
    CollectorProcess& operator=(const CollectorProcess&) = delete;
    ~CollectorProcess() { Stop(); }

    static fs::path Binary() { return fs::path(MERCURY_BINARY_DIR) / "mercury-collector"; }

    // Starts it and waits (up to 20 s) for its "port N" line; false when it does not come.
    bool Start(const fs::path& outFile, std::vector<std::string> extra = {}, int onPort = 0) {
        out = outFile;
        int fds[2];
        if (::pipe(fds) != 0) return false;
        std::vector<std::string> args = {Binary().string(), "--port", std::to_string(onPort), "--out", out.string()};
        args.insert(args.end(), extra.begin(), extra.end());
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        ::close(fds[1]);
        if (rc != 0) {
            ::close(fds[0]);
            pid = -1;
            return false;
        }
        ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        stdoutFd = fds[0];
        std::string line;
        char c;
        pollfd p{stdoutFd, POLLIN, 0};
        while (::poll(&p, 1, 20000) > 0 && ::read(stdoutFd, &c, 1) == 1) {
            if (c == '\n') break;
            line += c;
        }
        if (line.rfind("port ", 0) != 0) return false;
        port = std::stoi(line.substr(5));
        return port > 0;
    }

    void Stop() {
        if (pid > 0) {
            ::kill(pid, SIGTERM);
            int status = 0;
            ::waitpid(pid, &status, 0);
            pid = -1;
        }
        if (stdoutFd >= 0) {
            ::close(stdoutFd);
            stdoutFd = -1;
        }
    }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port) + "/records"; }

    // The records kept so far, in arrival order.
    std::vector<nlohmann::json> Received() const {
        std::vector<nlohmann::json> records;
        std::ifstream in(out);
        std::string line;
        while (std::getline(in, line))
            if (!line.empty()) records.push_back(nlohmann::json::parse(line));
        return records;
    }
};

}  // namespace CollectorTest
