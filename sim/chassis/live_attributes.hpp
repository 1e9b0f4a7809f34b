// Live sysfs attributes: the answers a kernel driver gives to what is written
// to its attributes. A fan controller's speed attribute follows the written
// target; writing a number to the GPIO export attribute creates the GPIO's
// directory and unexport removes it; a GPIO's direction reads back "in" or
// "out", and "high" or "low" make it an output at that level.
//
// The simulator answers when an attribute changes, not on a timer: the
// in-process transport reports every /sys file closed after writing and the
// relay does so for the programs chassis-sim runs, so that the store has
// been answered when close() returns, as with a kernel driver. An inotify
// watch on the test bed's directories sees every other write (programs on
// umockdev's transport, a forked child, a program outside the preload
// libraries, a shell's redirection that outlives the descriptor it opened)
// a moment after its last close. Each change is answered once, however
// many of these report it.
#pragma once

#include <glib.h>

#include <map>
#include <set>
#include <string>
#include <sys/types.h>

namespace vexa::sim
{

// A chassis fan behind a fan controller's sysfs attributes.
struct LiveFan {
    std::string input, target, alarm;
    int fixed_rpm = -1;   // -1: the speed follows the target
    bool stopped = false; // tray removed or failed
    bool alarm_on = false;
};

class LiveAttributes
{
  public:
    // Host directory that stands for "/" of the test bed.
    explicit LiveAttributes(std::string root);
    ~LiveAttributes();
    LiveAttributes(const LiveAttributes &) = delete;
    LiveAttributes &operator=(const LiveAttributes &) = delete;

    // Watches the test bed's live directories from the main loop's context
    // (until stop(), which must be called before the context goes).
    void start(GMainContext *context);
    void stop();

    // All below with the simulator lock held.
    void add_fan(int n, const LiveFan &fan);
    LiveFan *fan(int n);
    const std::map<int, LiveFan> &fans() const { return fans_; }
    // The file at this sysfs path was written by the test: answer the
    // store as the driver does.
    void file_changed(const std::string &path);
    // A client of this process opened the file for writing and closed it:
    // its store is answered at the close, and the watch leaves the file to
    // it while it is open (both would answer the store, the second from what
    // the first wrote).
    void writer_opened(const std::string &path);
    void writer_closed(const std::string &path);
    // Attributes the simulator computes (a fan's speed) that the test set,
    // removed or made unreadable itself: held as the test left them until
    // released (set_fan_rpm() of that fan, clear_faults()).
    bool computed(const std::string &path) const;
    void hold(const std::string &path);
    void release(const std::string &path);
    void release_all();
    // Recomputes a fan's speed attribute from its target and state.
    void update_fan(int n);
    // Answers every change not answered yet and recomputes every fan.
    void settle();
    // Watches the live directories that exist now (call after creating some).
    void watch();
    // Files or directories at or under this path have been removed.
    void removed(const std::string &path);

  private:
    // What a file holds and which file it is: a store that the watch reports
    // is answered when it differs from what was answered last (the times of
    // a file are coarse: two stores within a tick can share them).
    struct Signature {
        ino_t ino = 0;
        off_t size = -1;
        long mtime_ns = 0, ctime_ns = 0;
        std::string content;
        bool operator==(const Signature &) const = default;
    };
    std::string host(const std::string &path) const { return root_ + path; }
    Signature signature(const std::string &path) const;
    // An input attribute: a fan's target, GPIO export, unexport and direction.
    bool input(const std::string &path) const;
    void answer(const std::string &path);
    void answer_if_changed(const std::string &path);
    void answer_gpio(const std::string &path);
    void write(const std::string &path, const std::string &text);
    void add_watch(const std::string &dir);
    // A directory whose files the simulator answers.
    bool live_dir(const std::string &dir) const;
    void on_events();
    static gboolean on_inotify(gint fd, GIOCondition condition, gpointer self);

    std::string root_;
    std::map<int, LiveFan> fans_;
    std::set<std::string> held_;
    std::map<std::string, Signature> answered_; // input path -> state answered last
    std::map<std::string, int> writers_; // path -> descriptors of this process open for writing
    std::map<std::string, std::string> directions_; // GPIO direction path -> "in\n" or "out\n"
    int inotify_ = -1;
    std::map<int, std::string> watches_; // watch descriptor -> sysfs directory
    std::map<std::string, int> watched_; // sysfs directory -> watch descriptor
    GSource *source_ = nullptr;
};

} // namespace vexa::sim
