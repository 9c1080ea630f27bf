// The spin guard: a timer on the machine thread's processor-time clock.
// Every quarter of the limit that thread spends, SIGVTALRM comes to that
// thread and the handler looks whether the virtual clock moved since the
// last look. A timer rather than a watching thread: no thread to join on any
// exit path, none for a fork to lose (a child has no timers, and arms its
// own), and the limit counts the machine thread's own processor time by
// construction. Other threads (a decoder's workers) never see the signal.
#include "platform/spin_guard.h"

#include <pthread.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>

// Linux's field for SIGEV_THREAD_ID, which this C library does not name.
#ifndef sigev_notify_thread_id
#define sigev_notify_thread_id _sigev_un._tid
#endif

namespace pc::detail {

namespace {

constexpr int kLooksPerLimit = 4;

// What the handler reads and writes: lock-free atomics, as the signal may
// come between any two instructions of the machine thread.
std::atomic<std::uint64_t> ticks{0};
std::atomic<std::uint64_t> seen_ticks{0};
std::atomic<int> still_looks{0};  // looks in a row that found the clock where it was
char message[512];                // written only while the timer is stopped
std::atomic<std::size_t> message_size{0};
std::atomic<int> exit_status{0};

// The timer of this process, if any (a forked child inherits the variables,
// not the timer).
timer_t timer{};
pid_t timer_owner = 0;

void Look(int /*signal*/) {
  const std::uint64_t now = ticks.load(std::memory_order_relaxed);
  if (now != seen_ticks.exchange(now)) {
    still_looks.store(0);
    return;
  }
  if (still_looks.fetch_add(1) + 1 < kLooksPerLimit) return;
  // Only async-signal-safe calls from here: the program is interrupted anywhere.
  const ssize_t ignored = ::write(STDERR_FILENO, message, message_size.load());
  (void)ignored;
  ::_exit(exit_status.load());
}

void StopTimer() {
  if (timer_owner != ::getpid()) return;
  const itimerspec off{};
  timer_settime(timer, 0, &off, nullptr);
}

}  // namespace

void ArmSpinGuard(std::uint64_t limit_ms, const char* who, const char* what, int status) {
  StopTimer();
  if (limit_ms == 0) return;
  static const bool handled = [] {
    struct sigaction action{};
    action.sa_handler = Look;
    action.sa_flags = SA_RESTART;  // system calls go on as if nothing came
    sigemptyset(&action.sa_mask);
    return sigaction(SIGVTALRM, &action, nullptr) == 0;
  }();
  if (!handled) return;
  // One timer a process, on the clock of the thread that arms it.
  if (timer_owner == ::getpid()) timer_delete(timer);
  timer_owner = 0;
  clockid_t clock{};
  sigevent event{};
  event.sigev_notify = SIGEV_THREAD_ID;
  event.sigev_signo = SIGVTALRM;
  event.sigev_notify_thread_id = ::gettid();
  if (pthread_getcpuclockid(pthread_self(), &clock) != 0 || timer_create(clock, &event, &timer) != 0) {
    return;
  }
  timer_owner = ::getpid();
  const int size = std::snprintf(message, sizeof message,
                                 "%s: virtual time stood still for %llu ms of processor time: %s"
                                 " (exit status %d)\n",
                                 who, static_cast<unsigned long long>(limit_ms), what, status);
  message_size.store(size < 0 ? 0 : std::min(static_cast<std::size_t>(size), sizeof message - 1));
  exit_status.store(status);
  seen_ticks.store(ticks.load());
  still_looks.store(0);
  // A quarter of the limit a look: the run ends after between one and one
  // and a quarter limits of processor time without a tick.
  const std::uint64_t look_ns = limit_ms * 1'000'000 / kLooksPerLimit;
  itimerspec period{};
  period.it_interval.tv_sec = static_cast<time_t>(look_ns / 1'000'000'000);
  period.it_interval.tv_nsec = static_cast<long>(look_ns % 1'000'000'000);
  period.it_value = period.it_interval;
  timer_settime(timer, 0, &period, nullptr);
}

void DisarmSpinGuard() { StopTimer(); }

void NoteTick() { ticks.fetch_add(1, std::memory_order_relaxed); }

}  // namespace pc::detail
