/*
 * Turns the arguments after the program's name into one action and builds the help and version
 * texts. parsecommandline walks the arguments in order and returns at the first one that decides,
 * putting the offending argument into the complaint on misuse; only when none decides does the
 * menu run. usagetext assembles the help from a shared opening and options section plus an ending
 * and example chosen by system, each whole text built once on its first use.
 */
#include "commandline.hpp"

namespace {

commandline misuse(std::string_view what, std::string_view argument) {
  // For example, misuse("unknown option", "--x") gives the complaint "unknown option '--x'".
  return {commandaction::misuse, std::string(what) + " '" + std::string(argument) + "'"};
}

// The length of the UTF-8 character that starts `text`: its first byte and
// the continuation bytes after it, as many as that byte announces.
std::size_t characterlength(std::string_view text) {
  // The caller passes at least one byte. A lead byte of 0xC3 announces 2, so "\xC3\xA9" gives 2;
  // the loop stops early at the end of the text or at a byte that is not a continuation byte, so a
  // cut-short sequence yields fewer bytes, but never 0.
  const auto first = static_cast<unsigned char>(text[0]);
  const std::size_t announced = first >= 0xF0 ? 4 : first >= 0xE0 ? 3 : first >= 0xC0 ? 2 : 1;
  std::size_t length = 1;
  while (length < announced && length < text.size() &&
         (static_cast<unsigned char>(text[length]) & 0xC0) == 0x80) {
    ++length;
  }
  return length;
}

}  // namespace

commandline parsecommandline(const std::vector<std::string>& arguments, sys::family system) {
  // Cleared by "--"; from then on every argument, even "--help", is stray.
  bool options = true;
  for (const std::string_view argument : arguments) {
    // What Windows users type for help.
    if (options && system == sys::family::windows && argument == "/?") {
      return {commandaction::showhelp, {}};
    }
    // A lone "-" is refused here as well, which guarantees that each later branch sees at least
    // two bytes.
    if (!options || argument == "-" || !argument.starts_with('-')) {
      return misuse("unexpected argument", argument);
    }
    if (argument == "--") {
      options = false;
    } else if (argument == "--help") {
      return {commandaction::showhelp, {}};
    } else if (argument == "--version") {
      return {commandaction::showversion, {}};
    } else if (argument.starts_with("--")) {
      return misuse("unknown option", argument);
    } else {
      // Short options may be grouped, as in -hV; the first one decides.
      const char option = argument[1];
      if (option == 'h') return {commandaction::showhelp, {}};
      if (option == 'V') return {commandaction::showversion, {}};
      // Named whole, as the user typed it, even beyond ASCII.
      return misuse("unknown option", argument.substr(0, 1 + characterlength(argument.substr(1))));
    }
  }
  // Reached with no arguments or with nothing after "--".
  return {commandaction::runmenu, {}};
}

// The macro is pasted in by string-literal concatenation, so it must expand to a string literal.
std::string_view versionline() { return "polyadd " POLYADD_VERSION "\n"; }

namespace {

// The help, in parts: what follows the description of the input differs
// between systems.
constexpr std::string_view usage = R"(Usage: polyadd [OPTION]
Add two polynomials in x with integer coefficients and exponents, built term
by term through a numbered menu on standard output, answered on standard input.

The menu:
  1  add a term (a coefficient, then an exponent) to polynomial one
  2  list polynomial one
  3  add a term to polynomial two
  4  list polynomial two
  5  add the two polynomials and list the sum
  6  exit

Answers are decimal integers, read as C's scanf("%d") reads them: white space
and newlines before each are skipped, then an optional sign and digits, so
several answers may stand on one line. A choice outside 1 to 6 is answered
with INVALID INPUT TRY AGAIN and the menu comes again; the rest of the line is
still read. Anything that is not a number, or a number beyond 32 bits, is
answered the same way, but the rest of that line is dropped and the term being
)";

constexpr std::string_view options = R"(
Options:
  -h, --help     show this help and exit
  -V, --version  show the version and exit

Exit status:
  0  the session ended, by choice 6 or at the end of the input
  1  standard input could not be read, or standard output could not be written
  2  the command line was wrong

)";

constexpr std::string_view posixend =
    "entered is abandoned. The end of the input (Ctrl-D at a terminal) ends the\n"
    "session as choice 6 does.\n";

constexpr std::string_view posixexample = R"(Example, the sum of 5x^3 + 2x and 4x^2 + 3x:
  printf '1 5 3\n1 2 1\n3 4 2\n3 3 1\n5\n6\n' | polyadd

See polyadd(1) for more.
)";

constexpr std::string_view windowsend =
    R"(entered is abandoned. The end of the input (at a console, Ctrl-Z, then Enter)
ends the session as choice 6 does. Save answers in a file as UTF-8, as Notepad
does; a file saved as UTF-16 is refused.
)";

constexpr std::string_view windowsexample =
    R"(Example, the sum of 5x^3 + 2x and 4x^2 + 3x: save these answers in answers.txt,
  1 5 3
  1 2 1
  3 4 2
  3 3 1
  5
  6
then run, from cmd:
  polyadd.exe < answers.txt
or from PowerShell, which has no '<':
  Get-Content answers.txt | .\polyadd.exe

README.txt, beside polyadd.exe, tells more.
)";

template <std::size_t count>
std::string joined(const std::string_view (&parts)[count]) {
  std::string whole;
  for (const std::string_view part : parts) whole += part;
  return whole;
}

}  // namespace

std::string_view usagetext(sys::family system) {
  // Built on the first call and kept for the program's life, so the returned view stays valid. The
  // parts must stay in this order: usage stops mid-sentence at "the term being", and the system's
  // ending finishes that sentence.
  static const std::string posix = joined({usage, posixend, options, posixexample});
  static const std::string windows = joined({usage, windowsend, options, windowsexample});
  return system == sys::family::windows ? windows : posix;
}
