#include "formats/json_node.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <utility>
#include <vector>

namespace vexa::sim::json_node
{

namespace
{

// Builds the document from the parser's events, as nlohmann's own builder
// does, and refuses nesting deeper than max_depth as it opens an array or
// object: the parser keeps its own stack, the limit keeps everything that
// walks the document afterwards off the machine's. (The library's parse
// with a callback checks the depth as well, but scans every member of an
// object each time one of its objects ends: quadratic in the members.) A
// key that its object has already is refused, with the object's path: a
// second value would silently replace the first (a recorded register, a
// fault of a scenario).
class DocumentBuilder
{
  public:
    using number_integer_t = json::number_integer_t;
    using number_unsigned_t = json::number_unsigned_t;
    using number_float_t = json::number_float_t;
    using string_t = json::string_t;
    using binary_t = json::binary_t;

    bool null() { return put(nullptr); }
    bool boolean(bool value) { return put(value); }
    bool number_integer(number_integer_t value) { return put(value); }
    bool number_unsigned(number_unsigned_t value) { return put(value); }
    bool number_float(number_float_t value, const string_t &) { return put(value); }
    bool string(string_t &value) { return put(std::move(value)); }
    bool binary(binary_t &value) { return put(json::binary(std::move(value))); }
    bool start_object(std::size_t) { return open(json::object()); }
    bool start_array(std::size_t) { return open(json::array()); }
    bool end_object() { return close(); }
    bool end_array() { return close(); }

    // Every member's key comes here before its value: a key the object has
    // already is found here (a lookup in the object's map).
    bool key(string_t &name)
    {
        json &object = *open_.back();
        if (object.contains(name)) {
            duplicate_ = name;
            return false;
        }
        member_ = &object[name];
        key_ = std::move(name);
        return true;
    }

    bool parse_error(std::size_t, const std::string &, const nlohmann::detail::exception &e)
    {
        error_ = e.what();
        return false;
    }

    json &document() { return document_; }
    const std::string &error() const { return error_; }
    bool too_deep() const { return too_deep_; }
    // The key given twice, and the path of its object ("" for the document).
    const std::optional<std::string> &duplicate() const { return duplicate_; }
    std::string path() const { return paths_.empty() ? std::string() : paths_.back(); }

  private:
    // The place of the next value: the document, the next element of the
    // open array, or the member whose key came last.
    json *place()
    {
        if (open_.empty())
            return &document_;
        json &parent = *open_.back();
        if (parent.is_array()) {
            parent.push_back(nullptr);
            return &parent.back();
        }
        return member_;
    }

    template <class Value> bool put(Value &&value)
    {
        *place() = json(std::forward<Value>(value));
        return true;
    }

    bool open(json container)
    {
        if (open_.size() >= static_cast<std::size_t>(max_depth)) {
            too_deep_ = true;
            return false;
        }
        // The path of the new container, as errors name keys: "raw.i2c[1]".
        std::string path;
        if (!open_.empty()) {
            const json &parent = *open_.back();
            path = paths_.back();
            if (parent.is_array())
                path += "[" + std::to_string(parent.size()) + "]";
            else
                path += (path.empty() ? "" : ".") + key_;
        }
        json *at = place();
        *at = std::move(container);
        open_.push_back(at);
        paths_.push_back(std::move(path));
        return true;
    }

    bool close()
    {
        open_.pop_back();
        paths_.pop_back();
        return true;
    }

    json document_;
    // The arrays and objects open now, outermost first. A pointer stays
    // good while its container is open: nothing is added to its parent
    // before it closes.
    std::vector<json *> open_;
    std::vector<std::string> paths_; // of the open containers
    json *member_ = nullptr;
    std::string key_; // of the member whose value comes next
    std::string error_;
    bool too_deep_ = false;
    std::optional<std::string> duplicate_;
};

} // namespace

json parse_document(const std::string &text, const std::string &what)
{
    DocumentBuilder builder;
    if (json::sax_parse(text, &builder))
        return std::move(builder.document());
    if (builder.too_deep())
        throw SimError(what + ": arrays and objects nest deeper than " + std::to_string(max_depth) +
                       " levels");
    if (builder.duplicate())
        throw SimError((builder.path().empty() ? what : builder.path()) + ": the key \"" +
                       *builder.duplicate() + "\" is given twice");
    throw SimError(what + " is not valid JSON: " + builder.error());
}

std::string read_document_file(const std::string &path, const std::string &what, std::size_t limit)
{
    // Without waiting for a writer when the path is a FIFO: reading then
    // ends at once when nobody writes.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw SimError("cannot read " + what + " '" + path + "': " + std::strerror(errno));
    if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        const int err = errno;
        ::close(fd);
        throw SimError("cannot read " + what + " '" + path + "': " + std::strerror(err));
    }
    std::string text;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            int err = errno;
            ::close(fd);
            throw SimError("cannot read " + what + " '" + path + "': " + std::strerror(err));
        }
        if (n == 0)
            break;
        text.append(buf, static_cast<std::size_t>(n));
        if (text.size() > limit) {
            ::close(fd);
            throw SimError(what + " '" + path + "' is larger than " + std::to_string(limit >> 20) +
                           " MiB");
        }
    }
    ::close(fd);
    return text;
}

} // namespace vexa::sim::json_node
