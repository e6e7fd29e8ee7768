#include "tools/balanco/SignalCancel.h"

#include "platform/db/Database.h"

#include <csignal>
#include <pthread.h>
#include <thread>

namespace korva::tools {

SignalCancel::SignalCancel() : state_(std::make_shared<State>())
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    // The watcher outlives main's objects only blocked in sigwait: it holds
    // the state, never the connection, which Watch(nullptr) takes back.
    std::thread([state = state_, set] {
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0)
                continue;
            // A second signal while the first is being served changes nothing.
            if (state->received.exchange(true))
                continue;
            std::lock_guard<std::mutex> lock(state->mutex);
            if (state->database)
                state->database->RequestCancel();
        }
    }).detach();
}

SignalCancel::~SignalCancel()
{
    Watch(nullptr);
}

void SignalCancel::Watch(db::Database* database)
{
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->database = database;
    if (database && state_->received.load())
        database->RequestCancel();
}

bool SignalCancel::Received() const
{
    return state_->received.load();
}

} // namespace korva::tools
