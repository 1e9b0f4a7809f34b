// The service's metrics as the fleet's collectors take them: Debian's
// prometheus-node-exporter, with its textfile collector alone, on the
// directory the service writes to, scraped over HTTP on a free port of
// localhost; and promtool's check. Readings of model A with a fan tray out,
// a failed supply and hot sensors: 61 degrees at Switch (External), at or
// above its shutdown threshold, is level 3.
#include "service_run.hpp"
#include "tool_run.hpp"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/stat.h>

#include <thread>

namespace collector_cases
{

using namespace tool_test;
using service_test::has;

const char *const node_exporter = "/usr/bin/prometheus-node-exporter";

// A port of localhost that nothing listens on now.
int free_port()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof addr;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr *>(&addr), &size) == 0)
        port = ntohs(addr.sin_port);
    close(fd);
    return port;
}

// GET /metrics over HTTP/1.0: the body, or nullopt when nothing answers.
std::optional<std::string> scrape(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    std::optional<std::string> body;
    if (connect(fd, reinterpret_cast<sockaddr *>(&addr), sizeof addr) == 0) {
        const std::string request = "GET /metrics HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
        if (write(fd, request.data(), request.size()) == static_cast<ssize_t>(request.size())) {
            std::string response;
            char buf[8192];
            for (ssize_t n; (n = read(fd, buf, sizeof buf)) > 0;)
                response.append(buf, static_cast<size_t>(n));
            if (const size_t end = response.find("\r\n\r\n"); response.starts_with("HTTP/1.") &&
                                                              has(response, " 200 OK\r\n") &&
                                                              end != std::string::npos)
                body = response.substr(end + 4);
        }
    }
    close(fd);
    return body;
}

std::optional<std::string> scrape_when_up(int port)
{
    for (int i = 0; i < 200; ++i) {
        if (auto body = scrape(port))
            return body;
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return std::nullopt;
}

TEST(Collector, NodeExporterServesTheServicesMetrics)
{
    vexa_test::TempDir dir;
    const std::string textfiles = dir.file("textfile");
    ASSERT_EQ(mkdir(textfiles.c_str(), 0755), 0);
    const std::string file = textfiles + "/vexa-platform.prom";
    const Result service = run_tool("a", "manage --count 2 --interval 0 --metrics-file " + file,
                                    scenarios + "/model-a-degraded.json");
    ASSERT_EQ(service.status, 0) << service.err;
    EXPECT_EQ(promtool_errors(file), "");

    const int port = free_port();
    ASSERT_GT(port, 0);
    service_test::Background exporter(
        std::string("exec ") + node_exporter +
            " --collector.disable-defaults --collector.textfile --collector.textfile.directory=" +
            textfiles + " --web.listen-address=127.0.0.1:" + std::to_string(port) + " 2>" +
            dir.file("exporter.log"),
        {});
    ASSERT_TRUE(exporter.started());
    const std::optional<std::string> body = scrape_when_up(port);
    ASSERT_TRUE(body) << slurp(dir.file("exporter.log"));
    // Our families, as the collector renders them (labels in name order).
    for (const char *sample : {
             "node_textfile_scrape_error 0\n",
             "promhttp_metric_handler_errors_total{cause=\"gathering\"} 0\n",
             "vexa_thermal_temperature_celsius{sensor=\"4\"} 61\n",
             "vexa_thermal_shutdown_celsius{sensor=\"4\"} 60\n",
             "vexa_thermal_alarm{sensor=\"4\"} 3\n",
             "vexa_thermal_info{description=\"Switch (External)\",sensor=\"4\"} 1\n",
             "vexa_fan_present{fan=\"3\"} 0\n",
             "vexa_psu_failed{psu=\"2\"} 1\n",
             "vexa_management_level 3\n",
             "# TYPE vexa_management_passes_total counter\nvexa_management_passes_total 2\n",
         })
        EXPECT_TRUE(has(*body, sample)) << sample << *body;
    EXPECT_FALSE(has(slurp(dir.file("exporter.log")), "level=error"))
        << slurp(dir.file("exporter.log"));

    // A show --metrics file beside it holds the same families: the
    // collector refuses them, as the manual page says (the errors of a
    // scrape are counted in the next).
    const Result show = run_tool("a", "--metrics show", scenarios + "/model-a-degraded.json");
    ASSERT_EQ(show.status, 0) << show.err;
    dir.put("textfile/show.prom", show.out);
    ASSERT_TRUE(scrape(port));
    const std::optional<std::string> after = scrape(port);
    ASSERT_TRUE(after);
    EXPECT_TRUE(has(*after, "promhttp_metric_handler_errors_total{cause=\"gathering\"} 1\n"))
        << *after;
    EXPECT_TRUE(has(slurp(dir.file("exporter.log")), "collected before with the same name and "
                                                     "label values"))
        << slurp(dir.file("exporter.log"));
}

} // namespace collector_cases
