// Which network addresses the page fetch may connect to: public ones only.
// Checked on the address actually being connected to, so a name that
// resolves to an internal address (or changes its answer) is still refused.
#pragma once

#include <sys/socket.h>

#include <string>

namespace tolvane::commands {

// True for loopback, private, shared, link-local, unique-local, multicast,
// unspecified, documentation and reserved addresses (IPv4 inside IPv6
// included), and for the addresses of this machine's own interfaces.
// `allow_loopback` lets tests reach a server on 127.0.0.1 or ::1.
bool is_forbidden_address(const struct sockaddr* addr, bool allow_loopback = false);

// Numeric text of the address, for messages.
std::string address_text(const struct sockaddr* addr);

}  // namespace tolvane::commands
