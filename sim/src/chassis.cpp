// The virtual chassis: umockdev test bed and the thread of its GLib main
// loop, buses and devices, sysfs files, fault settings and the transaction log.
#include "chassis_impl.hpp"

#include "sim/images.hpp"

#include <linux/i2c-dev.h>
#include <linux/i2c.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

#if defined(__SANITIZE_THREAD__)
// GLib and umockdev synchronise through futexes and their own allocators,
// which the thread sanitizer does not see; their internals are not ours to
// report. Races in this library's own frames are still reported.
extern "C" const char *__tsan_default_suppressions()
{
    // One rule per line. The called_from_lib rules ignore intercepted calls made directly by the
    // library; the race rules drop reports with a matching frame in their stacks.
    return "called_from_lib:libglib-2.0.so.0\n"
           "called_from_lib:libgobject-2.0.so.0\n"
           "called_from_lib:libgio-2.0.so.0\n"
           "called_from_lib:libumockdev.so.0\n"
           "race:libglib-2.0.so.0\n"
           "race:libgobject-2.0.so.0\n"
           "race:libumockdev.so.0\n";
}
#endif

namespace vexa::sim
{

namespace
{

// What a new bus reports as its functionality until set_bus_functionality replaces the mask as a
// whole.
constexpr unsigned long default_funcs = I2C_FUNC_I2C | I2C_FUNC_10BIT_ADDR | I2C_FUNC_SMBUS_PEC |
                                        I2C_FUNC_SMBUS_QUICK | I2C_FUNC_SMBUS_BYTE |
                                        I2C_FUNC_SMBUS_BYTE_DATA | I2C_FUNC_SMBUS_WORD_DATA |
                                        I2C_FUNC_SMBUS_BLOCK_DATA | I2C_FUNC_SMBUS_I2C_BLOCK;

// Shared by the whole process and read by the constructor without a lock, so set_require_preload
// has to run before the chassis it is meant for is built.
bool require_preload = true;

bool in_preload()
{
    if (!require_preload)
        return true;
    const char *preload = std::getenv("LD_PRELOAD");
    // A substring match, so that a full path or a versioned name such as libumockdev-preload.so.0
    // counts as well.
    return (preload != nullptr && std::strstr(preload, "umockdev-preload") != nullptr) ||
           umockdev_in_mock_environment();
}

// Runs on the loop thread. Exceptions end here because they must not unwind through GLib's C
// frames, and the timer goes on after a failed pass.
gboolean on_timer(gpointer user)
{
    try {
        static_cast<Chassis::Impl *>(user)->poll_live();
    } catch (const std::exception &e) {
        g_warning("virtual chassis: %s", e.what());
    }
    return G_SOURCE_CONTINUE;
}

// A missing file and an empty one both give an empty string, which parse_int then rejects.
std::string read_whole(const std::string &host)
{
    std::ifstream in(host, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A sysfs store takes the text up to the first NUL or line end.
bool parse_int(const std::string &text, int &value)
{
    // The length 2 puts the NUL into the search set; without it the literal would end at its first
    // character and the set would be empty. "3000\n" becomes "3000".
    std::string t = text.substr(0, text.find_first_of(std::string("\0\n", 2)));
    if (t.empty())
        return false;
    char *end = nullptr;
    long v = std::strtol(t.c_str(), &end, 10);
    // Leading digits are enough: "12abc" gives 12, while "abc" consumes nothing and fails with
    // value left untouched.
    if (end == t.c_str())
        return false;
    value = static_cast<int>(v);
    return true;
}

} // namespace

// ---- Impl helpers

void Chassis::Impl::write_file(const std::string &path, const void *data, std::size_t size)
{
    // Callers hold sim_lock. Two writers of the same path would otherwise share one temporary
    // file.
    std::string host = host_path(path);
    std::error_code ec;
    fs::path p(host);
    // set_sysfs_unreadable leaves a directory in the file's place. It has to go first, since a
    // rename cannot put a file over a directory.
    if (fs::is_directory(p, ec))
        fs::remove_all(p, ec);
    fs::create_directories(p.parent_path(), ec);
    std::string tmp = host + ".sim~";
    {
        // The inner scope closes the stream, and so flushes it, before the file is renamed into
        // place.
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out)
            throw SimError("cannot write " + host);
        out.write(static_cast<const char *>(data), static_cast<std::streamsize>(size));
    }
    // Replaced whole, so that a reader never sees half a value.
    if (std::rename(tmp.c_str(), host.c_str()) != 0)
        throw SimError("cannot write " + host);
}

// One pass over the files that react to what a program writes: fan targets feed the fan inputs,
// then GPIO exports are carried out. It runs on the loop thread's timer and, through settle, on
// the caller's thread, and takes sim_lock itself.
void Chassis::Impl::poll_live()
{
    std::lock_guard lock(sim_lock());
    for (auto &[n, fan] : fans) {
        (void)n;
        std::string target = read_whole(host_path(fan.target));
        int wanted = 0;
        if (target != fan.last_target) {
            fan.last_target = target;
        }
        // A stopped fan wins over a fixed speed, and a fixed speed over the target; fixed_rpm
        // below 0 means none is set. A target of "4200\n" gives 4200 and a negative one gives 0. A
        // target that does not parse leaves the input file as it is.
        int rpm;
        if (fan.stopped)
            rpm = 0;
        else if (fan.fixed_rpm >= 0)
            rpm = fan.fixed_rpm;
        else if (parse_int(fan.last_target, wanted))
            rpm = wanted < 0 ? 0 : wanted;
        else
            continue;
        std::string text = std::to_string(rpm) + "\n";
        // Only an existing plain file is refreshed. Without these tests write_file would bring
        // back an input that was removed or made unreadable. Text that has not changed is not
        // written again.
        if (fs::exists(host_path(fan.input)) && !fs::is_directory(host_path(fan.input)) &&
            read_whole(host_path(fan.input)) != text)
            write_file(fan.input, text.data(), text.size());
    }
    if (gpio) {
        // Writing "17" to export creates gpio17 with direction "in" and value "0"; writing it to
        // unexport removes that directory.
        for (const char *op : {"export", "unexport"}) {
            std::string path = std::string("/sys/class/gpio/") + op;
            std::string text = read_whole(host_path(path));
            int number = 0;
            if (!parse_int(text, number))
                continue;
            std::string dir = "/sys/class/gpio/gpio" + std::to_string(number);
            if (op[0] == 'e') {
                // Exporting a number twice keeps the direction and value that are already there.
                if (!fs::exists(host_path(dir))) {
                    write_file(dir + "/direction", "in\n", 3);
                    write_file(dir + "/value", "0\n", 2);
                }
            } else {
                std::error_code ec;
                fs::remove_all(host_path(dir), ec);
            }
            // Emptied so that the next pass does not carry out the same request again: empty text
            // fails parse_int and is skipped.
            write_file(path, "", 0);
        }
    }
}

namespace
{

// Hand-over record between in_loop and the loop thread. It lives on the stack of in_loop, which
// waits for done, so the record and the function it points to outlive the callback.
struct LoopCall {
    std::function<void()> *fn;
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
};

gboolean run_loop_call(gpointer data)
{
    auto *call = static_cast<LoopCall *>(data);
    // The caller filled the call under its mutex: taking it here makes the
    // hand-off through the GLib context visible to the thread sanitizer.
    std::lock_guard lock(call->m);
    (*call->fn)();
    call->done = true;
    // Notified with the mutex still held: the waiter cannot return and destroy the record before
    // this function lets go of it.
    call->cv.notify_all();
    return G_SOURCE_REMOVE;
}

} // namespace

// Runs fn with the chassis context as the thread default and returns once it has finished. A
// caller on another thread must not hold sim_lock, because the loop thread may be waiting for that
// lock in poll_live and would not get to fn.
void Chassis::Impl::in_loop(std::function<void()> fn)
{
    // Called directly when the loop thread is not running or is the caller itself, as waiting
    // would then never end.
    if (!thread.joinable() || std::this_thread::get_id() == thread.get_id()) {
        g_main_context_push_thread_default(context);
        fn();
        g_main_context_pop_thread_default(context);
        return;
    }
    LoopCall call;
    // Locked before the call is queued: run_loop_call blocks on this mutex until the wait releases
    // it, so its notification cannot come before the wait. The done test covers spurious wake-ups.
    std::unique_lock lock(call.m);
    call.fn = &fn;
    g_main_context_invoke(context, run_loop_call, &call);
    call.cv.wait(lock, [&] { return call.done; });
}

// Null stands for a missing bus, a free address or a device of another class. Takes no lock
// itself.
std::shared_ptr<CpldRegisters> Chassis::Impl::cpld(uint16_t addr) const
{
    auto it = buses.find(layout.cpld_bus);
    if (it == buses.end())
        return nullptr;
    auto d = it->second->devices.find(addr);
    if (d == it->second->devices.end())
        return nullptr;
    return std::dynamic_pointer_cast<CpldRegisters>(d->second);
}

// ---- construction

Chassis::Chassis(Model model) : impl_(std::make_unique<Impl>(model))
{
    // Tested before any GLib object exists: the destructor does not run for a constructor that
    // throws, so objects made earlier would not be released.
    if (!in_preload())
        throw SimError("the virtual chassis needs umockdev's preload: run the program under "
                       "umockdev-wrapper");
    impl_->testbed = umockdev_testbed_new();
    gchar *root = umockdev_testbed_get_root_dir(impl_->testbed);
    impl_->root = root;
    g_free(root);
    impl_->context = g_main_context_new();
    // Fires every 5 ms. It is attached to the chassis's own context, so on_timer runs on the loop
    // thread and not in a main loop of the program under test.
    impl_->timer = g_timeout_source_new(5);
    g_source_set_callback(impl_->timer, on_timer, impl_.get(), nullptr);
    g_source_attach(impl_->timer, impl_->context);
    // The thread keeps a plain pointer to Impl, which is valid because the destructor joins the
    // thread before impl_ is freed.
    Impl *impl = impl_.get();
    impl_->thread = std::thread([impl] {
        // Iterate until told to stop (a quit before the loop had started
        // would otherwise be lost).
        g_main_context_push_thread_default(impl->context);
        // TRUE makes the iteration sleep until a source is ready. The timer or the destructor's
        // wake-up ends the sleep, and stopping is then read again.
        while (!impl->stopping.load())
            g_main_context_iteration(impl->context, TRUE);
        g_main_context_pop_thread_default(impl->context);
    });
}

// The loop thread is stopped and joined before the timer, the buses and the test bed are released,
// so that its callbacks do not run on objects that are going away.
Chassis::~Chassis()
{
    // The bare chassis is left out because bare() does not call prepare_switch_temperature, as
    // model_a and model_b do.
    if (impl_->model != Model::bare)
        remove_switch_temperature();
    // Set before the wake-up, so that the woken loop sees it and does not go back to sleep.
    impl_->stopping.store(true);
    g_main_context_wakeup(impl_->context);
    if (impl_->thread.joinable())
        impl_->thread.join();
    g_source_destroy(impl_->timer);
    g_source_unref(impl_->timer);
    {
        std::lock_guard lock(sim_lock());
        for (auto &[n, bus] : impl_->buses) {
            (void)n;
            GError *error = nullptr;
            // Called directly and not through in_loop, as the loop thread has ended by now.
            umockdev_testbed_detach_ioctl(impl_->testbed, bus->devnode.c_str(), &error);
            g_clear_error(&error);
            g_object_unref(bus->handler);
        }
        impl_->buses.clear();
    }
    g_object_unref(impl_->testbed);
    g_main_context_unref(impl_->context);
}

void Chassis::set_require_preload(bool on)
{
    require_preload = on;
}

std::unique_ptr<Chassis> Chassis::bare()
{
    return std::unique_ptr<Chassis>(new Chassis(Model::bare));
}

std::unique_ptr<Chassis> Chassis::model_a()
{
    // Comes before the constructor, and so before the loop thread exists. build_model_a then works
    // on a finished chassis; if it throws, the destructor of c stops the thread and releases the
    // test bed.
    prepare_switch_temperature();
    auto c = std::unique_ptr<Chassis>(new Chassis(Model::a));
    build_model_a(*c, *c->impl_);
    return c;
}

std::unique_ptr<Chassis> Chassis::model_b()
{
    // Same order as in model_a: prepared first, then constructed, then filled.
    prepare_switch_temperature();
    auto c = std::unique_ptr<Chassis>(new Chassis(Model::b));
    build_model_b(*c, *c->impl_);
    return c;
}

std::unique_ptr<Chassis> Chassis::make(Model model)
{
    switch (model) {
    case Model::a:
        return model_a();
    case Model::b:
        return model_b();
    // Model::bare and any value other than a and b end up here.
    default:
        return bare();
    }
}

Model Chassis::model() const
{
    return impl_->model;
}

std::string Chassis::root() const
{
    return impl_->root;
}

// ---- buses and devices

void Chassis::add_bus(int n)
{
    if (n < 0)
        throw SimError("bad bus number");
    // Adding a bus that exists changes nothing: its devices, route and functionality stay.
    if (has_bus(n))
        return;
    // The bus is filled in outside the map and published in the last step, so lookups do not see
    // it before its node, handler and name file exist. For n = 3 the node is /dev/i2c-3 and the
    // record says dev=89:3.
    auto bus = std::make_unique<BusState>();
    bus->impl = impl_.get();
    bus->n = n;
    bus->funcs = default_funcs;
    std::string name = "i2c-" + std::to_string(n);
    bus->devnode = "/dev/" + name;
    bus->syspath = "/sys/devices/platform/" + name + "/i2c-dev/" + name;
    // No "N:" line: umockdev would back the node with a pseudo-terminal that
    // it never gives back. The node is a plain file of the test bed, and the
    // attached ioctl handler serves whoever opens it.
    std::string record = "P: /devices/platform/" + name + "/i2c-dev/" + name +
                         "\nE: SUBSYSTEM=i2c-dev\nE: DEVNAME=" + bus->devnode +
                         "\nE: MAJOR=89\nE: MINOR=" + std::to_string(n) +
                         "\nA: dev=89:" + std::to_string(n) + "\nA: name=SMBus I801 adapter " +
                         std::to_string(n) + "\n";
    GError *error = nullptr;
    if (!umockdev_testbed_add_from_string(impl_->testbed, record.c_str(), &error)) {
        std::string msg = error ? error->message : "?";
        g_clear_error(&error);
        throw SimError("cannot add " + bus->devnode + ": " + msg);
    }
    {
        std::error_code ec;
        // The error code is not looked at: if the directory could not be made, opening the node
        // fails and the throw below reports it.
        fs::create_directories(impl_->host_path("/dev"), ec);
        std::ofstream node(impl_->host_path(bus->devnode));
        if (!node)
            throw SimError("cannot create " + bus->devnode);
    }
    bus->handler = umockdev_ioctl_base_new();
    // Connected before the attach, so that the first program to open the node finds the signals in
    // place.
    connect_bus_handlers(*bus);
    // The handler answers in the context that is the thread default when it
    // is attached: attach it from the loop thread.
    bool ok = false;
    std::string msg;
    // sim_lock is not held here. poll_live takes it on the loop thread, and waiting for that
    // thread with the lock held could block both.
    impl_->in_loop([&] {
        GError *err = nullptr;
        ok =
            umockdev_testbed_attach_ioctl(impl_->testbed, bus->devnode.c_str(), bus->handler, &err);
        if (!ok)
            msg = err ? err->message : "?";
        g_clear_error(&err);
    });
    if (!ok) {
        // The reference is dropped by hand because the bus never reaches the map, where remove_bus
        // or the destructor would release it.
        g_object_unref(bus->handler);
        throw SimError("cannot attach " + bus->devnode + ": " + msg);
    }
    // i2cdetect and friends read the adapter name from here.
    std::string cls = "/sys/class/i2c-dev/" + name + "/name";
    std::string nm = "SMBus I801 adapter " + std::to_string(n) + "\n";
    std::lock_guard lock(sim_lock());
    impl_->write_file(cls, nm.data(), nm.size());
    impl_->buses[n] = std::move(bus);
}

// Takes the bus out of the map first, so that new lookups miss it, then detaches the handler and
// deletes the files. An unknown number is ignored.
void Chassis::remove_bus(int n)
{
    // Keeps the BusState alive after the erase, since the handler's signals still carry its
    // address.
    std::unique_ptr<BusState> owned;
    {
        std::lock_guard lock(sim_lock());
        auto it = impl_->buses.find(n);
        if (it == impl_->buses.end())
            return;
        owned = std::move(it->second);
        impl_->buses.erase(it);
    }
    auto &bus = *owned;
    // Runs between the two locked sections, because the loop thread may need sim_lock before it
    // gets to this call.
    impl_->in_loop([&] {
        GError *err = nullptr;
        umockdev_testbed_detach_ioctl(impl_->testbed, bus.devnode.c_str(), &err);
        g_clear_error(&err);
    });
    std::lock_guard lock(sim_lock());
    umockdev_testbed_remove_device(impl_->testbed, bus.syspath.c_str());
    std::error_code ec;
    fs::remove(impl_->host_path(bus.devnode), ec);
    fs::remove_all(impl_->host_path("/sys/class/i2c-dev/i2c-" + std::to_string(n)), ec);
    // Matches the signals by the address of bus, so it has to run while owned still holds the
    // object; a later callback would get a dangling pointer.
    g_signal_handlers_disconnect_by_data(bus.handler, &bus);
    g_object_unref(bus.handler);
}

bool Chassis::has_bus(int n) const
{
    std::lock_guard lock(sim_lock());
    return impl_->buses.count(n) != 0;
}

void Chassis::set_bus_functionality(int n, unsigned long funcs)
{
    std::lock_guard lock(sim_lock());
    auto it = impl_->buses.find(n);
    if (it == impl_->buses.end())
        throw SimError("no bus " + std::to_string(n));
    it->second->funcs = funcs;
}

void Chassis::add_device(int bus, uint16_t addr, std::shared_ptr<Device> device)
{
    std::lock_guard lock(sim_lock());
    auto it = impl_->buses.find(bus);
    if (it == impl_->buses.end())
        throw SimError("no bus " + std::to_string(bus));
    if (addr > 0x3FF || !device)
        throw SimError("bad device");
    // Replaces a device that is already at this address.
    it->second->devices[addr] = std::move(device);
}

// An unknown bus or a free address is ignored.
void Chassis::remove_device(int bus, uint16_t addr)
{
    std::lock_guard lock(sim_lock());
    auto it = impl_->buses.find(bus);
    if (it != impl_->buses.end())
        it->second->devices.erase(addr);
}

// An unknown bus and a free address both give null. The shared pointer keeps the device alive even
// if it is removed from the bus afterwards.
std::shared_ptr<Device> Chassis::find_device(int bus, uint16_t addr) const
{
    std::lock_guard lock(sim_lock());
    auto it = impl_->buses.find(bus);
    if (it == impl_->buses.end())
        return nullptr;
    auto d = it->second->devices.find(addr);
    return d == it->second->devices.end() ? nullptr : d->second;
}

void Chassis::set_route(int bus, Route route)
{
    std::lock_guard lock(sim_lock());
    auto it = impl_->buses.find(bus);
    if (it == impl_->buses.end())
        throw SimError("no bus " + std::to_string(bus));
    it->second->route = std::move(route);
}

// ---- sysfs

namespace
{

// Compares text only, before the path is turned into a host path: "/sys/class/../x" and "/sys/.."
// are refused, while "/sys/a..b" passes. A NUL is refused because C calls would end the path
// there.
void check_path(const std::string &path)
{
    // Only the test bed's own /sys tree, never a path that climbs out of it.
    if (!path.starts_with("/sys/") || path.find("/../") != std::string::npos ||
        path.ends_with("/..") || path.find('\0') != std::string::npos)
        throw SimError("bad sysfs path '" + path + "'");
}

} // namespace

void Chassis::write_sysfs(const std::string &path, std::string_view text)
{
    check_path(path);
    std::lock_guard lock(sim_lock());
    // Stored exactly as given: no line end is added.
    impl_->write_file(path, text.data(), text.size());
}

void Chassis::write_sysfs_binary(const std::string &path, const std::vector<uint8_t> &bytes)
{
    check_path(path);
    std::lock_guard lock(sim_lock());
    impl_->write_file(path, bytes.data(), bytes.size());
}

// Removes a file or a whole directory tree; a path that does not exist is ignored.
void Chassis::remove_sysfs(const std::string &path)
{
    check_path(path);
    std::lock_guard lock(sim_lock());
    std::error_code ec;
    fs::remove_all(impl_->host_path(path), ec);
}

std::optional<std::string> Chassis::read_sysfs(const std::string &path) const
{
    check_path(path);
    std::lock_guard lock(sim_lock());
    std::string host = impl_->host_path(path);
    std::error_code ec;
    // A missing path and the directory left by set_sysfs_unreadable both give nullopt, while an
    // empty file gives an empty string.
    if (!fs::is_regular_file(host, ec))
        return std::nullopt;
    return read_whole(host);
}

// Puts a directory where the file was, so that reading it fails with EISDIR even for root, whom
// permission bits would not stop. The next write to the path through write_file turns it back into
// a file.
void Chassis::set_sysfs_unreadable(const std::string &path)
{
    check_path(path);
    std::lock_guard lock(sim_lock());
    std::error_code ec;
    std::string host = impl_->host_path(path);
    fs::remove_all(host, ec);
    fs::create_directories(host, ec);
}

std::string Chassis::add_dev_mem(std::size_t size)
{
    std::lock_guard lock(sim_lock());
    std::string host = impl_->host_path("/dev/mem");
    std::error_code ec;
    fs::create_directories(fs::path(host).parent_path(), ec);
    {
        // Truncates, so a second call discards what the file held.
        std::ofstream out(host, std::ios::binary | std::ios::trunc);
        if (!out)
            throw SimError("cannot create " + host);
    }
    // Grows the empty file to the wanted size; the added bytes read as zero.
    fs::resize_file(host, size, ec);
    if (ec)
        throw SimError("cannot size " + host + ": " + ec.message());
    return host;
}

// Makes a pass at once instead of waiting for the timer, so fan targets and GPIO requests written
// before the call have been handled when it returns. Takes no lock, as poll_live takes it.
void Chassis::settle()
{
    impl_->poll_live();
}

// ---- log

std::vector<Transaction> Chassis::transactions() const
{
    std::lock_guard lock(sim_lock());
    return std::vector<Transaction>(impl_->log.begin(), impl_->log.end());
}

void Chassis::set_log_limit(std::size_t limit)
{
    std::lock_guard lock(sim_lock());
    impl_->log_limit = limit;
    // Drops the oldest entries first; a limit of 0 empties the log.
    while (impl_->log.size() > limit)
        impl_->log.pop_front();
}

// Returns copies in log order, so later traffic does not change the result.
std::vector<Transaction> Chassis::transactions(int bus, uint16_t addr) const
{
    std::lock_guard lock(sim_lock());
    std::vector<Transaction> out;
    for (const auto &t : impl_->log)
        if (t.bus == bus && t.address == addr)
            out.push_back(t);
    return out;
}

// Empties the log only; the counters keep their values.
void Chassis::clear_transactions()
{
    std::lock_guard lock(sim_lock());
    impl_->log.clear();
}

Counters Chassis::counters() const
{
    std::lock_guard lock(sim_lock());
    return impl_->counters;
}

void Chassis::set_transaction_sink(std::function<void(const Transaction &)> sink)
{
    std::lock_guard lock(sim_lock());
    impl_->sink = std::move(sink);
}

// ---- faults

void Chassis::set_not_answering(int bus, uint16_t addr, bool on)
{
    std::lock_guard lock(sim_lock());
    // The entry is created on first use, so a fault can be set for an address that has no device,
    // or no bus, yet.
    impl_->faults[{bus, addr}].not_answering = on;
}

// k counts from the transactions already seen, not from the start. With seen = 4, k = 2 and count
// = 3 the range is 6 to 8. Ranges add up: an earlier one stays in the list.
void Chassis::fail_transaction(int bus, uint16_t addr, unsigned k, int err, unsigned count)
{
    // Refusing a count of 0 also keeps count - 1 from wrapping around below.
    if (k == 0 || count == 0 || err <= 0)
        throw SimError("fail_transaction: k and count from 1, a positive errno");
    std::lock_guard lock(sim_lock());
    auto &f = impl_->faults[{bus, addr}];
    unsigned first = f.seen + k;
    // A count that runs past the counter's range means "from then on".
    unsigned last = count - 1 > UINT_MAX - first ? UINT_MAX : first + (count - 1);
    f.failures.push_back({first, last, err});
}

// A count of -1 is the value clear_faults puts back to switch this off.
void Chassis::set_block_count(int bus, uint16_t addr, int count)
{
    std::lock_guard lock(sim_lock());
    impl_->faults[{bus, addr}].block_count = count;
}

void Chassis::set_address_busy(int bus, uint16_t addr, bool busy)
{
    std::lock_guard lock(sim_lock());
    auto it = impl_->buses.find(bus);
    if (it == impl_->buses.end())
        throw SimError("no bus " + std::to_string(bus));
    if (busy)
        it->second->busy.insert(addr);
    else
        it->second->busy.erase(addr);
}

// Resets the entries instead of erasing them, because seen has to survive: later calls of
// fail_transaction count from it. Addresses marked busy are not touched.
void Chassis::clear_faults()
{
    std::lock_guard lock(sim_lock());
    for (auto &[key, f] : impl_->faults) {
        (void)key;
        f.not_answering = false;
        f.block_count = -1;
        f.failures.clear();
    }
    // Units keep their state: a removed power supply stays silent.
    for (auto &[psu, state] : impl_->psu_state)
        if (state == UnitState::removed)
            set_psu(psu, state);
}

} // namespace vexa::sim
