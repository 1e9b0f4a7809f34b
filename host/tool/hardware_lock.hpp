// The switch's hardware lock. Several programs drive one switch at once (the
// management service, a monitoring job's `show --metrics`, a person's
// `port 5 eeprom`), and the hardware has state that no single library call
// owns: one CPLD register selects the module that every port's EEPROM read
// reaches, and LED and port controls are read-modify-writes of registers that
// several LEDs and ports share. The driver libraries take no locks, so every
// program of ours holds the support library's global lock (System V shared
// memory, key 0xF00DF00D, "vexa-global-lock", a robust process-shared mutex)
// around each library call that touches the hardware, and around each
// operation whose calls must not interleave with another program's: each
// section that show reads (the port section's presence, RX loss and module
// memories together), a port command's reads or its set, a whole management
// pass (the library calls the core back from inside it, and the core calls
// the library's functions directly, so the lock is not taken again), init's
// start-up, cpld dump's registers and dump's whole state. Nothing is written
// to standard output while it is held: a slow reader of a pipe does not hold
// up the switch.
//
// The global lock and not a named one: a core written by a user takes the
// same lock with the library's own vexa_shlock_global_take()/give(), with no
// key to agree on; every operation that needs a lock touches the CPLD bus or
// what hangs behind it, so one lock loses no concurrency that the hardware
// would allow.
//
// A HardwareLock holds it for its lifetime. Locks nest within a thread (the
// mutex is error-checking, so a second take by the same thread would stop
// the process): only the outermost one takes and gives. A holder that dies
// (SIGKILL) leaves the mutex to the next taker, which the library reports
// ("Detected EOWNERDEAD on take.") and carries on.
//
// The segment is made without permission bits, so only a process that may
// bypass System V permission checks (root, or CAP_IPC_OWNER in the user
// namespace that owns its IPC namespace) can use it; the library stops a
// process that cannot attach it. So the privilege is looked at first (and
// an existing segment tried): without it the lock is not taken, the program
// says so once on standard error and goes on unlocked.
#pragma once

namespace vexa::tool
{

class Platform;

class HardwareLock
{
  public:
    explicit HardwareLock(const Platform &platform);
    ~HardwareLock();
    HardwareLock(const HardwareLock &) = delete;
    HardwareLock &operator=(const HardwareLock &) = delete;

    // Whether this thread holds the switch's lock now (through this or an
    // outer HardwareLock).
    static bool held();
    // Whether this thread holds the switch's mutex now: false where the lock
    // goes on unlocked (no privilege, a library without the lock functions).
    // What must not interleave with another program, such as a module's page
    // select, read and return to page 00h, asks this before it starts.
    static bool mutex_held();
    // How many times this thread has taken the mutex: one number over a
    // stretch of work shows that the mutex was held all along it.
    static unsigned long times_taken();

  private:
    int (*give_)() = nullptr; // set when this lock took the mutex
};

} // namespace vexa::tool
