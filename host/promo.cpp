// The promotional picture. Until it is built, nothing is ever stored: the network check
// does nothing and add_ reports that no picture is shown, so the map starts the music.
#include "host/app_index.hpp"

namespace host {

void AppIndex::intStatus() {}

void AppIndex::add_() { AdSwitch = "OFF"; }

}  // namespace host
