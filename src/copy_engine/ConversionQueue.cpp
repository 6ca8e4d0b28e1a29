/*
 * Passes conversions from the engine's thread to the workers through shared jobs. Ask prepares a
 * job and queues it, Work runs it on a worker and stores its result, and Take waits for that
 * result and forgets the job. The mutex guards results, running marks and the waiting list, while
 * conversions run outside it.
 */
#include "copy_engine/ConversionQueue.h"

#include <chrono>

namespace velbrook {

namespace {

// How long the engine's thread waits between its yields to the window.
constexpr auto kLook = std::chrono::milliseconds(20);

}  // namespace

ConversionQueue::ConversionQueue(Prepare prepare, unsigned workers) : prepare_(std::move(prepare)) {
    for (unsigned i = 0; i < std::max(workers, 1U); ++i) workers_.emplace_back([this] { Work(); });
}

ConversionQueue::~ConversionQueue() {
    {
        const std::lock_guard lock(mutex_);
        closing_ = true;
        cancel_ = true;
    }
    changed_.notify_all();
    // Joins the threads, so the mutex must be free here: a worker locks it to store its last
    // result.
    workers_.clear();
}

void ConversionQueue::Ask(const std::string& source) {
    // Read without the lock, since only the engine's thread changes jobs_.
    if (jobs_.contains(source)) return;
    auto job = std::make_shared<Job>();
    try {
        job->job = prepare_(source);
        // A song known already needs no worker: a busy machine would only make the copy wait for one.
        if (job->job->Known()) job->result = job->job->Run(cancel_);
    } catch (const ConversionFailed& failed) {
        // Kept as the result, so that Take returns it and no worker gets the job.
        job->result = failed;
    }
    const std::lock_guard lock(mutex_);
    jobs_.emplace(source, job);
    if (!job->result) waiting_.push_back(job);
    changed_.notify_all();
}

ConversionQueue::Result ConversionQueue::Take(const std::string& source, const std::function<bool()>& keepWaiting) {
    Ask(source);
    std::unique_lock lock(mutex_);
    const std::shared_ptr<Job> job = jobs_.at(source);
    while (!job->result) {
        // Cancel locks the mutex itself, and workers must be able to store results meanwhile.
        lock.unlock();
        if (!keepWaiting()) {
            Cancel();
            return ConversionFailed(ConversionFailed::Kind::Stopped, "stopped");
        }
        lock.lock();
        changed_.wait_for(lock, kLook, [&] { return job->result.has_value(); });
    }
    jobs_.erase(source);
    return std::move(*job->result);
}

void ConversionQueue::Cancel() {
    std::unique_lock lock(mutex_);
    waiting_.clear();
    cancel_ = true;
    // The flag may drop only after running jobs end, or one could miss it.
    changed_.wait(lock, [&] {
        for (const auto& [source, job] : jobs_) {
            if (job->running) return false;
        }
        return true;
    });
    jobs_.clear();
    cancel_ = false;
}

void ConversionQueue::Work() {
    std::unique_lock lock(mutex_);
    while (true) {
        changed_.wait(lock, [&] { return closing_ || !waiting_.empty(); });
        if (closing_) return;
        const std::shared_ptr<Job> job = waiting_.front();
        waiting_.pop_front();
        job->running = true;
        lock.unlock();
        Result result = ConversionFailed(ConversionFailed::Kind::Stopped, "stopped");
        try {
            result = job->job->Run(cancel_);
        } catch (const ConversionFailed& failed) {
            result = failed;
        } catch (const std::exception& error) {
            // An exception leaving the thread would end the program.
            result = ConversionFailed(ConversionFailed::Kind::Undecodable, error.what());
        }
        lock.lock();
        job->result = std::move(result);
        job->running = false;
        changed_.notify_all();
    }
}

}  // namespace velbrook
