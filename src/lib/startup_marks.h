// A timeline of the program's start, for the start-up benchmark only: each
// named moment once, as wall-clock milliseconds, so it can be laid beside the
// page's own marks (whose origin is wall-clock too) and the time the
// benchmark spawned the program. Off unless enabled; noting is then free.
#pragma once

#include <string>
#include <string_view>

namespace tolvane::startup_marks {

void enable();
bool enabled();
/** Notes `name` the first time it is said; later times are ignored. */
void note(std::string_view name);
/** The moments noted, as a JSON object of "host:NAME": ms since the epoch. */
std::string json();
/** For tests: forgets every moment and turns noting off. */
void reset();

}  // namespace tolvane::startup_marks
