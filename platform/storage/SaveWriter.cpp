#include "platform/storage/SaveWriter.h"

#include "platform/storage/AtomicFile.h"

namespace platform {

SaveWriter::SaveWriter(bool background) : background_(background) {
    if (background_) thread_ = std::thread([this] { Run(); });
}

SaveWriter::~SaveWriter() {
    if (!background_) return;
    Flush();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void SaveWriter::Write(const std::string& path, std::string contents) {
    if (!background_) {
        // Immediate writes serve tests and tools: whole-or-nothing without waiting for the disk.
        if (!WriteFileAtomically(path, contents, FileSync::OnRename)) {
            std::lock_guard<std::mutex> lock(mutex_);
            ++failed_;
        }
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto [it, fresh] = pending_.insert_or_assign(path, std::move(contents));
        (void)it;
        if (fresh) order_.push_back(path);
    }
    wake_.notify_one();
}

void SaveWriter::Flush() {
    if (!background_) return;
    std::unique_lock<std::mutex> lock(mutex_);
    idle_.wait(lock, [this] { return pending_.empty() && !busy_; });
}

size_t SaveWriter::FailedWrites() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return failed_;
}

void SaveWriter::Run() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stop_ || !order_.empty(); });
        if (order_.empty()) {
            if (stop_) return;
            continue;
        }
        std::string path = std::move(order_.front());
        order_.pop_front();
        std::string text = std::move(pending_[path]);
        pending_.erase(path);
        busy_ = true;
        lock.unlock();
        bool ok = WriteFileAtomically(path, text, FileSync::Durable);
        lock.lock();
        if (!ok) ++failed_;
        busy_ = false;
        if (pending_.empty()) idle_.notify_all();
    }
}

}  // namespace platform
