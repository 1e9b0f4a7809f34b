// Live sysfs attributes: fan controllers that answer a written target with
// a speed, and the GPIO export interface.
#include "chassis_impl.hpp"

#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace vexa::sim
{

namespace
{

// A sysfs store takes the text up to the first NUL or line end.
bool parse_int(const std::string &text, int &value)
{
    // The explicit length 2 keeps the NUL in the search set; a plain literal would end at it and
    // give an empty set. With neither character found, the whole text is kept.
    std::string t = text.substr(0, text.find_first_of(std::string("\0\n", 2)));
    if (t.empty())
        return false;
    char *end = nullptr;
    long v = std::strtol(t.c_str(), &end, 10);
    // No digits were read. Text after a number is accepted: "120 rpm" gives 120.
    if (end == t.c_str())
        return false;
    value = static_cast<int>(v);
    return true;
}

} // namespace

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
        int rpm;
        // A stopped fan beats a fixed speed, which beats the target. If the target holds no
        // number, the input file stays as it was.
        if (fan.stopped)
            rpm = 0;
        else if (fan.fixed_rpm >= 0)
            rpm = fan.fixed_rpm;
        else if (parse_int(fan.last_target, wanted))
            rpm = wanted < 0 ? 0 : wanted;
        else
            continue;
        std::string text = std::to_string(rpm) + "\n";
        // An input that is missing or has become a directory is left so, and equal text is not
        // rewritten.
        if (fs::exists(host_path(fan.input)) && !fs::is_directory(host_path(fan.input)) &&
            read_whole(host_path(fan.input)) != text)
            write_file(fan.input, text.data(), text.size());
    }
    if (gpio) {
        for (const char *op : {"export", "unexport"}) {
            std::string path = std::string("/sys/class/gpio/") + op;
            std::string text = read_whole(host_path(path));
            int number = 0;
            if (!parse_int(text, number))
                continue;
            std::string dir = "/sys/class/gpio/gpio" + std::to_string(number);
            if (op[0] == 'e') {
                // A pin that is already exported keeps its direction and value.
                if (!fs::exists(host_path(dir))) {
                    write_file(dir + "/direction", "in\n", 3);
                    write_file(dir + "/value", "0\n", 2);
                }
            } else {
                std::error_code ec;
                fs::remove_all(host_path(dir), ec);
            }
            // Emptying the file marks the request as served: parse_int refuses empty text, so the
            // next pass does not repeat it.
            write_file(path, "", 0);
        }
    }
}

void Chassis::settle()
{
    impl_->poll_live();
}

} // namespace vexa::sim
