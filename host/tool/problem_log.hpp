// Problems of a run of many passes, said when they begin and when they end
// rather than in every pass: a sensor that cannot be read, a metrics file
// that cannot be written, a message the library logs in every pass. Each
// pass notes the problems it meets; a problem is said when it was not there
// in the pass before (or has another text now), and when it is gone, its
// end is said at the severity info.
#pragma once

#include "log_output.hpp"

#include <functional>
#include <map>
#include <string>

namespace vexa::tool
{

class ProblemLog
{
  public:
    // How a problem is said: by default as a message of the tool's.
    using Say = std::function<void()>;

    // The problem `key` is there in this pass. When it is new (or its text
    // changed), say() runs; `ended` is said when a later pass no longer
    // meets it.
    void note(const std::string &key, const std::string &text, const Say &say,
              const std::string &ended);
    // A problem said as the tool's own message of this severity.
    void note(const std::string &key, Severity severity, const std::string &text,
              const std::string &ended);
    // Ends the pass: the problems of the pass before that this one did not
    // meet are said to have ended.
    void pass_done();

  private:
    struct Entry {
        std::string text, ended;
    };
    std::map<std::string, Entry> before_, now_;
};

} // namespace vexa::tool
