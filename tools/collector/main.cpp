// mercury-collector: a local collector of attribution records for development
// and tests. It listens on 127.0.0.1 only, accepts records posted as JSON
// objects with a string "id" (any path), keeps the first copy of each id as one
// JSON line in the output file (ids already in that file count as seen, so a
// restarted collector still drops duplicates), and answers every record with
//   {"accepted": true, "duplicate": false|true, "attribution": {...}}
// where the attribution is the configured record with "adid" set to the
// record's "device_id".
//
//   mercury-collector [--port N] [--out FILE] [--attribution JSON|@FILE]
//                     [--status CODE] [--hang]
//
// --port 0 (the default) takes a free port. The first line on stdout is
// "port N" once the socket listens. --status answers every record with that
// HTTP status and keeps nothing (a failing service); --hang never answers (a
// service that hangs). SIGTERM or SIGINT end it.
#include <httplib.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace {

struct Options {
    int port = 0;
    std::string out = "collector.jsonl";
    nlohmann::json attribution = {
        {"network", "Organic"},      {"adgroup", ""},         {"campaign", ""},     {"creative", ""},
        {"click_label", ""},         {"tracker_name", "Organic"}, {"tracker_token", "organic0"},
        {"cost_type", ""},           {"cost_currency", ""},
    };
    int status = 200;
    bool hang = false;
};

int Usage(const std::string& problem) {
    std::fprintf(stderr,
                 "mercury-collector: %s\nusage: mercury-collector [--port N] [--out FILE] [--attribution JSON|@FILE] "
                 "[--status CODE] [--hang]\n",
                 problem.c_str());
    return 2;
}

bool ParseInt(const std::string& text, int low, int high, int& out) {
    try {
        size_t used = 0;
        int v = std::stoi(text, &used);
        if (used != text.size() || v < low || v > high) return false;
        out = v;
        return true;
    } catch (...) {
        return false;
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        auto value = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        std::string v;
        if (arg == "--port") {
            if (!value(v) || !ParseInt(v, 0, 65535, options.port)) return Usage("--port expects 0 to 65535");
        } else if (arg == "--out") {
            if (!value(options.out) || options.out.empty()) return Usage("--out expects a file");
        } else if (arg == "--attribution") {
            if (!value(v)) return Usage("--attribution expects a JSON object or @FILE");
            std::string text = v;
            if (!v.empty() && v[0] == '@') {
                std::ifstream in(v.substr(1));
                if (!in) return Usage("--attribution: cannot read " + v.substr(1));
                std::stringstream s;
                s << in.rdbuf();
                text = s.str();
            }
            options.attribution = nlohmann::json::parse(text, nullptr, false);
            if (!options.attribution.is_object()) return Usage("--attribution: not a JSON object: " + v);
        } else if (arg == "--status") {
            if (!value(v) || !ParseInt(v, 100, 599, options.status)) return Usage("--status expects an HTTP status");
        } else if (arg == "--hang") {
            options.hang = true;
        } else {
            return Usage("unknown option " + arg);
        }
    }

    // Ids already collected (a restarted collector keeps dropping duplicates).
    std::set<std::string> seen;
    {
        std::ifstream in(options.out);
        std::string line;
        int number = 0;
        while (std::getline(in, line)) {
            ++number;
            auto j = nlohmann::json::parse(line, nullptr, false);
            if (j.is_object() && j.contains("id") && j["id"].is_string()) seen.insert(j["id"].get<std::string>());
            else if (!line.empty()) std::fprintf(stderr, "mercury-collector: %s:%d is not a record; ignored\n", options.out.c_str(), number);
        }
    }
    std::FILE* out = std::fopen(options.out.c_str(), "a");
    if (!out) return Usage("cannot open " + options.out + " for appending");

    // Signals are taken by one thread; the server's threads never see them.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);

    httplib::Server server;
    // An idle kept-alive connection holds a server thread: short, so a stop does not wait long for it.
    server.set_keep_alive_timeout(1);
    // An answer is a header and a body written apart: without this the body waits for
    // the acknowledgement of the header (tens of milliseconds a record).
    server.set_tcp_nodelay(true);
    std::mutex mutex;
    std::condition_variable stopped;
    bool stopping = false;

    server.Post(R"(/.*)", [&](const httplib::Request& request, httplib::Response& response) {
        if (options.hang) {
            std::unique_lock lock(mutex);
            stopped.wait(lock, [&] { return stopping; });
            response.status = 503;
            return;
        }
        auto record = nlohmann::json::parse(request.body, nullptr, false);
        if (!record.is_object() || !record.contains("id") || !record["id"].is_string()) {
            response.status = 400;
            response.set_content(R"({"accepted":false,"error":"expected a JSON object with a string \"id\""})",
                                 "application/json");
            return;
        }
        if (options.status != 200) {
            response.status = options.status;
            response.set_content(R"({"accepted":false})", "application/json");
            return;
        }
        bool duplicate;
        {
            std::lock_guard lock(mutex);
            duplicate = !seen.insert(record["id"].get<std::string>()).second;
            if (!duplicate) {
                const std::string line = record.dump() + "\n";
                std::fwrite(line.data(), 1, line.size(), out);
                std::fflush(out);
            }
        }
        nlohmann::json answer = {{"accepted", true}, {"duplicate", duplicate}};
        nlohmann::json attribution = options.attribution;
        if (record.contains("device_id") && record["device_id"].is_string()) attribution["adid"] = record["device_id"];
        answer["attribution"] = attribution;
        response.set_content(answer.dump(), "application/json");
    });

    int port = options.port;
    if (port == 0) {
        port = server.bind_to_any_port("127.0.0.1");
        if (port <= 0) return Usage("cannot listen on 127.0.0.1");
    } else if (!server.bind_to_port("127.0.0.1", port)) {
        return Usage("cannot listen on 127.0.0.1:" + std::to_string(port));
    }
    std::printf("port %d\n", port);
    std::fflush(stdout);

    std::atomic<bool> listenEnded{false};
    std::thread signalThread([&] {
        int received = 0;
        sigwait(&signals, &received);
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        stopped.notify_all();
        // A signal that comes before listening has begun would find nothing to
        // stop, and listening would then go on for ever: stop until it has ended.
        while (!listenEnded) {
            server.stop();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    });
    server.listen_after_bind();
    listenEnded = true;
    // listen ended by itself (an error): let the signal thread finish too.
    if (!stopping) {
        // The signal thread waits in sigwait for exactly this signal: it wakes and ends.
        pthread_kill(signalThread.native_handle(), SIGTERM);  // NOLINT(bugprone-bad-signal-to-kill-thread)
    }
    signalThread.join();
    std::fclose(out);
    return 0;
}
