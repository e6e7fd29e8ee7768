#pragma once
// Ctrl+C (SIGINT) and SIGTERM cancel the tool's run instead of killing it
// midway: the statement running on the server is interrupted, the run ends
// with ORA-01013 at its next statement, row or page, and the program exits
// 130 with the target file untouched and its temporary file removed (the
// unwinding does that). A signal is taken by a thread of its own (sigwait),
// so nothing runs inside a signal handler.
#include <atomic>
#include <memory>
#include <mutex>

namespace korva::db {
class Database;
}

namespace korva::tools {

class SignalCancel {
public:
    // Blocks the two signals in the calling thread and every thread started
    // after it; make it first thing in main.
    SignalCancel();
    ~SignalCancel();
    SignalCancel(const SignalCancel&) = delete;
    SignalCancel& operator=(const SignalCancel&) = delete;

    // The connection a signal cancels (nullptr: none any more).
    void Watch(db::Database* database);
    bool Received() const;

    struct State {
        std::mutex mutex;
        db::Database* database = nullptr;
        std::atomic<bool> received{false};
    };

private:
    std::shared_ptr<State> state_;
};

} // namespace korva::tools
