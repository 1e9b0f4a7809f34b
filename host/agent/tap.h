// Tap interfaces that the stand-in agent makes for the virtual-ethernet
// driver (its create_tap_iface export), and the knobs the command line sets.
#ifndef FWD_AGENT_TAP_H
#define FWD_AGENT_TAP_H

namespace fwd_agent
{

// The n-th call of create_tap_iface (from 1) fails without making a tap;
// 0 lets every call try.
void tap_fail_at(int call);

// The failure code that such a refused call returns.
constexpr int tap_refused_code = -5;

} // namespace fwd_agent

#endif
