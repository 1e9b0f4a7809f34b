// A value of a JSON document that the simulator reads (scenarios, dumps)
// with the key path that leads to it, so that every error names its key
// ("devices[1].contents: ..."), and the checked conversions of its values.
#pragma once

#include "sim/chassis.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vexa::sim
{

long parse_number(const std::string &text);

namespace json_node
{

using nlohmann::json;

// Arrays and objects nest at most this deep in a document.
constexpr int max_depth = 64;

// The document of a JSON text; what ("scenario", "dump") names it in errors.
// Throws SimError when the text is no JSON, nests deeper than max_depth or
// gives a key twice in one object (the error names the key and the path of
// its object).
json parse_document(const std::string &text, const std::string &what);
// The whole text of a file of at most `limit` bytes; what ("scenario file")
// names it in errors.
std::string read_document_file(const std::string &path, const std::string &what, std::size_t limit);

// An error that names its key already.
class KeyError : public SimError
{
  public:
    using SimError::SimError;
};

// A value of the scenario and the key path that leads to it.
class Node
{
  public:
    // `document` names the whole document in errors of its root (whose path
    // is empty): "scenario" or "dump".
    Node(const json &value, std::string path, const char *document = "scenario")
        : j_(value), path_(std::move(path)), document_(document)
    {
    }
    const json &json_value() const { return j_; }
    const std::string &path() const { return path_; }

    [[noreturn]] void fail(const std::string &why) const
    {
        throw KeyError((path_.empty() ? std::string(document_) : path_) + ": " + why);
    }

    // A JSON integer or a "0x.."/decimal string, within [lo, hi].
    long integer(long lo, long hi) const
    {
        long v = 0;
        if (j_.is_number_unsigned()) {
            auto u = j_.get<unsigned long long>();
            if (u > static_cast<unsigned long long>(LONG_MAX))
                fail("out of range " + std::to_string(lo) + ".." + std::to_string(hi));
            v = static_cast<long>(u);
        } else if (j_.is_number_integer()) {
            v = j_.get<long>();
        } else if (j_.is_string()) {
            try {
                v = parse_number(j_.get<std::string>());
            } catch (const SimError &) {
                fail("\"" + j_.get<std::string>() + "\" is not a number");
            }
        } else {
            fail("expected a whole number or a \"0x..\" string");
        }
        if (v < lo || v > hi)
            fail(std::to_string(v) + " is out of range " + std::to_string(lo) + ".." +
                 std::to_string(hi));
        return v;
    }

    bool boolean() const
    {
        if (!j_.is_boolean())
            fail("expected true or false");
        return j_.get<bool>();
    }

    std::string text() const
    {
        if (!j_.is_string())
            fail("expected a string");
        return j_.get<std::string>();
    }

    bool has(const char *key) const { return j_.is_object() && j_.contains(key); }

    Node at(const char *key) const
    {
        if (!has(key))
            fail(std::string("missing \"") + key + "\"");
        return Node(j_.at(key), path_.empty() ? key : path_ + "." + key);
    }

    long integer(const char *key, long lo, long hi) const { return at(key).integer(lo, hi); }
    long integer_or(const char *key, long lo, long hi, long fallback) const
    {
        return has(key) ? at(key).integer(lo, hi) : fallback;
    }
    bool boolean_or(const char *key, bool fallback) const
    {
        return has(key) ? at(key).boolean() : fallback;
    }

    // The object's keys must be among these (and those of `more`).
    void allow(std::initializer_list<std::string_view> keys,
               std::span<const std::string_view> more = {}) const
    {
        if (!j_.is_object())
            fail("expected an object");
        for (const auto &item : j_.items()) {
            const auto known = [&](std::string_view k) { return item.key() == k; };
            if (std::any_of(keys.begin(), keys.end(), known) ||
                std::any_of(more.begin(), more.end(), known))
                continue;
            std::string list;
            for (auto k : keys)
                list += (list.empty() ? "" : ", ") + std::string(k);
            for (auto k : more)
                list += (list.empty() ? "" : ", ") + std::string(k);
            fail("unknown key \"" + item.key() + "\" (known: " + list + ")");
        }
    }

    std::vector<Node> elements() const
    {
        if (!j_.is_array())
            fail("expected an array");
        std::vector<Node> out;
        for (std::size_t i = 0; i < j_.size(); ++i)
            out.emplace_back(j_[i], path_ + "[" + std::to_string(i) + "]");
        return out;
    }

    // Members of an object whose keys are numbers within [lo, hi].
    std::vector<std::pair<long, Node>> numbered(long lo, long hi) const
    {
        if (!j_.is_object())
            fail("expected an object");
        std::vector<std::pair<long, Node>> out;
        for (const auto &item : j_.items()) {
            const json name = item.key();
            Node key(name, path_ + "." + item.key());
            out.emplace_back(key.integer(lo, hi), Node(item.value(), key.path()));
        }
        return out;
    }

  private:
    const json &j_;
    std::string path_;
    const char *document_;
};

// Failures of the chassis (SimError from a unit change) name the key too.
template <class Fn> void at_key(const Node &n, Fn fn)
{
    try {
        fn();
    } catch (const KeyError &) {
        throw;
    } catch (const SimError &e) {
        n.fail(e.what());
    }
}

inline uint8_t byte_of(const Node &n)
{
    return static_cast<uint8_t>(n.integer(0, 255));
}

// "00 11 aa", "0011aa" or a list of bytes.
inline std::vector<uint8_t> bytes_of(const Node &n)
{
    std::vector<uint8_t> out;
    if (n.json_value().is_string()) {
        std::string digits;
        for (char ch : n.text()) {
            if (std::isspace(static_cast<unsigned char>(ch)))
                continue;
            if (!std::isxdigit(static_cast<unsigned char>(ch)))
                n.fail(std::string("'") + ch + "' is no hex digit");
            digits += ch;
        }
        if (digits.size() % 2)
            n.fail("hex data with an odd number of digits");
        for (std::size_t i = 0; i < digits.size(); i += 2)
            out.push_back(static_cast<uint8_t>(std::stoi(digits.substr(i, 2), nullptr, 16)));
        return out;
    }
    for (const Node &b : n.elements())
        out.push_back(byte_of(b));
    return out;
}

} // namespace json_node

} // namespace vexa::sim
