/*
 * Decides whether a connection to a given socket address is refused, and writes addresses as text.
 * is_forbidden_address first compares the address with this machine's own interfaces, then with
 * fixed ranges for its family. IPv6 forms that carry an IPv4 address have those four bytes taken
 * out and judged by v4_forbidden, so both families share one IPv4 table. IPv4 ranges are compared
 * as host-order integers, IPv6 ones as raw network-order bytes.
 */
#include "address_policy.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>

#include <cstdint>
#include <cstring>

namespace tolvane::commands {
namespace {

bool in_v4(std::uint32_t a, std::uint32_t net, int bits) {
  std::uint32_t mask = bits == 0 ? 0 : ~std::uint32_t{0} << (32 - bits);
  return (a & mask) == (net & mask);
}

constexpr std::uint32_t v4(unsigned a, unsigned b, unsigned c, unsigned d) { return a << 24 | b << 16 | c << 8 | d; }

bool v4_forbidden(std::uint32_t a, bool allow_loopback) {
  if (in_v4(a, v4(127, 0, 0, 0), 8)) return !allow_loopback;
  return in_v4(a, v4(0, 0, 0, 0), 8)         // "this network"
         || in_v4(a, v4(10, 0, 0, 0), 8)     // private
         || in_v4(a, v4(100, 64, 0, 0), 10)  // shared (carrier NAT)
         || in_v4(a, v4(169, 254, 0, 0), 16) // link-local (cloud metadata lives here)
         || in_v4(a, v4(172, 16, 0, 0), 12)  // private
         || in_v4(a, v4(192, 0, 0, 0), 24)   // protocol assignments
         || in_v4(a, v4(192, 0, 2, 0), 24)   // documentation
         || in_v4(a, v4(198, 51, 100, 0), 24)  // documentation
         || in_v4(a, v4(203, 0, 113, 0), 24)   // documentation
         || in_v4(a, v4(192, 168, 0, 0), 16) // private
         || in_v4(a, v4(198, 18, 0, 0), 15)  // benchmarking
         || in_v4(a, v4(224, 0, 0, 0), 4)    // multicast
         || in_v4(a, v4(240, 0, 0, 0), 4);   // reserved and broadcast
}

// Reads four network-order bytes into a host-order integer. The first byte is widened before its
// shift because a value of 128 or more would overflow a signed int.
std::uint32_t v4_at(const std::uint8_t* p) { return std::uint32_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3]; }

bool v6_forbidden(const std::uint8_t* b, bool allow_loopback) {
  static const std::uint8_t zero[16] = {};
  // :: and ::1
  if (std::memcmp(b, zero, 15) == 0 && (b[15] == 0 || b[15] == 1)) return b[15] == 0 || !allow_loopback;
  // IPv4-mapped ::ffff:a.b.c.d and IPv4-compatible ::a.b.c.d
  if (std::memcmp(b, zero, 10) == 0 && ((b[10] == 0xff && b[11] == 0xff) || (b[10] == 0 && b[11] == 0)))
    return v4_forbidden(v4_at(b + 12), allow_loopback);
  // NAT64 64:ff9b::a.b.c.d
  static const std::uint8_t nat64[12] = {0, 0x64, 0xff, 0x9b, 0, 0, 0, 0, 0, 0, 0, 0};
  // The last four bytes are the IPv4 destination: 64:ff9b::7f00:1 is judged as 127.0.0.1.
  if (std::memcmp(b, nat64, 12) == 0) return v4_forbidden(v4_at(b + 12), allow_loopback);
  // 6to4 2002:a.b.c.d::
  if (b[0] == 0x20 && b[1] == 0x02) return v4_forbidden(v4_at(b + 2), allow_loopback);
  // The mask drops the lowest bit, so first bytes 0xfc and 0xfd both match.
  if ((b[0] & 0xfe) == 0xfc) return true;                  // unique-local fc00::/7
  // Only the top two bits of the second byte count, which covers fe80 to febf; the next line takes
  // fec0 to feff the same way.
  if (b[0] == 0xfe && (b[1] & 0xc0) == 0x80) return true;  // link-local fe80::/10
  if (b[0] == 0xfe && (b[1] & 0xc0) == 0xc0) return true;  // site-local fec0::/10
  if (b[0] == 0xff) return true;                           // multicast
  if (b[0] == 0x20 && b[1] == 0x01 && b[2] == 0x0d && b[3] == 0xb8) return true;  // documentation 2001:db8::/32
  return false;
}

// An address of one of this machine's own interfaces: a server listening on
// it is as local as one on the loopback interface, whatever range it is in.
bool is_own_address(const struct sockaddr* addr) {
  struct ifaddrs* list = nullptr;
  // When the interfaces can't be listed, the answer is "not own" and the range checks alone
  // decide.
  if (::getifaddrs(&list) != 0) return false;
  bool own = false;
  for (struct ifaddrs* i = list; i && !own; i = i->ifa_next) {
    const struct sockaddr* a = i->ifa_addr;
    // An interface entry may have no address at all, so the null test must come before the family
    // is read.
    if (!a || a->sa_family != addr->sa_family) continue;
    if (a->sa_family == AF_INET) {
      own = reinterpret_cast<const struct sockaddr_in*>(a)->sin_addr.s_addr ==
            reinterpret_cast<const struct sockaddr_in*>(addr)->sin_addr.s_addr;
    } else if (a->sa_family == AF_INET6) {
      // Only the 16 address bytes are compared; port and scope id play no part.
      own = std::memcmp(&reinterpret_cast<const struct sockaddr_in6*>(a)->sin6_addr,
                        &reinterpret_cast<const struct sockaddr_in6*>(addr)->sin6_addr, 16) == 0;
    }
  }
  ::freeifaddrs(list);
  return own;
}

bool is_loopback(const struct sockaddr* addr) {
  if (addr->sa_family == AF_INET)
    return in_v4(ntohl(reinterpret_cast<const struct sockaddr_in*>(addr)->sin_addr.s_addr), v4(127, 0, 0, 0), 8);
  static const std::uint8_t one[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1};
  return addr->sa_family == AF_INET6 &&
         std::memcmp(reinterpret_cast<const struct sockaddr_in6*>(addr)->sin6_addr.s6_addr, one, 16) == 0;
}

}  // namespace

