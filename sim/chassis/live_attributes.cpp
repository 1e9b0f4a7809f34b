// Live sysfs attributes: fan controllers and the GPIO interface, answered
// when their attributes change.
#include "chassis/live_attributes.hpp"

#include "chassis/chassis_impl.hpp"

#include <glib-unix.h>

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace vexa::sim
{

namespace
{

// Plays the kernel's part for fan and GPIO attributes that are plain files here: a write to an
// input file makes it work out and rewrite the files that depend on it. Changes arrive through
// inotify, through file_changed and the writer calls, or through a settle pass, and lead to
// answer. The signature kept in answered_ tells a new write from one already handled, its own
// included. Only on_inotify takes the simulator lock; the other methods leave that to their
// callers, as clear_faults does.
constexpr const char *gpio_dir = "/sys/class/gpio";

// A sysfs store takes the text up to the first NUL or line end.
std::string stored_text(const std::string &text)
{
    // Without either character the search gives npos and the whole text is kept.
    return text.substr(0, text.find_first_of(std::string("\0\n", 2)));
}

// A decimal number, as the kernel's kstrtol() takes it: the whole text.
bool parse_stored_number(const std::string &text, long &value)
{
    std::string t = stored_text(text);
    if (t.empty())
        return false;
    char *end = nullptr;
    // strtol reports overflow only through errno and does not clear it on success, so an old value
    // would refuse a good number.
    errno = 0;
    value = std::strtol(t.c_str(), &end, 10);
    // "1500\n" gives 1500; "12x" is refused because end stops at the x.
    return end != t.c_str() && *end == '\0' && errno == 0;
}

std::string dir_of(const std::string &path)
{
    return path.substr(0, path.rfind('/'));
}

std::string name_of(const std::string &path)
{
    return path.substr(path.rfind('/') + 1);
}

// "/sys/class/gpio/gpioN" for a GPIO's own directory.
bool gpio_own_dir(const std::string &dir)
{
    // The digit check starts at index 4, behind "gpio"; the size test refuses a bare "gpio", which
    // that check alone would pass. gpio17 is accepted, gpiochip0 is not.
    return dir_of(dir) == gpio_dir && name_of(dir).starts_with("gpio") &&
           name_of(dir).find_first_not_of("0123456789", 4) == std::string::npos &&
           name_of(dir).size() > 4;
}

} // namespace

LiveAttributes::LiveAttributes(std::string root) : root_(std::move(root))
{
    // Non-blocking, so that the read loop in on_events ends when the queue is empty instead of
    // waiting with the simulator lock held. If this fails, inotify_ is negative and start and
    // add_watch do nothing.
    inotify_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
}

LiveAttributes::~LiveAttributes()
{
    // The event source polls the descriptor, so it has to go before the descriptor is closed.
    stop();
    if (inotify_ >= 0)
        ::close(inotify_);
}

void LiveAttributes::start(GMainContext *context)
{
    if (inotify_ < 0 || source_ != nullptr)
        return;
    source_ = g_unix_fd_source_new(inotify_, G_IO_IN);
    g_source_set_callback(source_, G_SOURCE_FUNC(on_inotify), this, nullptr);
    g_source_attach(source_, context);
}

void LiveAttributes::stop()
{
    if (source_ == nullptr)
        return;
    // Destroying takes the source out of its context; the unref drops the reference held since
    // start. Clearing the pointer lets stop run twice and start run again.
    g_source_destroy(source_);
    g_source_unref(source_);
    source_ = nullptr;
}

gboolean LiveAttributes::on_inotify(gint, GIOCondition, gpointer self)
{
    // GLib calls this from C code, which an exception must not pass through; it ends as a warning
    // and the source stays active.
    try {
        std::lock_guard lock(sim_lock());
        static_cast<LiveAttributes *>(self)->on_events();
    } catch (const std::exception &e) {
        g_warning("virtual chassis: %s", e.what());
    }
    return G_SOURCE_CONTINUE;
}

void LiveAttributes::on_events()
{
    alignas(inotify_event) char buf[8192];
    for (;;) {
        ssize_t n = ::read(inotify_, buf, sizeof buf);
        if (n <= 0)
            break;
        for (ssize_t at = 0; at < n;) {
            auto *ev = reinterpret_cast<inotify_event *>(buf + at);
            // Events vary in length by the name that follows them. Stepping on first lets each
            // continue below go to the next event.
            at += static_cast<ssize_t>(sizeof(inotify_event) + ev->len);
            auto w = watches_.find(ev->wd);
            if (w == watches_.end())
                continue;
            if (ev->mask & IN_IGNORED) {
                // The directory may have been made anew and have a new watch by now; its entry is
                // erased only if it still belongs to the watch that ended.
                auto d = watched_.find(w->second);
                if (d != watched_.end() && d->second == ev->wd)
                    watched_.erase(d);
                watches_.erase(w);
                continue;
            }
            if (ev->len == 0)
                continue;
            std::string path = w->second + "/" + ev->name;
            if (input(path))
                answer_if_changed(path);
        }
    }
    // Picks up GPIO directories created since the last pass, whose creation woke this handler
    // through the watch on their parent.
    watch();
}

void LiveAttributes::add_watch(const std::string &dir)
{
    if (inotify_ < 0 || watched_.count(dir))
        return;
    // Both ways of changing a file are covered: writing in place and renaming a new file over it.
    // Creation is watched so that new gpioN directories are noticed. A directory that is not there
    // yet is not recorded, so a later watch tries again.
    int wd = inotify_add_watch(inotify_, host(dir).c_str(),
                               IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE | IN_ONLYDIR);
    if (wd >= 0) {
        watches_[wd] = dir;
        watched_[dir] = wd;
    }
}

void LiveAttributes::removed(const std::string &path)
{
    // The kernel drops the watches of directories that go.
    std::erase_if(watched_, [&](const auto &entry) {
        // Only watched_ is cleared, so that a directory of the same name can be watched anew at
        // once; watches_ keeps its entry until IN_IGNORED arrives. The added slash keeps gpio1
        // from matching gpio10.
        return entry.first == path || entry.first.starts_with(path + "/");
    });
}

bool LiveAttributes::live_dir(const std::string &dir) const
{
    for (const auto &[n, fan] : fans_) {
        (void)n;
        if (dir_of(fan.target) == dir)
            return true;
    }
    return dir == gpio_dir || gpio_own_dir(dir);
}

void LiveAttributes::watch()
{
    for (const auto &[n, fan] : fans_) {
        (void)n;
        add_watch(dir_of(fan.target));
    }
    std::error_code ec;
    if (!fs::is_directory(host(gpio_dir), ec))
        return;
    add_watch(gpio_dir);
    for (const auto &entry : fs::directory_iterator(host(gpio_dir), ec)) {
        std::string dir = std::string(gpio_dir) + "/" + entry.path().filename().string();
        if (gpio_own_dir(dir) && entry.is_directory(ec))
            add_watch(dir);
    }
}

void LiveAttributes::add_fan(int n, const LiveFan &fan)
{
    fans_[n] = fan;
    add_watch(dir_of(fan.target));
    // The target's present content counts as answered: adding a fan does not compute its speed; a
    // later change or settle does.
    answered_[fan.target] = signature(fan.target);
}

LiveFan *LiveAttributes::fan(int n)
{
    auto it = fans_.find(n);
    return it == fans_.end() ? nullptr : &it->second;
}

LiveAttributes::Signature LiveAttributes::signature(const std::string &path) const
{
    struct stat st {
    };
    Signature s;
    // A missing file gives the default signature.
    if (::stat(host(path).c_str(), &st) != 0)
        return s;
    s.ino = st.st_ino;
    s.size = st.st_size;
    s.mtime_ns = st.st_mtim.tv_sec * 1000000000L + st.st_mtim.tv_nsec;
    s.ctime_ns = st.st_ctim.tv_sec * 1000000000L + st.st_ctim.tv_nsec;
    // Two quick writes can leave the same size and timestamps, so the content is kept as well.
    if (S_ISREG(st.st_mode))
        s.content = read_whole(host(path));
    return s;
}

bool LiveAttributes::input(const std::string &path) const
{
    for (const auto &[n, fan] : fans_) {
        (void)n;
        if (fan.target == path)
            return true;
    }
    std::string dir = dir_of(path), name = name_of(path);
    // A GPIO's value file is not an input: what is written there simply stays.
    return (dir == gpio_dir && (name == "export" || name == "unexport")) ||
           (gpio_own_dir(dir) && name == "direction");
}

bool LiveAttributes::computed(const std::string &path) const
{
    for (const auto &[n, fan] : fans_) {
        (void)n;
        // Here fan.input is the speed file that update_fan writes, not one of the files input()
        // accepts.
        if (fan.input == path)
            return true;
    }
    return false;
}

void LiveAttributes::hold(const std::string &path)
{
    // A held speed file is skipped by update_fan. Releasing it computes nothing by itself; the
    // next target change or settle does.
    held_.insert(path);
}

void LiveAttributes::release(const std::string &path)
{
    held_.erase(path);
}

void LiveAttributes::release_all()
{
    held_.clear();
}

void LiveAttributes::file_changed(const std::string &path)
{
    // A live directory that appeared is watched from now on.
    if (std::string dir = dir_of(path); live_dir(dir))
        add_watch(dir);
    // Answers without comparing signatures, so writing the same text again counts as a write too.
    if (input(path))
        answer(path);
}

void LiveAttributes::writer_opened(const std::string &path)
{
    ++writers_[path];
}

void LiveAttributes::writer_closed(const std::string &path)
{
    // The count covers several writers of one file; the entry goes with the last, but each close
    // has the file answered.
    if (auto it = writers_.find(path); it != writers_.end() && --it->second <= 0)
        writers_.erase(it);
    file_changed(path);
}

void LiveAttributes::answer_if_changed(const std::string &path)
{
    if (writers_.count(path))
        return; // answered when its writer closes it
    auto it = answered_.find(path);
    // A path never answered before counts as changed.
    if (it == answered_.end() || !(it->second == signature(path)))
        answer(path);
}

void LiveAttributes::answer(const std::string &path)
{
    // A file that has gone since it was written is not brought back.
    std::error_code ec;
    if (!fs::is_regular_file(host(path), ec)) {
        answered_.erase(path);
        return;
    }
    // No break after a match: fans may share a target file.
    for (const auto &[n, fan] : fans_)
        if (fan.target == path)
            update_fan(n);
    answer_gpio(path);
    // What the answer left is what was answered (it may have rewritten the
    // file itself): its own writes are no change to answer again.
    answered_[path] = signature(path);
}

void LiveAttributes::answer_gpio(const std::string &path)
{
    std::string dir = dir_of(path), name = name_of(path);
    std::error_code ec;
    if (dir == gpio_dir && (name == "export" || name == "unexport")) {
        long number = 0;
        if (!parse_stored_number(read_whole(host(path)), number) || number < 0 || number > 0xFFFF)
            return;
        std::string own = std::string(gpio_dir) + "/gpio" + std::to_string(number);
        if (name == "unexport") {
            fs::remove_all(host(own), ec);
            removed(own);
        } else if (!fs::exists(host(own), ec)) {
            // write creates the gpioN directory on the way. The watch comes after both files, and
            // the signature is recorded, so this set-up is not taken for a user's write.
            write(own + "/direction", "in\n");
            directions_[own + "/direction"] = "in\n";
            write(own + "/value", "0\n");
            add_watch(own);
            answered_[own + "/direction"] = signature(own + "/direction");
        }
        return;
    }
    if (!gpio_own_dir(dir) || name != "direction")
        return;
    std::string wanted = stored_text(read_whole(host(path)));
    // A direction not seen before starts as an empty entry, and then a refused text stays in the
    // file. Otherwise the kept value is written back: "high" leaves "out" in direction and "1" in
    // value.
    std::string &direction = directions_[path];
    if (wanted == "in") {
        direction = "in\n";
    } else if (wanted == "out" || wanted == "low" || wanted == "high") {
        // "out" starts the output low; "low" and "high" set the level with it.
        direction = "out\n";
        write(dir + "/value", wanted == "high" ? "1\n" : "0\n");
    }
    // Anything else the kernel refuses: the attribute keeps what it had.
    if (!direction.empty())
        write(path, direction);
}

void LiveAttributes::update_fan(int n)
{
    LiveFan *fan = this->fan(n);
    if (fan == nullptr || held_.count(fan->input))
        return;
    // A stopped fan comes before a fixed speed, and that before the target. A target of "9000"
    // gives a speed of 9000, "-50" is raised to 0.
    long rpm = 0;
    if (fan->stopped)
        rpm = 0;
    else if (fan->fixed_rpm >= 0)
        rpm = fan->fixed_rpm;
    else if (!parse_stored_number(read_whole(host(fan->target)), rpm))
        return; // a target the driver refuses leaves the speed as it is
    rpm = std::clamp(rpm, 0L, static_cast<long>(INT_MAX));
    std::string text = std::to_string(rpm) + "\n";
    std::error_code ec;
    // A controller whose attribute is gone is gone: it is not brought back.
    if (fs::is_regular_file(host(fan->input), ec) && read_whole(host(fan->input)) != text)
        write(fan->input, text);
}

void LiveAttributes::settle()
{
    // The paths are collected first because answering changes answered_ and can add or remove GPIO
    // directories, which would upset a running iteration.
    std::vector<std::string> inputs;
    for (const auto &[path, sig] : answered_) {
        (void)sig;
        inputs.push_back(path);
    }
    std::error_code ec;
    if (fs::is_directory(host(gpio_dir), ec)) {
        inputs.push_back(std::string(gpio_dir) + "/export");
        inputs.push_back(std::string(gpio_dir) + "/unexport");
        for (const auto &entry : fs::directory_iterator(host(gpio_dir), ec)) {
            std::string dir = std::string(gpio_dir) + "/" + entry.path().filename().string();
            if (gpio_own_dir(dir))
                inputs.push_back(dir + "/direction");
        }
    }
    for (const auto &path : inputs)
        if (fs::is_regular_file(host(path), ec))
            answer_if_changed(path);
    for (const auto &[n, fan] : fans_) {
        (void)fan;
        // Each fan is computed again even if its target did not change, since a stop, a fixed
        // speed or a released hold leaves no trace in that file.
        update_fan(n);
    }
    watch();
}

void LiveAttributes::write(const std::string &path, const std::string &text)
{
    replace_file(host(path), text.data(), text.size());
}

} // namespace vexa::sim
