#pragma once

namespace tindral::localzone {

// Without TZ in the environment the C library checks the local zone's file (a stat of
// /etc/localtime) at every conversion of a local time, which QDateTime makes for each
// local date-time it compares or converts: thousands of system calls for one read of a
// calendar. Naming the same file in TZ lets it read the file once. A TZ the user set is
// kept. Call before any thread starts.
void pinToSystemFile();

// The system's zone changed: the C library reads the local zone's file again (once), and
// stays pinned to it if it was.
void reloadSystemZone();

} // namespace tindral::localzone
