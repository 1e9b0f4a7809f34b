/*
 * Keeps this pass's problems in now_ beside the last pass's in before_ and logs only what changed
 * between them, so pass_done() has to follow the notes of each pass to shift the maps.
 */
#include "problem_log.hpp"

namespace vexa::tool
{

void ProblemLog::note(const std::string &key, const std::string &text, const Say &say,
                      const std::string &ended)
{
    // Said once a pass at most, and not again while it lasts.
    if (const auto seen = now_.find(key); seen != now_.end() && seen->second.text == text)
        return;
    const auto it = before_.find(key);
    if (it == before_.end() || it->second.text != text)
        say();
    // Stored even when nothing was said, since pass_done() takes a key missing here for an ended
    // problem.
    now_[key] = {text, ended};
}

void ProblemLog::note(const std::string &key, Severity severity, const std::string &text,
                      const std::string &ended)
{
    note(
        key, text, [&] { log_message(severity, text); }, ended);
}

void ProblemLog::pass_done()
{
    for (const auto &[key, entry] : before_)
        if (!now_.contains(key))
            log_message(Severity::info, entry.ended);
    before_.swap(now_);
    now_.clear();
}

} // namespace vexa::tool