bool is_forbidden_address(const struct sockaddr* addr, bool allow_loopback) {
  if (!addr) return true;
  if ((addr->sa_family == AF_INET || addr->sa_family == AF_INET6) && !is_loopback(addr) && is_own_address(addr))
    return true;
  if (addr->sa_family == AF_INET) {
    const auto* in = reinterpret_cast<const struct sockaddr_in*>(addr);
    return v4_forbidden(ntohl(in->sin_addr.s_addr), allow_loopback);
  }
  if (addr->sa_family == AF_INET6) {
    const auto* in6 = reinterpret_cast<const struct sockaddr_in6*>(addr);
    return v6_forbidden(in6->sin6_addr.s6_addr, allow_loopback);
  }
  return true;  // no other family is ever right for a web page
}

std::string address_text(const struct sockaddr* addr) {
  // The "?" stays in place for a null address or another family, so the result is printable in
  // those cases too.
  char buf[INET6_ADDRSTRLEN] = "?";
  if (addr && addr->sa_family == AF_INET)
    inet_ntop(AF_INET, &reinterpret_cast<const struct sockaddr_in*>(addr)->sin_addr, buf, sizeof buf);
  else if (addr && addr->sa_family == AF_INET6)
    inet_ntop(AF_INET6, &reinterpret_cast<const struct sockaddr_in6*>(addr)->sin6_addr, buf, sizeof buf);
  return buf;
}

}  // namespace tolvane::commands
