// The command-line options of boards that hand the door a socket or a
// UTF-8 caller. Unlike the older options, which are found anywhere in the
// line, each is a word of its own after the configuration path, so that a
// path such as /srv/bbs/users/kivo.cfg never sets one.
#pragma once

#include <cstdint>
#include <string_view>

namespace door {

struct CallerOptions {
  bool utf8 = false;        // /U: the caller's terminal expects UTF-8
  bool detectUtf8 = false;  // /UA: find that out at the terminal probe
  int32_t socket = -1;      // /S<n>: the caller is on socket descriptor n
};

// Reads them from the upper-cased command line. /S takes 1 to 9 digits; a
// word that is not exactly one of the options is none of them.
CallerOptions ReadCallerOptions(std::string_view upperLine);

}  // namespace door
