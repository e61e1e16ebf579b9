// What the command line asks for. With no arguments the program runs its
// menu; the options only answer questions about the program.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "system.hpp"

enum class commandaction {
  runmenu,      // no arguments: the interactive session
  showhelp,     // --help or -h
  showversion,  // --version or -V
  misuse,       // an unknown option or a stray argument
};

struct commandline {
  commandaction action;
  std::string complaint;  // for misuse: what was wrong, as "unknown option '-x'"
};

// Reads the arguments after the program's name, in order: the first option
// that is help, version or unknown decides. "--" ends the options, and any
// argument that is not an option is a stray one. Where the system's users
// are Windows users, /? asks for help too.
commandline parsecommandline(const std::vector<std::string>& arguments,
                             sys::family system = sys::conventions());

// The text --help writes, in the ways of the users of `system`, and the line
// --version writes.
std::string_view usagetext(sys::family system = sys::family::posix);
std::string_view versionline();
