// Work that other threads of the process hand to the GUI thread: each request waits in this
// queue, which the process owns, until the GUI thread serves it; the caller waits meanwhile.
// What tells the GUI thread to serve (a window message) carries nothing: serving runs only
// what was queued here, each request once, so a stray or forged nudge does no harm.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace kelvaro::ui {

class GuiRequests {
public:
    GuiRequests() = default;
    GuiRequests(const GuiRequests&) = delete;
    GuiRequests& operator=(const GuiRequests&) = delete;

    // Queues fn, calls nudge (under the queue's lock, so it never races with Close), and
    // waits until the serving thread has run fn (true) or the queue refused it (false): the
    // queue is closed, or closes while fn waits, or nudge gave false. A refused fn is not run.
    bool Call(const std::function<void()>& fn, const std::function<bool()>& nudge);

    // Runs the requests queued so far and any queued meanwhile, in order, each once; an
    // exception from one is dropped. On the serving (GUI) thread.
    void ServeAll() noexcept;

    // Accepts requests from now on.
    void Open();
    // Refuses every waiting request and every later one, until Open.
    void Close();
    bool IsOpen() const;

private:
    enum class State { Waiting, Served, Refused };
    struct Request {
        const std::function<void()>* fn;
        State state;
    };

    mutable std::mutex lock_;
    std::condition_variable settled_;
    std::deque<Request*> waiting_;  // requests of callers blocked in Call
    bool open_ = false;
};

}  // namespace kelvaro::ui
