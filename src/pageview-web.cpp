// What the page asks of the program when it draws: the view of the menu's
// lists as they are now (listview.hpp). The page calls it while the program
// waits for input, which is why the menu keeps its record outside its frame.
#include <emscripten.h>

#include <string>

#include "listview.hpp"
#include "menu.hpp"

// The JSON, valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* polyaddview() {
  static std::string json;
  json = listviewjson(programlists);
  return json.c_str();
}
