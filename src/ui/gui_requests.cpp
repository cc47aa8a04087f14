#include "ui/gui_requests.h"

#include <algorithm>

namespace kelvaro::ui {

bool GuiRequests::Call(const std::function<void()>& fn, const std::function<bool()>& nudge) {
    Request request{&fn, State::Waiting};
    std::unique_lock<std::mutex> hold(lock_);
    if (!open_) return false;
    waiting_.push_back(&request);
    if (!nudge()) {
        waiting_.erase(std::find(waiting_.begin(), waiting_.end(), &request));
        return false;
    }
    settled_.wait(hold, [&] { return request.state != State::Waiting; });
    return request.state == State::Served;
}

void GuiRequests::ServeAll() noexcept {
    for (;;) {
        Request* request = nullptr;
        {
            std::lock_guard<std::mutex> hold(lock_);
            if (waiting_.empty()) return;
            request = waiting_.front();
            waiting_.pop_front();
        }
        // Its caller waits until it is settled, so the request and its fn stay valid.
        try {
            (*request->fn)();
        } catch (...) {
        }
        {
            std::lock_guard<std::mutex> hold(lock_);
            request->state = State::Served;
        }
        settled_.notify_all();
    }
}

void GuiRequests::Open() {
    std::lock_guard<std::mutex> hold(lock_);
    open_ = true;
}

void GuiRequests::Close() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        open_ = false;
        for (Request* request : waiting_) request->state = State::Refused;
        waiting_.clear();
    }
    settled_.notify_all();
}

bool GuiRequests::IsOpen() const {
    std::lock_guard<std::mutex> hold(lock_);
    return open_;
}

}  // namespace kelvaro::ui
