// The virtual chassis's test bed: umockdev's test bed that holds /dev and
// /sys, the thread that runs the GLib main loop on which umockdev's transport
// answers, and the construction of a chassis of each model.
#include "chassis/chassis_impl.hpp"
#include "models/models.hpp"

#include <condition_variable>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>

#if defined(__SANITIZE_THREAD__)
// GLib and umockdev synchronise through futexes and their own allocators,
// which the thread sanitizer does not see; their internals are not ours to
// report. So does umockdev's preload library, which translates the path of
// every open() and stat() of the process through buffers that it guards
// with GLib's locks: threads that open bus nodes and sysfs files at the
// same moment meet there. Races in this library's own frames, and in the
// code under test, are still reported.
extern "C" const char *__tsan_default_suppressions()
{
    return "called_from_lib:libglib-2.0.so.0\n"
           "called_from_lib:libgobject-2.0.so.0\n"
           "called_from_lib:libgio-2.0.so.0\n"
           "called_from_lib:libumockdev.so.0\n"
           "called_from_lib:libumockdev-preload.so.0\n"
           "race:libglib-2.0.so.0\n"
           "race:libgobject-2.0.so.0\n"
           "race:libumockdev.so.0\n"
           "race:libumockdev-preload.so.0\n";
}
#endif

namespace vexa::sim
{

namespace
{

bool require_preload = true;
bool serve_umockdev = true;

bool in_preload()
{
    if (!require_preload)
        return true;
    const char *preload = std::getenv("LD_PRELOAD");
    return (preload != nullptr && std::strstr(preload, "umockdev-preload") != nullptr) ||
           umockdev_in_mock_environment();
}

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
    call->cv.notify_all();
    return G_SOURCE_REMOVE;
}

} // namespace

Chassis::Impl::Impl(Model m) : model(m)
{
    static std::atomic<uint64_t> next_serial{1};
    serial = next_serial++;
}

void Chassis::Impl::start_loop()
{
    Impl *impl = this;
    thread = std::thread([impl] {
        // Iterate until told to stop (a quit before the loop had started
        // would otherwise be lost).
        g_main_context_push_thread_default(impl->context);
        while (!impl->stopping.load())
            g_main_context_iteration(impl->context, TRUE);
        g_main_context_pop_thread_default(impl->context);
    });
}

void Chassis::Impl::in_loop(std::function<void()> fn)
{
    if (!thread.joinable() || std::this_thread::get_id() == thread.get_id()) {
        g_main_context_push_thread_default(context);
        fn();
        g_main_context_pop_thread_default(context);
        return;
    }
    LoopCall call;
    std::unique_lock lock(call.m);
    call.fn = &fn;
    g_main_context_invoke(context, run_loop_call, &call);
    call.cv.wait(lock, [&] { return call.done; });
}

Chassis::Chassis(Model model) : impl_(std::make_unique<Impl>(model))
{
    if (!in_preload())
        throw SimError("the virtual chassis needs umockdev's preload: run the program under "
                       "umockdev-wrapper");
    impl_->transport = default_transport();
    impl_->umockdev_served = serve_umockdev;
    impl_->testbed = umockdev_testbed_new();
    gchar *root = umockdev_testbed_get_root_dir(impl_->testbed);
    impl_->root = root;
    g_free(root);
    impl_->context = g_main_context_new();
    impl_->live = std::make_unique<LiveAttributes>(impl_->root);
    impl_->live->start(impl_->context);
    attach_in_process(*impl_);
}

Chassis::~Chassis()
{
    detach_in_process(*impl_);
    impl_->relay.reset();
    if (impl_->layout != nullptr)
        remove_switch_temperature();
    impl_->stopping.store(true);
    g_main_context_wakeup(impl_->context);
    if (impl_->thread.joinable())
        impl_->thread.join();
    impl_->live->stop();
    {
        std::lock_guard lock(sim_lock());
        for (auto &[n, bus] : impl_->buses) {
            (void)n;
            detach_umockdev(*impl_, *bus); // the loop has ended: on this thread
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

void Chassis::set_serve_umockdev(bool on)
{
    serve_umockdev = on;
}

void Chassis::exit_now(std::unique_ptr<Chassis> chassis, int status,
                       const std::function<void(const std::string &)> &remove)
{
    std::fflush(nullptr);
    if (chassis) {
        // Held to the end: no thread of the chassis answers a request or a
        // store, writing files, while they go.
        std::lock_guard lock(sim_lock());
        if (remove) {
            remove(chassis->impl_->root);
        } else {
            std::error_code ec;
            std::filesystem::remove_all(chassis->impl_->root, ec);
        }
        (void)chassis.release();
        std::_Exit(status);
    }
    std::_Exit(status);
}

// The loop starts once the chassis is built: until then the building thread
// attaches the handlers itself, with no hand-off to the loop.
std::unique_ptr<Chassis> Chassis::make(Model model)
{
    const models::Row &row = models::of(model);
    if (row.layout != nullptr)
        prepare_switch_temperature();
    auto c = std::unique_ptr<Chassis>(new Chassis(model));
    if (row.layout != nullptr)
        build_model(*c, *c->impl_, row);
    c->impl_->start_loop();
    return c;
}

std::unique_ptr<Chassis> Chassis::bare()
{
    return make(Model::bare);
}

std::unique_ptr<Chassis> Chassis::model_a()
{
    return make(Model::a);
}

std::unique_ptr<Chassis> Chassis::model_b()
{
    return make(Model::b);
}

Model Chassis::model() const
{
    return impl_->model;
}

std::string Chassis::root() const
{
    return impl_->root;
}

} // namespace vexa::sim
